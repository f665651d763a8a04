"""`db export` of 10,000 rows: the schema, then 100 query pages of 100 realistic page objects
(bench/db/gen_data.py, fourteen property types), written to a file in each format. Budgets:
3x the floor and 30 MB of peak memory. And 50 pages of 2 MB (rows of 40 text properties) to
a CSV file: 3x, 64 MB, however many pages there are."""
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
    if not os.path.exists(GEN):
        return []
    sys.path.insert(0, os.path.dirname(GEN))
    import gen_data as gen  # the data's names and sizes
    out = os.path.join(data_dir, "db")
    subprocess.run([sys.executable, GEN, out], check=True, stdout=subprocess.DEVNULL)
    routes, requests = pages(out, gen.DB_ID, gen.PAGES)
    found = [dict(name=f"db export 10,000 rows ({fmt})",
                  quillet=["db", "export", gen.DB_ID, "--format", fmt, "-o", os.path.join(data_dir, "out." + fmt)],
                  curl=requests, routes=routes if fmt == "csv" else [], budget=3.0, mem_mb=30,
                  runs=10 if fmt == "csv" else 5, expect_requests=len(requests))
             for fmt in ("csv", "json", "md")]
    wide = os.path.join(data_dir, "db-wide")
    subprocess.run([sys.executable, GEN, wide, "--wide"], check=True, stdout=subprocess.DEVNULL)
    wide_routes, wide_requests = pages(wide, gen.WIDE_DB_ID, gen.WIDE_PAGES)
    # Pages of 2 MB: memory stays that of the pages in flight.
    found.append(dict(name="db export 50 pages of 2 MB (csv)",
                      quillet=["db", "export", gen.WIDE_DB_ID, "-o", os.path.join(data_dir, "wide.csv")],
                      curl=wide_requests, routes=wide_routes, budget=3.0, mem_mb=64, runs=5,
                      expect_requests=len(wide_requests)))
    return found
