"""`db export` of 10,000 rows: the schema, then 100 query pages of 100 realistic page objects
(bench/db/gen_data.py, fourteen property types), written to a file in each format. Budgets:
1.5x the floor and 30 MB of peak memory. The CSV export again against the service's rate limit
(3 requests a second, bursts of 10), once with "Retry-After: 1" and once without the header:
within 1.15x of the ideal time and at most 5 429s after the first; without the header it must
complete. QUILLET_BENCH_LIMITED=0 leaves the two limited runs (about 30 s each) out. And 50
pages of 2 MB (rows of 40 text properties) to a CSV file: 1.5x, 64 MB, however many pages; and
the same pages through `db query --all` as a table and as JSON: at most 64 MB plus twice the
largest page, since neither keeps a page once it is read."""
import os, subprocess, sys

GEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gen_data.py")


def pages(out, db, count):
    """Routes and reference requests of the schema and `count` query pages linked by cursors."""
    query = f"/v1/databases/{db}/query"
    routes = [("GET", f"/v1/databases/{db}", os.path.join(out, "database.json"))]
    requests = [("GET", f"/v1/databases/{db}", None)]
    for p in range(count):
        cursor = f"cursor-{p}" if p else None
        routes.append(("POST", query + (f"#{cursor}" if cursor else ""), os.path.join(out, f"page-{p}.json")))
        body = '{"page_size":100' + (f',"start_cursor":"{cursor}"' if cursor else "") + "}"
        requests.append(("POST", query, body))
    return routes, requests


def jobs(data_dir):
    sys.path.insert(0, os.path.dirname(GEN))
    import gen_data as gen  # the data's names and sizes
    out = os.path.join(data_dir, "db")
    subprocess.run([sys.executable, GEN, out], check=True, stdout=subprocess.DEVNULL)
    db = gen.DB_ID
    routes, requests = pages(out, db, gen.PAGES)
    found = [dict(name=f"db export 10,000 rows ({fmt})",
                  quillet=["db", "export", db, "--format", fmt, "-o", os.path.join(data_dir, "out." + fmt)],
                  curl=requests, routes=routes if fmt == "csv" else [], budget=1.5, mem_mb=30,
                  runs=10 if fmt == "csv" else 5, expect_requests=len(requests))
             for fmt in ("csv", "json", "md")]
    # Typed rows written as the pages arrive.
    found.append(dict(name="db export 10,000 rows (ndjson)",
                      quillet=["db", "export", db, "--format", "ndjson",
                               "-o", os.path.join(data_dir, "out.ndjson")],
                      curl=requests, routes=[], budget=1.5, mem_mb=30, runs=20,
                      expect_requests=len(requests)))
    if os.environ.get("QUILLET_BENCH_LIMITED", "1") != "0":
        export = found[0]["quillet"]
        found += [
            dict(name="db export, 3/s, Retry-After", quillet=export, routes=[], budget=1.15, max_refused=6,
                 limit=dict(rate=3, burst=10, retry_after="1")),
            dict(name="db export, 3/s, no header", quillet=export, routes=[], budget=None,
                 limit=dict(rate=3, burst=10, retry_after="none")),
        ]
    wide = os.path.join(data_dir, "db-wide")
    subprocess.run([sys.executable, GEN, wide, "--wide"], check=True, stdout=subprocess.DEVNULL)
    wide_routes, wide_requests = pages(wide, gen.WIDE_DB_ID, gen.WIDE_PAGES)
    # Pages of 2 MB: memory stays that of the pages in flight.
    found.append(dict(name="db export 50 pages of 2 MB (csv)",
                      quillet=["db", "export", gen.WIDE_DB_ID, "-o", os.path.join(data_dir, "wide.csv")],
                      curl=wide_requests, routes=wide_routes, budget=1.5, mem_mb=64, runs=11,
                      expect_requests=len(wide_requests)))
    # db query asks without a page size: the same pages, its own bodies.
    largest = max(os.path.getsize(os.path.join(wide, f"page-{p}.json")) for p in range(gen.WIDE_PAGES))
    query = f"/v1/databases/{gen.WIDE_DB_ID}/query"
    query_requests = [wide_requests[0]] + [
        ("POST", query, "{}" if p == 0 else '{"start_cursor":"cursor-%d"}' % p) for p in range(gen.WIDE_PAGES)]
    for label, flags in (("table", []), ("json", ["--format", "json"])):
        found.append(dict(name=f"db query --all 50 pages of 2 MB ({label})",
                          quillet=["db", "query", gen.WIDE_DB_ID, "--all"] + flags,
                          curl=query_requests, routes=[], budget=None,
                          mem_mb=round(64 + 2 * largest / 2**20), runs=3,
                          expect_requests=len(query_requests)))
    return found
