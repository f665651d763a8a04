#!/usr/bin/env python3
"""A fixed tree of 1,000 blocks, as the children endpoint would list it.

Level 1: 300 blocks under the root page (three pages of 100); 100 of them have 5 children
each (level 2, 500 blocks); 50 of those have 4 children each (level 3, 200 blocks).
`block list ROOT --depth 3 --all` therefore makes 3 + 100 + 50 = 153 requests.
"""
import json

ROOT = "0b1f0000-0000-4000-8000-000000000000"


def block_id(n):
    return "0b1f%04x-%04x-4000-8000-%012x" % (n // 65536, n % 65536, n)


def build_tree():
    children, counter = {}, [1]

    def new_ids(k):
        ids = list(range(counter[0], counter[0] + k))
        counter[0] += k
        return ids

    level1 = new_ids(300)
    children[ROOT] = level1
    for i, parent in enumerate(level1[:100]):
        level2 = new_ids(5)
        children[block_id(parent)] = level2
        if i % 2 == 0:
            for child in level2[:1]:
                children[block_id(child)] = new_ids(4)
    return children


CHILDREN = build_tree()
KINDS = ["paragraph", "bulleted_list_item", "to_do", "heading_2", "toggle", "quote"]


def block(n):
    kind = KINDS[n % len(KINDS)]
    bid = block_id(n)
    text = "Block %d: a line of ordinary text about plans and prices." % n
    member = {"rich_text": [{"type": "text", "text": {"content": text, "link": None},
                             "annotations": {"bold": False, "italic": False, "strikethrough": False,
                                             "underline": False, "code": False, "color": "default"},
                             "plain_text": text, "href": None}], "color": "default"}
    if kind == "to_do":
        member["checked"] = n % 3 == 0
    return {"object": "block", "id": bid, "parent": {"type": "page_id", "page_id": ROOT},
            "created_time": "2024-03-01T10:00:00.000Z", "last_edited_time": "2024-03-02T11:30:00.000Z",
            "created_by": {"object": "user", "id": "6704e624-9338-4232-a2d6-9f4495c1376f"},
            "last_edited_by": {"object": "user", "id": "6704e624-9338-4232-a2d6-9f4495c1376f"},
            "has_children": bid in CHILDREN, "archived": False, "in_trash": False,
            "type": kind, kind: member}


def page_bytes(parent, cursor):
    return json.dumps(page_of(parent, cursor)).encode()


def page_of(parent, cursor):
    ids = CHILDREN.get(parent, [])
    start = 0
    if cursor:
        start = [block_id(n) for n in ids].index(cursor)
    chunk = ids[start:start + 100]
    more = start + 100 < len(ids)
    return {"object": "list", "results": [block(n) for n in chunk],
            "next_cursor": block_id(ids[start + 100]) if more else None, "has_more": more,
            "type": "block", "block": {}, "request_id": "9a1c1e4e-0000-4000-8000-000000000001"}
