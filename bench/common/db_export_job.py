"""`db export` of 10,000 rows: 100 query pages of 100 realistic page objects (~27 MB),
the database fetched first for its schema. Budget 3x the floor and 30 MB of peak memory."""
import copy, json, os

FIX = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                   "tests", "fixtures")
DB = "7a1c0000-0000-4000-8000-00000000db01"
PAGES, ROWS = 100, 100


def row_id(n):
    return "7a1c%04x-0000-4000-8000-%012x" % (n // 65536, n)


def jobs(data_dir):
    with open(os.path.join(FIX, "query_results.json")) as f:
        sample = json.load(f)["results"][0]
    routes = [("GET", f"/v1/databases/{DB}", os.path.join(FIX, "database.json"))]
    requests = [("GET", f"/v1/databases/{DB}", None)]
    cursor = None
    for p in range(PAGES):
        rows = []
        for r in range(ROWS):
            row = copy.deepcopy(sample)
            row["id"] = row_id(p * ROWS + r)
            rows.append(row)
        more = p + 1 < PAGES
        nxt = row_id((p + 1) * ROWS) if more else None
        file = os.path.join(data_dir, f"query_{p}.json")
        with open(file, "w") as f:
            json.dump({"object": "list", "results": rows, "next_cursor": nxt, "has_more": more,
                       "type": "page_or_database", "page_or_database": {}}, f)
        target = f"/v1/databases/{DB}/query"
        routes.append(("POST", target + (f"#{cursor}" if cursor else ""), file))
        body = {"page_size": 100}
        if cursor:
            body["start_cursor"] = cursor
        requests.append(("POST", target, json.dumps(body, separators=(",", ":"))))
        cursor = nxt
    return [dict(name="db export 10,000 rows (csv)", quillet=["db", "export", DB, "--format", "csv"],
                 curl=requests, routes=routes, budget=3.0, mem_mb=30, runs=10)]
