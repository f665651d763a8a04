// Drives `quillet mcp` (argv[2]: the loopback binary) with the official MCP SDK client against
// the fake service that sdk_client_test.cpp runs. The SDK checks every reply's shape, and each
// tool result's structuredContent against the tool's outputSchema.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { McpError } from '@modelcontextprotocol/sdk/types.js';

const binary = process.argv[2];
const PAGE = '953f8bdd-3f60-4000-8de5-65ba24a56ee9';
const DB = '81330e48-f097-419f-9c32-30ad309e521e';
const BIG = 'b0000000-0000-4000-8000-000000003000';
const SLOW = '5100e000-0000-4000-8000-000000000001';
const LIMITED = '2900e000-0000-4000-8000-000000000429';
const MISSING = '4040e000-0000-4000-8000-000000000404';

const transport = new StdioClientTransport({ command: binary, args: ['mcp'], env: process.env, stderr: 'inherit' });
const client = new Client({ name: 'quillet-test', version: '1.0.0' });
await client.connect(transport);

assert.equal(client.getServerVersion().name, 'quillet');
assert.ok(client.getServerCapabilities().tools);

const listed = await client.listTools();
const names = listed.tools.map((t) => t.name);
assert.deepEqual(names, ['search', 'fetch', 'query_database', 'get_self', 'list_users', 'list_comments',
  'create_page', 'append_blocks', 'update_page', 'move_page', 'trash_page', 'restore_page', 'add_comment',
  'add_rows', 'update_rows', 'create_database', 'update_database', 'upload_file']);
for (const tool of listed.tools) {
  assert.equal(tool.inputSchema.type, 'object', tool.name);
  assert.equal(tool.outputSchema.type, 'object', tool.name);
  assert.equal(typeof tool.annotations.readOnlyHint, 'boolean', tool.name);
}
const bytes = Buffer.byteLength(JSON.stringify({ tools: listed.tools }));
assert.ok(bytes < 15 * 1024, `tools/list is ${bytes} bytes`);
console.log(`tools/list: ${bytes} bytes`);

async function call(name, args, options) {
  const result = await client.callTool({ name, arguments: args }, undefined, options);
  const text = result.content[0].text;
  assert.deepEqual(JSON.parse(text), result.structuredContent, `${name}: text and structuredContent differ`);
  return result;
}
async function ok(name, args) {
  const result = await call(name, args);
  assert.ok(!result.isError, `${name}: ${result.content[0].text}`);
  return result.structuredContent;
}

// Reads.
const found = await ok('search', { query: 'Roadmap', kind: 'page', limit: 5 });
assert.ok(found.results.length > 0 && found.results[0].id);
const page = await ok('fetch', { id: `https://www.notion.so/Page-${PAGE.replaceAll('-', '')}` });
assert.equal(page.kind, 'page');
assert.equal(page.id, PAGE);
assert.match(page.content, /Hello world/);
assert.equal(typeof page.properties.Budget, 'number');
const db = await ok('fetch', { id: DB });
assert.equal(db.kind, 'database');
assert.equal(db.schema.Tags.type, 'multi_select');
assert.ok(db.rows.length > 0);
const rows = await ok('query_database', { database: DB, filter: ['Approved=true'], sorts: ['Due:desc'], columns: ['Due', 'Status'], limit: 10 });
assert.ok(rows.rows.length > 0);
assert.deepEqual(Object.keys(rows.rows[0].values).sort(), ['Due', 'Status']);
assert.equal((await ok('get_self', {})).type, 'bot');
assert.ok((await ok('list_users', {})).users.length > 0);
assert.ok((await ok('list_comments', { id: PAGE })).comments.length > 0);

// Writes.
assert.ok((await ok('create_page', { parent: PAGE, title: 'New', markdown: '# Head\n\nBody text' })).id);
assert.ok((await ok('create_page', { parent: DB, title: 'Row', properties: { Budget: 3, Tags: ['a'], Approved: true } })).id);
assert.ok((await ok('append_blocks', { parent: PAGE, markdown: 'one\n\ntwo' })).block_ids.length === 2);
const edited = await ok('update_page', { page: PAGE, edits: [{ old: 'Hello world', new: 'Hello there' }], expected_version: page.version });
assert.equal(edited.content_changes, 1);
const moved = await call('update_page', { page: PAGE, markdown: 'x', expected_version: '2000-01-01T00:00:00.000Z' });
assert.ok(moved.isError && /edited since/.test(moved.structuredContent.error.message));
const unmatched = await call('update_page', { page: PAGE, edits: [{ old: 'no such text', new: 'x' }] });
assert.ok(unmatched.isError && /edits\[0\]/.test(unmatched.structuredContent.error.message));
await ok('move_page', { page: PAGE, to: PAGE });
assert.equal((await ok('trash_page', { page: PAGE })).in_trash, true);
assert.equal((await ok('restore_page', { page: PAGE })).in_trash, false);
assert.ok((await ok('add_comment', { page: PAGE, text: 'Looks **good**' })).id);
assert.equal((await ok('add_rows', { database: DB, rows: [{ Budget: 1 }, { Budget: 2 }] })).written, 2);
assert.equal((await ok('update_rows', { database: DB, ids: [PAGE], values: { Approved: false } })).written, 1);
assert.ok((await ok('create_database', { parent: PAGE, title: 'Tasks', properties: { Tags: { type: 'multi_select', options: ['a'] } } })).id);
assert.ok((await ok('update_database', { database: DB, properties: { Old: null } })).id);
assert.ok((await ok('upload_file', { path: process.env.QUILLET_MCP_UPLOAD })).upload_id);
const attached = await ok('upload_file', { path: process.env.QUILLET_MCP_UPLOAD, parent: PAGE });
assert.ok(attached.upload_id && attached.block_id);

// A page of 3,000 blocks in chunks: each reply under max_chars, together page view's text.
const maxChars = 6000;
let joined = '';
let cursor;
let chunks = 0;
do {
  const result = await call('fetch', cursor ? { cursor, max_chars: maxChars } : { id: BIG, max_chars: maxChars });
  assert.ok(!result.isError, result.content[0].text);
  assert.ok(result.content[0].text.length <= maxChars, `chunk ${chunks}: ${result.content[0].text.length} characters`);
  joined += result.structuredContent.content;
  cursor = result.structuredContent.next_cursor;
  chunks++;
} while (cursor);
const view = execFileSync(binary, ['page', 'view', BIG, '-f', 'md'], { env: process.env, maxBuffer: 64 << 20 }).toString();
assert.ok(chunks > 10, `${chunks} chunks`);
assert.equal(joined, view);
console.log(`3000-block page: ${chunks} chunks`);

// Errors: a service error is a result with isError and the service's facts.
const missing = await call('fetch', { id: MISSING });
assert.equal(missing.isError, true);
assert.equal(missing.structuredContent.error.code, 'object_not_found');
assert.equal(missing.structuredContent.error.status, 404);
assert.equal(missing.structuredContent.error.request_id, 'req-404');
const limited = await call('fetch', { id: LIMITED });
assert.equal(limited.isError, true);
assert.equal(limited.structuredContent.error.kind, 'rate_limited');
assert.ok(limited.structuredContent.error.retry_after_seconds >= 1);

// Bad arguments are protocol errors naming the field; the server goes on.
for (const [name, args, field] of [['fetch', { id: 'not-an-id' }, 'id'], ['search', { limit: 'ten' }, 'limit'],
  ['query_database', {}, 'database'], ['search', { kind: 'table' }, 'kind'], ['nope', {}, 'unknown tool']]) {
  await assert.rejects(client.callTool({ name, arguments: args }), (e) => e instanceof McpError && e.code === -32602 && e.message.includes(field));
}

// A cancelled call: the client gives up at once, pings are answered while the call runs.
const controller = new AbortController();
const slow = client.callTool({ name: 'fetch', arguments: { id: SLOW } }, undefined, { signal: controller.signal });
const started = Date.now();
await client.ping();
assert.ok(Date.now() - started < 1000, 'ping waited for the slow call');
controller.abort('test');
await assert.rejects(slow);
await client.ping();

// Progress for a long call that asks for it.
let progressed = 0;
await client.callTool({ name: 'fetch', arguments: { id: BIG, max_chars: 2000 } }, undefined, { onprogress: () => { progressed++; } });
assert.ok(progressed > 0, 'no progress notifications');

await client.close();
console.log('all checks passed');
