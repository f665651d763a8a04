"""`db export` of 10,000 rows: the schema, then 100 query pages of 100 realistic page objects
(bench/db/gen_data.py, fourteen property types), written to a CSV file. Budgets: 3x the floor
and 30 MB of peak memory. And 50 pages of 2 MB (rows with one long text): 3x, 60 MB."""
import importlib.util, os, subprocess, sys

GEN = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "db", "gen_data.py")


def jobs(data_dir):
    if not os.path.exists(GEN):
        return []
    spec = importlib.util.spec_from_file_location("gen_data", GEN)
    gen = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(gen)
    out = os.path.join(data_dir, "db")
    subprocess.run([sys.executable, GEN, out], check=True, stdout=subprocess.DEVNULL)
    db = gen.DB_ID
    query = f"/v1/databases/{db}/query"
    routes = [("GET", f"/v1/databases/{db}", os.path.join(out, "database.json"))]
    requests = [("GET", f"/v1/databases/{db}", None)]
    for p in range(gen.PAGES):
        cursor = f"cursor-{p}" if p else None
        routes.append(("POST", query + (f"#{cursor}" if cursor else ""), os.path.join(out, f"page-{p}.json")))
        body = '{"page_size":100' + (f',"start_cursor":"{cursor}"' if cursor else "") + "}"
        requests.append(("POST", query, body))
    wide = os.path.join(data_dir, "db-wide")
    subprocess.run([sys.executable, GEN, wide, "--wide"], check=True, stdout=subprocess.DEVNULL)
    wide_db = gen.WIDE_DB_ID
    wide_query = f"/v1/databases/{wide_db}/query"
    wide_routes = [("GET", f"/v1/databases/{wide_db}", os.path.join(wide, "database.json"))]
    wide_requests = [("GET", f"/v1/databases/{wide_db}", None)]
    for p in range(gen.WIDE_PAGES):
        cursor = f"cursor-{p}" if p else None
        wide_routes.append(("POST", wide_query + (f"#{cursor}" if cursor else ""),
                            os.path.join(wide, f"page-{p}.json")))
        body = '{"page_size":100' + (f',"start_cursor":"{cursor}"' if cursor else "") + "}"
        wide_requests.append(("POST", wide_query, body))
    return [dict(name="db export 10,000 rows (csv)",
                 quillet=["db", "export", db, "-o", os.path.join(data_dir, "out.csv")],
                 curl=requests, routes=routes, budget=3.0, mem_mb=30, runs=10,
                 expect_requests=len(requests)),
            # Pages of 2 MB: memory stays that of a few pages, however many there are.
            dict(name="db export 50 pages of 2 MB (csv)",
                 quillet=["db", "export", wide_db, "-o", os.path.join(data_dir, "wide.csv")],
                 curl=wide_requests, routes=wide_routes, budget=3.0, mem_mb=60, runs=5,
                 expect_requests=len(wide_requests))]
