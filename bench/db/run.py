#!/usr/bin/env python3
"""Export benchmark: `quillet db export` of a 10,000-row database against one curl process
fetching the same 101 replies over one connection (`curl -K plan`), both served by the
loopback fake. Budgets: wall time within 3x the floor, peak memory under 30 MB, one
connection per run.

usage: bench/db/run.py [--port 18765] [--runs 7] [--build build-bench]
Builds the fake server and a quillet binary whose API base URL is the fake's address."""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
DB_ID = "5d2a7c1e-8f3b-4a6d-9e0c-1b2f3a4d5e6f"


def sh(cmd, **kw):
    subprocess.run(cmd, check=True, **kw)


def timed(cmd, env):
    """Wall seconds and peak RSS (KB) of one run under /usr/bin/time -v."""
    start = time.perf_counter()
    p = subprocess.run(["/usr/bin/time", "-v"] + cmd, env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    wall = time.perf_counter() - start
    if p.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(cmd), p.stderr))
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", p.stderr).group(1))
    return wall, rss


def curl_plan(base, path):
    headers = ('header = "Authorization: Bearer bench"\n'
               'header = "Notion-Version: 2022-06-28"\n'
               'header = "Content-Type: application/json"\n'
               'output = "/dev/null"\n')
    parts = ['url = "%s/v1/databases/%s"\n%s' % (base, DB_ID, headers)]
    for page in range(100):
        body = '{"page_size":100}' if page == 0 else \
            '{"page_size":100,"start_cursor":"cursor-%d"}' % page
        parts.append('url = "%s/v1/databases/%s/query"\nrequest = "POST"\n'
                     'data = "%s"\n%s' % (base, DB_ID, body.replace('"', '\\"'), headers))
    with open(path, "w") as f:
        f.write("next\n".join(parts))


def stats(base):
    return urllib.request.urlopen(base + "/stats").read().decode().strip()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--port", type=int, default=18765)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--build", default=os.path.join(ROOT, "build-bench"))
    args = ap.parse_args()
    base = "http://127.0.0.1:%d" % args.port

    sh(["cmake", "-S", ROOT, "-B", args.build, "-DCMAKE_BUILD_TYPE=Release",
        "-DQUILLET_API_BASE_URL=" + base], stdout=subprocess.DEVNULL)
    sh(["cmake", "--build", args.build, "-j8", "--target", "quillet"], stdout=subprocess.DEVNULL)
    quillet = os.path.join(args.build, "quillet")

    work = tempfile.mkdtemp(prefix="quillet-bench-")
    server = os.path.join(work, "fake_server")
    sh(["g++", "-std=c++20", "-O2", os.path.join(HERE, "fake_server.cpp"), "-o", server,
        "-pthread", "-lcpp-httplib"])
    data = os.path.join(work, "data")
    sh([sys.executable, os.path.join(HERE, "gen_data.py"), data])
    plan = os.path.join(work, "plan")
    curl_plan(base, plan)

    fake = subprocess.Popen([server, data, str(args.port)], stdout=subprocess.PIPE, text=True)
    try:
        fake.stdout.readline()
        env = dict(os.environ, NOTION_TOKEN="bench", HOME=work, XDG_CONFIG_HOME=work)
        out_csv = os.path.join(work, "out.csv")
        q_cmd = [quillet, "db", "export", DB_ID, "-o", out_csv]
        c_cmd = ["curl", "-s", "-K", plan]
        timed(q_cmd, env), timed(c_cmd, env)  # warm caches
        stats(base)
        q, c = [], []
        for _ in range(args.runs):
            q.append(timed(q_cmd, env))
            q_conn = stats(base)
            c.append(timed(c_cmd, env))
            c_conn = stats(base)
        for fmt in ("json", "md"):
            q_fmt = [quillet, "db", "export", DB_ID, "--format", fmt, "-o",
                     os.path.join(work, "out." + fmt)]
            w, rss = timed(q_fmt, env)
            print("quillet db export --format %-4s %7.1f ms  %6.1f MB" % (fmt, w * 1e3, rss / 1024))
            stats(base)
    finally:
        fake.terminate()
        fake.wait()

    qw = statistics.median(w for w, _ in q)
    cw = statistics.median(w for w, _ in c)
    q_rss = max(r for _, r in q)
    c_rss = max(r for _, r in c)
    lines = sum(1 for _ in open(out_csv))
    print("rows exported             %d (+1 header line), %.1f MB of CSV"
          % (lines - 1, os.path.getsize(out_csv) / 1e6))
    print("quillet db export (csv)   median %7.1f ms  peak %6.1f MB  [%s]"
          % (qw * 1e3, q_rss / 1024, q_conn))
    print("floor: curl -K plan       median %7.1f ms  peak %6.1f MB  [%s]"
          % (cw * 1e3, c_rss / 1024, c_conn))
    ratio = qw / cw
    print("ratio %.2fx (budget 3x), peak memory %.1f MB (budget 30 MB)" % (ratio, q_rss / 1024))
    ok = ratio <= 3 and q_rss < 30 * 1024 and q_conn.startswith("connections 1 ")
    print("PASS" if ok else "FAIL")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
