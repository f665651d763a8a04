"""`db export` of 10,000 rows: the schema, then 100 query pages of 100 realistic page objects
(bench/db/gen_data.py, fourteen property types), written to a CSV file. Budgets: 3x the floor
and 30 MB of peak memory. And 50 pages of 2 MB (rows of 40 text properties): 3x, 64 MB."""
import os, subprocess, sys

GEN = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "db", "gen_data.py")


def export_job(name, data_dir, out, db, pages, mem_mb, runs, extra=()):
    """Generates the data into `out` and gives the job: the schema, then `pages` query pages
    linked by cursors."""
    subprocess.run([sys.executable, GEN, out, *extra], check=True, stdout=subprocess.DEVNULL)
    query = f"/v1/databases/{db}/query"
    routes = [("GET", f"/v1/databases/{db}", os.path.join(out, "database.json"))]
    requests = [("GET", f"/v1/databases/{db}", None)]
    for p in range(pages):
        cursor = f"cursor-{p}" if p else None
        routes.append(("POST", query + (f"#{cursor}" if cursor else ""), os.path.join(out, f"page-{p}.json")))
        body = '{"page_size":100' + (f',"start_cursor":"{cursor}"' if cursor else "") + "}"
        requests.append(("POST", query, body))
    return dict(name=name, quillet=["db", "export", db, "-o", os.path.join(out, "out.csv")],
                curl=requests, routes=routes, budget=3.0, mem_mb=mem_mb, runs=runs,
                expect_requests=len(requests))


def jobs(data_dir):
    if not os.path.exists(GEN):
        return []
    sys.path.insert(0, os.path.dirname(GEN))
    import gen_data as gen  # the data's names and sizes
    return [export_job("db export 10,000 rows (csv)", data_dir, os.path.join(data_dir, "db"),
                       gen.DB_ID, gen.PAGES, 30, 10),
            # Pages of 2 MB: memory stays that of a few pages, however many there are.
            export_job("db export 50 pages of 2 MB (csv)", data_dir, os.path.join(data_dir, "db-wide"),
                       gen.WIDE_DB_ID, gen.WIDE_PAGES, 64, 5, ("--wide",))]
