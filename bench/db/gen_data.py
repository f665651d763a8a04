#!/usr/bin/env python3
"""Writes the fake database for the export benchmark: its schema and 100 query pages of
100 rows each, realistic page objects with fourteen property types (about 27 MB of JSON)."""
import json
import os
import random
import sys

DB_ID = "5d2a7c1e-8f3b-4a6d-9e0c-1b2f3a4d5e6f"
PAGES = 100
PER_PAGE = 100

rnd = random.Random(7)
WORDS = ("pricing launch review draft budget quarter roadmap design copy hero research "
         "metrics onboarding billing support search mobile export import sync café naïve "
         "über — release notes").split()


def words(n):
    return " ".join(rnd.choice(WORDS) for _ in range(n))


def uid(i, salt):
    h = "%032x" % ((i * 2654435761 + salt * 40503) % (1 << 128))
    return f"{h[:8]}-{h[8:12]}-4{h[13:16]}-8{h[17:20]}-{h[20:32]}"


ANN = {"bold": False, "italic": False, "strikethrough": False, "underline": False,
       "code": False, "color": "default"}


def text(s, link=None):
    return {"type": "text", "text": {"content": s, "link": link}, "annotations": dict(ANN),
            "plain_text": s, "href": link["url"] if link else None}


def user(i):
    return {"object": "user", "id": uid(i % 7, 3), "name": ["Ada Park", "Lin Ito", "Sam Roe",
            "Bo Chen", "Kim Lee", "Ana Ruiz", "Release Bot"][i % 7],
            "avatar_url": None, "type": "person", "person": {"email": f"u{i % 7}@example.com"}}


def row(n):
    created = "2024-%02d-%02dT%02d:%02d:00.000Z" % (1 + n % 12, 1 + n % 28, n % 24, n % 60)
    props = {
        "Name": {"id": "title", "type": "title",
                 "title": [text(words(3) + " ")] +
                          ([text(words(2), {"url": "https://example.com/x"})] if n % 3 == 0 else [])},
        "Summary": {"id": "Jq%7Bm", "type": "rich_text",
                    "rich_text": [text(words(8) + ", \"quoted\" and | barred")]},
        "Budget": {"id": "%3DkTb", "type": "number",
                   "number": None if n % 11 == 0 else rnd.choice([12500, 1.5e6, 0.25, n])},
        "Priority": {"id": "%5DsZp", "type": "select",
                     "select": None if n % 5 == 0 else {"id": uid(n % 3, 9), "name":
                               ["High", "Medium", "Low"][n % 3], "color": "red"}},
        "Status": {"id": "r%7CXy", "type": "status",
                   "status": {"id": uid(n % 4, 5), "name": ["Todo", "In progress", "Done",
                              "Blocked"][n % 4], "color": "blue"}},
        "Tags": {"id": "%40vKd", "type": "multi_select",
                 "multi_select": [{"id": uid(k, 11), "name": w, "color": "pink"}
                                  for k, w in enumerate(rnd.sample(WORDS, n % 3))]},
        "Due": {"id": "Qb%60k", "type": "date",
                "date": None if n % 7 == 0 else {"start": "2026-03-%02d" % (1 + n % 28),
                                                   "end": None if n % 2 else
                                                   "2026-04-%02d" % (1 + n % 28),
                                                   "time_zone": None}},
        "Done": {"id": "%3Ec%3Ds", "type": "checkbox", "checkbox": n % 2 == 0},
        "Link": {"id": "v%5Bqu", "type": "url",
                 "url": None if n % 3 else f"https://example.com/specs/{n}"},
        "Owner email": {"id": "Pp%7Dg", "type": "email", "email": f"owner{n % 50}@example.com"},
        "Assignees": {"id": "%3Cy%60n", "type": "people", "people": [user(n)] if n % 3 else [user(n), user(n + 1)]},
        "Tasks": {"id": "kT%5EW", "type": "relation",
                  "relation": [{"id": uid(n + k, 13)} for k in range(n % 3)], "has_more": False},
        "Days left": {"id": "w%3AxE", "type": "formula", "formula": {"type": "number",
                                                                      "number": n % 40}},
        "Created": {"id": "cR%5Dh", "type": "created_time", "created_time": created},
    }
    return {"object": "page", "id": uid(n, 1), "created_time": created,
            "last_edited_time": created,
            "created_by": {"object": "user", "id": uid(1, 3)},
            "last_edited_by": {"object": "user", "id": uid(2, 3)},
            "cover": None, "icon": {"type": "emoji", "emoji": "🗂️"},
            "parent": {"type": "database_id", "database_id": DB_ID},
            "archived": False, "in_trash": False, "properties": props,
            "url": f"https://www.notion.so/{uid(n, 1).replace('-', '')}",
            "public_url": None}


def schema():
    sample = row(1)["properties"]
    props = {}
    for name, value in sample.items():
        t = value["type"]
        inner = {}
        if t in ("select", "multi_select", "status"):
            inner = {"options": [{"id": uid(k, 9), "name": w, "color": "red",
                                  "description": None} for k, w in enumerate(WORDS[:4])]}
        props[name] = {"id": value["id"], "name": name, "type": t, "description": None, t: inner}
    return {"object": "database", "id": DB_ID, "title": [text("Benchmark rows")],
            "description": [], "properties": props, "parent": {"type": "page_id",
            "page_id": uid(99, 99)}, "url": "https://www.notion.so/" + DB_ID.replace("-", ""),
            "is_inline": False, "request_id": uid(0, 0)}


WIDE_DB_ID = "7e4b9d2f-1a3c-4e5b-8d6f-0a1b2c3d4e5f"
WIDE_PAGES = 50
WIDE_TEXTS = 40  # text properties a row, of about a hundred characters each


def wide_main(out):
    """50 pages of 100 rows, each row with 40 text properties: about 2 MB a page of many
    small values, the shape that once grew the page arena without bound."""
    os.makedirs(out, exist_ok=True)
    db = schema()
    db["id"] = WIDE_DB_ID
    db["properties"] = {"Name": db["properties"]["Name"]}
    for k in range(WIDE_TEXTS):
        db["properties"]["Text %d" % k] = {"id": "t%d" % k, "name": "Text %d" % k,
                                           "type": "rich_text", "description": None,
                                           "rich_text": {}}
    with open(os.path.join(out, "database.json"), "w") as f:
        json.dump(db, f, ensure_ascii=False)
    total = 0
    for p in range(WIDE_PAGES):
        last = p == WIDE_PAGES - 1
        rows = []
        for i in range(PER_PAGE):
            base = row(p * PER_PAGE + i)
            props = {"Name": base["properties"]["Name"]}
            for k in range(WIDE_TEXTS):
                props["Text %d" % k] = {"id": "t%d" % k, "type": "rich_text",
                                        "rich_text": [text(words(14))]}
            base["properties"] = props
            rows.append(base)
        page = {"object": "list", "results": rows,
                "next_cursor": None if last else "cursor-%d" % (p + 1),
                "has_more": not last, "type": "page_or_database", "page_or_database": {},
                "request_id": uid(p, 78)}
        text_ = json.dumps(page, ensure_ascii=False)
        total += len(text_.encode())
        with open(os.path.join(out, "page-%d.json" % p), "w") as f:
            f.write(text_)
    print("database %s: %d pages, %.1f MB" % (WIDE_DB_ID, WIDE_PAGES, total / 1e6))


def main():
    if len(sys.argv) > 2 and sys.argv[2] == "--wide":
        wide_main(sys.argv[1])
        return
    out = sys.argv[1] if len(sys.argv) > 1 else "data"
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "database.json"), "w") as f:
        json.dump(schema(), f, ensure_ascii=False)
    total = 0
    for p in range(PAGES):
        last = p == PAGES - 1
        page = {"object": "list",
                "results": [row(p * PER_PAGE + i) for i in range(PER_PAGE)],
                "next_cursor": None if last else "cursor-%d" % (p + 1),
                "has_more": not last, "type": "page_or_database", "page_or_database": {},
                "request_id": uid(p, 77)}
        text_ = json.dumps(page, ensure_ascii=False, indent=None)
        total += len(text_.encode())
        with open(os.path.join(out, "page-%d.json" % p), "w") as f:
            f.write(text_)
    print("database %s: %d pages, %.1f MB" % (DB_ID, PAGES, total / 1e6))


if __name__ == "__main__":
    main()
