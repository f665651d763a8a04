#!/usr/bin/env python3
"""`quillet mcp` against the benchmark's fake: the size of the tools/list reply (budget 15 KB;
the official local server's is about 76 KB), the time from starting the server to its first
tools/list answer (budget 20 ms), a fetch of the 300-block page of bench/blocks (reply bytes at
most 1/4 of the raw block-children replies that the official server hands back for the same
content, wall time within 1.2x of curl making the same requests), and the server's memory
across 1,000 calls (flat: at most 2 MB more after the 1,000th call than after the 100th).

Usage: mcp_bench.py QUILLET BENCH_FAKE DATA_DIR   (bench/run calls it)"""
import importlib.util, json, os, statistics, subprocess, sys, tempfile, time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PORT = int(os.environ.get("QUILLET_BENCH_PORT", "48390"))
BASE = f"http://127.0.0.1:{PORT}"
TOKEN = "secret_bench_token"
RUNS = int(os.environ.get("QUILLET_BENCH_RUNS", "30"))

spec = importlib.util.spec_from_file_location("page_edit_data", os.path.join(ROOT, "bench", "blocks", "page_edit_data.py"))
data = importlib.util.module_from_spec(spec)
spec.loader.exec_module(data)

INIT = (b'{"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-11-25",'
        b'"capabilities":{},"clientInfo":{"name":"bench","version":"1"}}}\n'
        b'{"jsonrpc":"2.0","method":"notifications/initialized"}\n')


def call(n, name, args):
    return (json.dumps({"jsonrpc": "2.0", "id": n, "method": "tools/call",
                        "params": {"name": name, "arguments": args}}) + "\n").encode()


class Server:
    def __init__(self, quillet, env):
        self.proc = subprocess.Popen([quillet, "mcp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)

    def send(self, data):
        self.proc.stdin.write(data)
        self.proc.stdin.flush()

    def reply(self):
        return self.proc.stdout.readline()

    def rss_kb(self):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def curl_plan(requests, path):
    lines = []
    for i, target in enumerate(requests):
        if i:
            lines.append("next")
        lines += [f'url = "{BASE}{target}"', 'output = "/dev/null"', "silent",
                  f'header = "Authorization: Bearer {TOKEN}"', 'header = "Notion-Version: 2022-06-28"']
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    quillet, fake_bin, data_dir = sys.argv[1], sys.argv[2], sys.argv[3]
    page = data.PAGE
    routes, requests, raw_bytes = [], [], 0
    routes.append(("GET", f"/v1/pages/{page}", os.path.join(data.FIX, "page_in_page.json")))
    requests.append(f"/v1/pages/{page}")
    ids = list(range(1, 301))
    for start in range(0, 300, 100):
        query = "page_size=100" + (f"&start_cursor={data.block_id(ids[start])}" if start else "")
        more = start + 100 < 300
        body = {"object": "list", "results": [data.block(n) for n in ids[start:start + 100]],
                "next_cursor": data.block_id(ids[start + 100]) if more else None, "has_more": more,
                "type": "block", "block": {}}
        file = os.path.join(data_dir, f"mcp_children_{start}.json")
        with open(file, "w") as f:
            json.dump(body, f)
        raw_bytes += os.path.getsize(file)
        routes.append(("GET", f"/v1/blocks/{page}/children?{query}", file))
        requests.append(f"/v1/blocks/{page}/children?{query}")
    routes.append(("GET", "/v1/users/me", os.path.join(data.FIX, "user_me.json")))
    route_file = os.path.join(data_dir, "mcp_routes")
    with open(route_file, "w") as f:
        for method, target, file in routes:
            f.write(f"{method} {target} {file}\n")
    fake = subprocess.Popen([fake_bin, str(PORT), route_file, "0"], stdout=subprocess.PIPE)
    if fake.stdout.readline() != b"ready\n":
        sys.exit(f"the fake service could not listen on port {PORT}")
    env = {"PATH": "/usr/bin:/bin", "HOME": data_dir, "XDG_CONFIG_HOME": data_dir, "NOTION_TOKEN": TOKEN}
    failed = False
    rows = []
    try:
        # tools/list: bytes, and the time from start to its answer.
        starts = []
        for _ in range(RUNS):
            t0 = time.perf_counter()
            s = Server(quillet, env)
            s.send(INIT + b'{"jsonrpc":"2.0","id":1,"method":"tools/list"}\n')
            s.reply()
            listed = s.reply()
            starts.append((time.perf_counter() - t0) * 1000)
            s.close()
        list_bytes = len(listed) - 1
        start_ms = statistics.median(starts)
        rows.append(("tools/list bytes", list_bytes, 15 * 1024, list_bytes <= 15 * 1024, "official local server: about 76 KB"))
        rows.append(("start to tools/list ms", round(start_ms, 2), 20, start_ms <= 20, f"median of {RUNS}"))

        # fetch of the 300-block page, beside curl's four requests: the call as an agent makes
        # it, on a server already running (its start is the budget above), a fresh server for
        # each run so that no page is already held.
        fetch_ms, reply = [], b""
        for _ in range(RUNS):
            s = Server(quillet, env)
            s.send(INIT)
            s.reply()
            t0 = time.perf_counter()
            s.send(call(1, "fetch", {"id": page, "max_chars": 100000}))
            reply = s.reply()
            fetch_ms.append((time.perf_counter() - t0) * 1000)
            s.close()
        assert b'"isError"' not in reply, reply[:300]
        plan = os.path.join(data_dir, "mcp_fetch.plan")
        curl_plan(requests, plan)
        curl_ms = []
        for _ in range(RUNS):
            t0 = time.perf_counter()
            subprocess.run(["/usr/bin/curl", "-K", plan], env=env, check=True)
            curl_ms.append((time.perf_counter() - t0) * 1000)
        q, c = statistics.median(fetch_ms), statistics.median(curl_ms)
        rows.append(("fetch 300 blocks: ratio", round(q / c, 2), 1.2, q / c <= 1.2, f"{q:.1f} ms, curl {c:.1f} ms"))
        byte_ratio = len(reply) / raw_bytes
        rows.append(("fetch 300 blocks: bytes", round(byte_ratio, 3), 0.25, byte_ratio <= 0.25,
                     f"{len(reply)} bytes, raw children replies {raw_bytes}"))

        # memory across 1,000 calls in one session.
        s = Server(quillet, env)
        s.send(INIT)
        s.reply()
        after = {}
        for n in range(1, 1001):
            s.send(call(n, "fetch" if n % 2 else "get_self", {"id": page} if n % 2 else {}))
            s.reply()
            if n in (100, 1000):
                after[n] = s.rss_kb()
        s.close()
        growth = (after[1000] - after[100]) / 1024
        rows.append(("RSS growth 100→1000 calls MB", round(growth, 2), 2, growth <= 2,
                     f"{after[100] / 1024:.1f} MB after 100 calls"))
    finally:
        fake.terminate()
    print(f"{'mcp job':<30} {'value':>10} {'budget':>8}  note")
    for name, value, budget, ok, note in rows:
        failed |= not ok
        print(f"{name:<30} {value:>10} {budget:>8}  {'ok' if ok else 'OVER'}; {note}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
