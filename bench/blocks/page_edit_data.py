"""`page edit --file` on a page of 300 blocks with one word fixed: 3 listing pages and the
page read twice (before and just before writing), the fixed block read once more, then
exactly one write, its PATCH. A changed figure in `req` means the edit wrote more than the one block. The
time budget covers start-up and comparing the 300 blocks (each rendered and read back once
to decide whether the file can carry it), beside curl's six bare requests."""
import json, os

PAGE = "0ed17000-0000-4000-8000-000000000000"
KINDS = ["paragraph", "bulleted_list_item", "to_do", "heading_2", "quote", "numbered_list_item"]
FIXED = 150
HERE = os.path.dirname(os.path.abspath(__file__))
FIX = os.path.join(os.path.dirname(os.path.dirname(HERE)), "tests", "fixtures")


def block_id(n):
    return "0ed1%04x-0000-4000-8000-%012x" % (n, n)


def text(n):
    return "Block %d: a line of ordinary text about plans and prices." % n


def block(n):
    kind = KINDS[n % len(KINDS)]
    member = {"rich_text": [{"type": "text", "text": {"content": text(n), "link": None},
                             "annotations": {"bold": False, "italic": False, "strikethrough": False,
                                             "underline": False, "code": False, "color": "default"},
                             "plain_text": text(n), "href": None}], "color": "default"}
    if kind == "to_do":
        member["checked"] = n % 4 == 0
    return {"object": "block", "id": block_id(n), "parent": {"type": "page_id", "page_id": PAGE},
            "created_time": "2024-03-01T10:00:00.000Z", "last_edited_time": "2024-03-02T11:30:00.000Z",
            "has_children": False, "archived": False, "in_trash": False, "type": kind, kind: member}


def markdown(n, line):
    kind = KINDS[n % len(KINDS)]
    lead = {"paragraph": "", "bulleted_list_item": "- ", "heading_2": "## ", "quote": "> ",
            "numbered_list_item": "1. ",
            "to_do": "- [x] " if n % 4 == 0 else "- [ ] "}[kind]
    return lead + line


def page_edit_jobs(data_dir):
    routes, requests = [], []
    page_target = f"/v1/pages/{PAGE}"
    routes.append(("GET", page_target, os.path.join(FIX, "page_in_page.json")))
    requests.append(("GET", page_target, None))
    ids = list(range(1, 301))
    for start in range(0, 300, 100):
        query = "page_size=100" + (f"&start_cursor={block_id(ids[start])}" if start else "")
        target = f"/v1/blocks/{PAGE}/children?{query}"
        more = start + 100 < 300
        body = {"object": "list", "results": [block(n) for n in ids[start:start + 100]],
                "next_cursor": block_id(ids[start + 100]) if more else None, "has_more": more,
                "type": "block", "block": {}}
        file = os.path.join(data_dir, f"edit_children_{start}.json")
        with open(file, "w") as f:
            json.dump(body, f)
        routes.append(("GET", target, file))
        requests.append(("GET", target, None))
    requests.append(("GET", page_target, None))
    fixed = text(FIXED).replace("prices", "costs")
    reply = os.path.join(data_dir, "edit_patched.json")
    with open(reply, "w") as f:
        json.dump(block(FIXED), f)
    # The block is read once more just before it is written (an edit made meanwhile stops it).
    routes.append(("GET", f"/v1/blocks/{block_id(FIXED)}", reply))
    requests.append(("GET", f"/v1/blocks/{block_id(FIXED)}", None))
    routes.append(("PATCH", f"/v1/blocks/{block_id(FIXED)}", reply))
    patch = {KINDS[FIXED % len(KINDS)]: {"rich_text": [
        {"type": "text", "text": {"content": fixed, "link": None},
         "annotations": {"bold": False, "italic": False, "strikethrough": False, "underline": False,
                         "code": False, "color": "default"}}]}}
    requests.append(("PATCH", f"/v1/blocks/{block_id(FIXED)}", json.dumps(patch)))
    edited = os.path.join(data_dir, "edited.md")
    with open(edited, "w") as f:
        f.write("# Pricing research\n\n")
        for n in ids:
            f.write(markdown(n, fixed if n == FIXED else text(n)) + "\n\n")
    return [dict(name="page edit: 1 word of 300", quillet=["page", "edit", PAGE, "--file", edited],
                 curl=requests, routes=routes, budget=2.5, expect_requests=len(requests))]
