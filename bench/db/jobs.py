"""`db export` of 10,000 rows: the schema, then 100 query pages of 100 realistic page objects
(bench/db/gen_data.py, fourteen property types), written to a file in each format. Budgets:
3x the floor and 30 MB of peak memory."""
import importlib.util, os, subprocess, sys

GEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gen_data.py")


def jobs(data_dir):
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
    return [dict(name=f"db export 10,000 rows ({fmt})",
                 quillet=["db", "export", db, "--format", fmt, "-o", os.path.join(data_dir, "out." + fmt)],
                 curl=requests, routes=routes if fmt == "csv" else [], budget=3.0, mem_mb=30,
                 runs=10 if fmt == "csv" else 5, expect_requests=len(requests))
            for fmt in ("csv", "json", "md")]
