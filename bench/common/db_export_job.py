"""`db export` of 10,000 rows: the schema, then 100 query pages of 100 realistic page objects
(bench/db/gen_data.py, fourteen property types), written to a CSV file, and written as NDJSON
with typed values. Budgets: 3x the floor for CSV, 1.3x for NDJSON, 30 MB of peak memory."""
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
    return [dict(name="db export 10,000 rows (csv)",
                 quillet=["db", "export", db, "-o", os.path.join(data_dir, "out.csv")],
                 curl=requests, routes=routes, budget=3.0, mem_mb=30, runs=10,
                 expect_requests=len(requests)),
            dict(name="db export 10,000 rows (ndjson)",
                 quillet=["db", "export", db, "--format", "ndjson",
                          "-o", os.path.join(data_dir, "out.ndjson")],
                 curl=requests, routes=routes, budget=1.3, mem_mb=30, runs=10,
                 expect_requests=len(requests))]
