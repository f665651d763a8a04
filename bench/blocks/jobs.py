"""`block list --depth 3 --all` over the 1,000-block tree of tree_data.py (153 requests),
served from files by the common fake."""
import importlib.util, os

TREE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tree_data.py")


def jobs(data_dir):
    spec = importlib.util.spec_from_file_location("tree_data", TREE)
    tree = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(tree)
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
                 curl=requests, routes=routes, budget=1.5, expect_requests=len(requests))]
