#!/bin/sh
# block list --depth 3 --all over a 1,000-block tree (153 requests) from a local fake,
# against the floor: one curl process making the same requests over one connection.
#
#   bench/blocks/block_list_bench.sh QUILLET_BINARY [PORT]
#
# The binary must be built with -DQUILLET_API_BASE_URL=http://127.0.0.1:PORT (default 18777).
# Budget: median time within 1.5x of curl's, all requests on one connection.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$1
port=${2:-18777}
root=0b1f0000-0000-4000-8000-000000000000
work=$(mktemp -d)
python3 "$here/tree_server.py" "$port" & server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT INT TERM
python3 "$here/tree_server.py" --plan "$port" > "$work/plan"
for _ in $(seq 50); do curl -s -o /dev/null "http://127.0.0.1:$port/_stats" && break; sleep 0.1; done

# Warm the server's reply cache, then check what one run does.
curl -K "$work/plan"
curl -s -o /dev/null "http://127.0.0.1:$port/_stats"
export NOTION_TOKEN=bench_token
lines=$("$bin" block list "$root" --depth 3 --all | wc -l)
stats=$(curl -s "http://127.0.0.1:$port/_stats")
echo "quillet printed $lines lines; server saw $stats"

hyperfine -N --warmup 3 --runs 30 --export-json "$work/times.json" \
  -n curl "curl -K $work/plan" \
  -n quillet "$bin block list $root --depth 3 --all" >/dev/null
python3 - "$work/times.json" "$lines" "$stats" <<'PY'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
floor, ours = runs["curl"]["median"], runs["quillet"]["median"]
stats = json.loads(sys.argv[3])
ok = ours <= 1.5 * floor and sys.argv[2] == "1000" and stats == {"requests": 153, "connections": 1}
print("curl -K plan: %.1f ms, quillet: %.1f ms, ratio %.2f (budget 1.5) %s"
      % (floor * 1000, ours * 1000, ours / floor, "PASS" if ok else "FAIL"))
sys.exit(0 if ok else 1)
PY
