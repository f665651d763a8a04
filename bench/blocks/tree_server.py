#!/usr/bin/env python3
"""A local stand-in for the children endpoint, serving a fixed tree of 1,000 blocks.

Level 1: 300 blocks under the root page (three pages of 100); 100 of them have 5 children
each (level 2, 500 blocks); 50 of those have 4 children each (level 3, 200 blocks).
`block list ROOT --depth 3 --all` therefore makes 3 + 100 + 50 = 153 requests.

  tree_server.py PORT          serve (HTTP/1.1, keep-alive) until killed
  tree_server.py --plan PORT   print the curl config making the same requests in order
GET /_stats returns and resets {"requests": n, "connections": n}.
"""
import json
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

ROOT = "0b1f0000-0000-4000-8000-000000000000"


def block_id(n):
    return "0b1f%04x-%04x-4000-8000-%012x" % (n // 65536, n % 65536, n)


def build_tree():
    children, counter = {}, [1]

    def new_ids(k):
        ids = list(range(counter[0], counter[0] + k))
        counter[0] += k
        return ids

    level1 = new_ids(300)
    children[ROOT] = level1
    for i, parent in enumerate(level1[:100]):
        level2 = new_ids(5)
        children[block_id(parent)] = level2
        if i % 2 == 0:
            for child in level2[:1]:
                children[block_id(child)] = new_ids(4)
    return children


CHILDREN = build_tree()
KINDS = ["paragraph", "bulleted_list_item", "to_do", "heading_2", "toggle", "quote"]


def block(n):
    kind = KINDS[n % len(KINDS)]
    bid = block_id(n)
    text = "Block %d: a line of ordinary text about plans and prices." % n
    member = {"rich_text": [{"type": "text", "text": {"content": text, "link": None},
                             "annotations": {"bold": False, "italic": False, "strikethrough": False,
                                             "underline": False, "code": False, "color": "default"},
                             "plain_text": text, "href": None}], "color": "default"}
    if kind == "to_do":
        member["checked"] = n % 3 == 0
    return {"object": "block", "id": bid, "parent": {"type": "page_id", "page_id": ROOT},
            "created_time": "2024-03-01T10:00:00.000Z", "last_edited_time": "2024-03-02T11:30:00.000Z",
            "created_by": {"object": "user", "id": "6704e624-9338-4232-a2d6-9f4495c1376f"},
            "last_edited_by": {"object": "user", "id": "6704e624-9338-4232-a2d6-9f4495c1376f"},
            "has_children": bid in CHILDREN, "archived": False, "in_trash": False,
            "type": kind, kind: member}


CACHE = {}


def page_bytes(parent, cursor):
    key = (parent, cursor)
    if key not in CACHE:
        CACHE[key] = json.dumps(page_of(parent, cursor)).encode()
    return CACHE[key]


def page_of(parent, cursor):
    ids = CHILDREN.get(parent, [])
    start = 0
    if cursor:
        start = [block_id(n) for n in ids].index(cursor)
    chunk = ids[start:start + 100]
    more = start + 100 < len(ids)
    return {"object": "list", "results": [block(n) for n in chunk],
            "next_cursor": block_id(ids[start + 100]) if more else None, "has_more": more,
            "type": "block", "block": {}, "request_id": "9a1c1e4e-0000-4000-8000-000000000001"}


def plan(port):
    """The requests of `block list ROOT --depth 3 --all`, depth first, in order."""
    urls = []

    def listing(parent, depth):
        ids, cursor = CHILDREN.get(parent, []), ""
        for start in range(0, max(len(ids), 1), 100):
            q = "page_size=100" + ("&start_cursor=" + cursor if cursor else "")
            urls.append("http://127.0.0.1:%d/v1/blocks/%s/children?%s" % (port, parent, q))
            if start + 100 < len(ids):
                cursor = block_id(ids[start + 100])
        if depth > 1:
            for n in ids:
                if block_id(n) in CHILDREN:
                    listing(block_id(n), depth - 1)

    listing(ROOT, 3)
    out = ['header = "Authorization: Bearer bench_token"', 'header = "Notion-Version: 2022-06-28"',
           'silent', 'show-error']
    for url in urls:
        out.append('url = "%s"' % url)
        out.append('output = "/dev/null"')
    return "\n".join(out) + "\n"


STATS = {"requests": 0, "connections": 0}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body leave in one segment: no Nagle / delayed-ACK stalls between them.
    disable_nagle_algorithm = True
    wbufsize = -1

    def setup(self):
        super().setup()
        self.counted = False

    def log_message(self, *args):
        pass

    def send_json(self, status, obj):
        body = obj if isinstance(obj, bytes) else json.dumps(obj).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def do_GET(self):
        url = urlsplit(self.path)
        if url.path == "/_stats":
            stats = dict(STATS)
            STATS["requests"] = STATS["connections"] = 0
            return self.send_json(200, stats)
        STATS["requests"] += 1
        if not self.counted:  # connections that carried API requests
            self.counted = True
            STATS["connections"] += 1
        parts = url.path.split("/")
        if len(parts) == 5 and parts[1] == "v1" and parts[2] == "blocks" and parts[4] == "children":
            query = parse_qs(url.query)
            return self.send_json(200, page_bytes(parts[3], query.get("start_cursor", [""])[0]))
        self.send_json(404, {"object": "error", "status": 404, "code": "object_not_found",
                             "message": "no such path"})


if __name__ == "__main__":
    if sys.argv[1] == "--plan":
        sys.stdout.write(plan(int(sys.argv[2])))
    else:
        ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
