"""`block list --depth 3 --all` over the 1,000-block tree of tree_data.py (153 requests),
served from files by the common fake; and the one-word `page edit` of page_edit_data.py.
Children of different blocks are read three at a time (three HTTP/1.1 connections to the
fake): at most 0.5x the one-connection curl floor at 20 ms latency
(QUILLET_BENCH_LATENCY_MS=20), within 1.2x of it at none."""
import importlib.util, os

HERE = os.path.dirname(os.path.abspath(__file__))
TREE = os.path.join(HERE, "tree_data.py")
PAGE_EDIT = os.path.join(HERE, "page_edit_data.py")


def load(name, path):
    spec = importlib.util.spec_from_file_location(name, path)
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod


def jobs(data_dir):
    tree = load("tree_data", TREE)
    routes, requests = [], []

    def listing(parent, depth):
        ids, cursor = tree.CHILDREN.get(parent, []), ""
        for start in range(0, max(len(ids), 1), 100):
            query = "page_size=100" + ("&start_cursor=" + cursor if cursor else "")
            target = f"/v1/blocks/{parent}/children?{query}"
            file = os.path.join(data_dir, f"blocks_{len(routes)}.json")
            with open(file, "wb") as f:
                f.write(tree.page_bytes(parent, cursor))
            routes.append(("GET", target, file))
            requests.append(("GET", target, None))
            if start + 100 < len(ids):
                cursor = tree.block_id(ids[start + 100])
        if depth > 1:
            for n in ids:
                if tree.block_id(n) in tree.CHILDREN:
                    listing(tree.block_id(n), depth - 1)

    listing(tree.ROOT, 3)
    return [dict(name="block list --depth 3 --all", quillet=["block", "list", tree.ROOT, "--depth", "3", "--all"],
                 curl=requests, routes=routes, expect_requests=len(requests), max_conns=3,
                 budget=0.5 if int(os.environ.get("QUILLET_BENCH_LATENCY_MS", "0")) >= 20 else 1.2)] + \
        load("page_edit_data", PAGE_EDIT).page_edit_jobs(data_dir)
