// Blocks → Markdown → blocks gives the same blocks back for everything the dialect can
// express: type, text, annotations, links, nesting, checked state, language.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <set>
#include <string>

#include "content/markdown_shape.h"
#include "content/markdown_to_blocks.h"
#include "content/render_markdown.h"
#include "support/fake_notion.h"

namespace quillet::content {
namespace {

namespace json = boost::json;

json::array BackAgain(const json::array& blocks, std::string* markdown = nullptr) {
  std::string md;
  RenderMarkdown(md, blocks);
  if (markdown != nullptr) *markdown = md;
  return ParseMarkdownToBlocks(md);
}

TEST(MarkdownRoundTrip, EveryExpressibleBlockOfTheFixture) {
  // Types with no Markdown form of their own (media other than images, embeds, child pages,
  // synced blocks …) come back as links or text and are left out here; so is the callout
  // whose icon is an uploaded file.
  const std::set<std::string> kExpressible = {"paragraph",
                                              "heading_1",
                                              "heading_2",
                                              "heading_3",
                                              "bulleted_list_item",
                                              "numbered_list_item",
                                              "to_do",
                                              "toggle",
                                              "quote",
                                              "callout",
                                              "code",
                                              "divider",
                                              "image",
                                              "equation",
                                              "table"};
  const json::value fixture = testing::FixtureJson("blocks.json");
  json::array blocks;
  for (const json::value& v : fixture.at("results").as_array()) {
    json::object block = v.as_object();
    const std::string type(block.at("type").as_string());
    if (type == "table_row") {
      blocks.back().as_object()["_children"].as_array().push_back(block);
      continue;
    }
    if (!kExpressible.contains(type)) continue;
    if (type == "callout" && block.at("callout").at("icon").at("type") != "emoji") continue;
    if (type == "table") block["_children"] = json::array();
    blocks.push_back(block);
  }
  // Nesting: the toggle holds a list item holding a to-do.
  json::object nested_item = blocks[4].as_object();
  nested_item["_children"] = json::array{blocks[6]};
  blocks[8].as_object()["_children"] = json::array{nested_item, blocks[12]};

  std::string markdown;
  const json::array back = BackAgain(blocks, &markdown);
  EXPECT_EQ(shape::Blocks(back), shape::Blocks(blocks)) << markdown;
}

TEST(MarkdownRoundTrip, APageOfFormattedText) {
  const char* kPage = R"(# Release notes

The **new** *pricing* page ships ~~Monday~~ **Tuesday**, see [the plan](https://example.com/plan)
and `make release`; costs rise by $\frac{1}{12}$ per seat. Use snake_case names, 2 * 3 = 6,
and keep [brackets] and <angles> & $5 prices as text.
Line one\
line two

## Checklist

- [x] Write the **draft**
  - [ ] Review it
    1. Read
    2. Comment *politely*
- [ ] Publish

> A quote with a [link](https://example.org)
> that wraps.
>
> And a second paragraph.

> [!WARNING]
> Do not **ship** on Fridays.

> [!NOTE]
> 🚀 Launch day

<details>
<summary>Details with **bold**</summary>

Hidden text.

- hidden item

</details>

| Plan | Price |
|---|---|
| Starter | **$12** |
| Team | `29` |

```python
def price(plan):
    return plan.base * 1.08
```

$$
p_{new} = p_{old} \times 1.08
$$

![Chart](https://img.example.com/chart.png)

---

1. One
1. Two

## Issue \#

# \# not a heading, 1. not a list
)";
  const json::array first = ParseMarkdownToBlocks(kPage);
  std::string markdown;
  const json::array second = BackAgain(first, &markdown);
  EXPECT_EQ(shape::Blocks(second), shape::Blocks(first)) << markdown;
  // And the Markdown is stable: rendering the result again gives the same text.
  std::string again;
  RenderMarkdown(again, second);
  EXPECT_EQ(again, markdown);
}

}  // namespace
}  // namespace quillet::content
