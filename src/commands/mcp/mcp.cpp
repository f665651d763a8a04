/*
 * Serves MCP over standard input and output for `quillet mcp`. RunMcp settles the tools, the token
 * and the Notion version first, and a failure in any of them ends the command before a message is
 * read. It then takes one message at a time from the reader and hands it to the server, which
 * writes through a callback, until the input ends. The callbacks hold references to the session
 * and its context, so both must outlive the server.
 */
#include <istream>
#include <ostream>

#include "commands/mcp/verbs.h"
#include "core/constants.h"
#include "mcp/message_reader.h"
#include "mcp/server.h"
#include "mcp/tools/registry.h"

namespace quillet::commands {

namespace {

// The reader over the run's standard input: the descriptor itself when it is the process's
// (a read returns what has arrived), else the stream (tests).
mcp::ReadFn InputReader(const Context& ctx) {
  if (ctx.stdin_fd >= 0) return mcp::DescriptorReader(ctx.stdin_fd);
  return [&ctx](char* buffer, std::size_t size) -> long {
    // A stream read waits for `size` bytes or the end of input, which would stall a live client
    // waiting for its reply; hence the descriptor above. gcount gives the true count of a short
    // read: with 10 bytes left it returns 10, then 0.
    ctx.In().read(buffer, static_cast<std::streamsize>(size));
    return static_cast<long>(ctx.In().gcount());
  };
}

}  // namespace

Result<void> RunMcp(const McpOptions& opts, Session& s) {
  auto chosen = mcp::tools::ChooseTools(opts.read_only, opts.tools);
  if (!chosen) return std::unexpected(chosen.error());
  // The token is checked before serving, as every command checks it first.
  if (auto token = s.Token(); !token) return std::unexpected(token.error());
  auto notion_version = s.NotionVersion();
  if (!notion_version) return std::unexpected(notion_version.error());
  const Context& ctx = s.ctx();
  mcp::ServerOptions options;
  options.notion_version = notion_version->version;
  // Passed along because a version the user chose must not be changed by the program itself.
  options.notion_version_chosen = notion_version->chosen;
  options.version = std::string(kVersion);
  // A function rather than a value, so that the server asks the session for the token when it
  // needs it.
  options.token = [&s] { return s.Token(); };
  options.debug = s.globals().debug_mode;
  // Each message is one line, ended by the newline added here. Without the flush a reply could sit
  // in the buffer while the loop waits for the next input, with the client waiting for that reply.
  mcp::Server server(ctx, std::move(*chosen), std::move(options), [&ctx](std::string_view line) {
    std::ostream& out = ctx.Out();
    out.write(line.data(), static_cast<std::streamsize>(line.size()));
    out.put('\n');
    out.flush();
  });
  mcp::MessageReader reader(InputReader(ctx));
  std::string line;
  for (;;) {
    const auto status = reader.Next(line);
    if (status == mcp::MessageReader::Status::kEnd) break;
    if (status == mcp::MessageReader::Status::kOversized) {
      // An oversized message is reported to the server without its text, and serving goes on with
      // the next one.
      server.HandleOversized();
      continue;
    }
    server.HandleLine(line);
  }
  server.Finish();
  return {};
}

std::unique_ptr<cli::Command> NewMcpCmd(RunFn<McpOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "mcp";
  cmd->short_help = "Serve Notion to AI agents (an MCP server on stdio)";
  cmd->long_help =
      "Run a Model Context Protocol server on standard input and output, for AI agents.\n"
      "It uses the current profile's token, or NOTION_TOKEN, like every other command;\n"
      "--profile NAME serves one saved profile (\"args\": [\"--profile\", \"work\", \"mcp\"]).\n\n"
      "Tools: search, fetch, query_database, get_self, list_users, list_comments, create_page,\n"
      "append_blocks, update_page, move_page, trash_page, restore_page, add_comment, add_rows,\n"
      "update_rows, create_database, update_database, upload_file. --read-only offers only the\n"
      "tools that change nothing; --tools offers only those named.\n\n"
      "To register it with an MCP client, add to the client's configuration file:\n"
      "  {\n"
      "    \"mcpServers\": {\n"
      "      \"notion\": {\n"
      "        \"command\": \"quillet\",\n"
      "        \"args\": [\"mcp\"]\n"
      "      }\n"
      "    }\n"
      "  }\n"
      "(after 'quillet auth login'; or give the token as \"env\": {\"NOTION_TOKEN\": \"...\"}).\n\n"
      "Examples:\n"
      "  quillet mcp\n"
      "  quillet mcp --read-only\n"
      "  quillet --profile work mcp\n"
      "  quillet mcp --tools search,fetch,update_page";
  cmd->args = cli::ArgRule::Exactly(0);
  // Standard output carries the protocol, so a pager must not come between the server and its
  // client.
  cmd->never_paged = true;
  cmd->flags
      .Bool("read-only", 0, false, "Offer only the tools that change nothing",
            &McpOptions::read_only)
      .String("tools", 0, "", "Offer only these tools (comma-separated names)", &McpOptions::tools);
  SetRun<McpOptions>(*cmd, std::move(run));
  return cmd;
}

}  // namespace quillet::commands
