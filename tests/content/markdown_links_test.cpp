// Markdown → blocks where the input is hostile or the service cannot store what it says:
// huge links, deep nesting, relative links, badges, italic runs inside inline HTML.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <sstream>
#include <string>

#include "content/inline_runs.h"
#include "content/markdown_shape.h"
#include "content/markdown_to_blocks.h"

namespace quillet::content {
namespace {

namespace json = boost::json;

using shape::Blocks;

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A bare URL far over the service's 2,000 units: the text is kept in pieces, the link is
// dropped and counted, and the blocks stay the size of the text (each piece once carried a
// copy of the whole URL: 200 KB of input gave 20 MB of blocks).
TEST(MarkdownLinks, HugeBareUrlKeepsItsTextOnceAndDropsTheLink) {
  std::string url = "https://e.com/";
  while (url.size() < 200 * 1024) url += "a.";
  DroppedLinks dropped;
  const json::array blocks = ParseMarkdownToBlocks(url, {.dropped = &dropped});
  const std::string out = json::serialize(blocks);
  EXPECT_LT(out.size(), url.size() + url.size() / 10);
  EXPECT_EQ(Count(out, "\"link\""), 0u);
  EXPECT_EQ(dropped.too_long, 1u);
  std::string text;
  for (const json::value& item : blocks.at(0).at("paragraph").at("rich_text").as_array()) {
    text += item.at("text").at("content").as_string();
  }
  EXPECT_EQ(text, url);

  // Where dropping would lose what was just typed (the edit file), the link stays on one
  // item for the limit check to refuse: still one copy.
  const json::array kept = ParseMarkdownToBlocks("[x](" + url + ")", {.keep_long_links = true});
  EXPECT_EQ(Count(json::serialize(kept), url), 1u);
}

// Thousands of `>` or list markers: nesting stops at 32 levels, the text is kept, and no
// frame is opened for the levels past it (the memory bench shows the peak).
TEST(MarkdownLinks, DeepNestingKeepsTextAtTheDeepestLevel) {
  std::string lists;
  for (int i = 0; i < 5000; ++i) lists += "- ";
  struct Case {
    std::string markdown;
    std::string text;
  } cases[] = {
      {std::string(20000, '>') + " deep *end*", "deep _end_"},
      {lists + "tight item", "tight item"},
      {std::string(40, '>') + " a\n" + std::string(40, '>') + "\n" + std::string(40, '>') + " b",
       "b"},
  };
  for (const Case& c : cases) {
    const std::string shape = Blocks(ParseMarkdownToBlocks(c.markdown));
    EXPECT_NE(shape.find(":" + c.text + "|"), std::string::npos) << shape.substr(0, 400);
    EXPECT_LE(Count(shape, "{"), 33u);
  }
}

TEST(MarkdownLinks, ResolveAgainstABase) {
  struct Case {
    const char* base;
    const char* target;
    const char* url;
  } cases[] = {
      {"https://github.com/o/r/blob/main/README.md", "./docs/x.md",
       "https://github.com/o/r/blob/main/docs/x.md"},
      {"https://github.com/o/r/blob/main/", "docs/x.md",
       "https://github.com/o/r/blob/main/docs/x.md"},
      {"https://github.com/o/r/blob/main/a/b.md", "../c.md",
       "https://github.com/o/r/blob/main/c.md"},
      {"https://github.com/o/r/blob/main/a/b.md", "../../../../../c.md", "https://github.com/c.md"},
      {"https://github.com/o/r#readme", "#usage", "https://github.com/o/r#usage"},
      {"https://e.x/a/b?q=1", "?p=2", "https://e.x/a/b?p=2"},
      {"https://e.x/a/b", "/root/c.png", "https://e.x/root/c.png"},
      {"https://e.x", "c.md#part", "https://e.x/c.md#part"},
      {"https://e.x/a/", "//cdn.e.x/i.png", "https://cdn.e.x/i.png"},
      {"not a url", "c.md", ""},
      {"https://", "c.md", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveLink(c.base, c.target), c.url) << c.base << " + " << c.target;
  }
}

// Relative links keep their text and lose the link unless a base URL makes them absolute;
// every dropped link is counted. A badge links its text to the outer target.
TEST(MarkdownLinks, RelativeLinksBadgesAndImages) {
  struct Case {
    const char* markdown;
    const char* base;
    const char* blocks;
    std::size_t relative;
  } cases[] = {
      {"See [docs](./docs/x.md) and [usage](#usage).", "", "paragraph:See docs and usage.|", 2},
      {"See [docs](./docs/x.md) and [usage](#usage).", "https://g.c/o/r/blob/main/",
       "paragraph:See [docs](https://g.c/o/r/blob/main/docs/x.md) and "
       "[usage](https://g.c/o/r/blob/main/#usage).|",
       0},
      {"[![build](https://img.x/b.svg)](https://ci.x/r) text", "",
       "paragraph:[build](https://ci.x/r) text|", 0},
      {"[![build](https://img.x/b.svg)](https://ci.x/r)", "",
       "image(https://img.x/b.svg)(caption [build](https://ci.x/r))|", 0},
      {"[![](https://img.x/b.svg)](https://ci.x/r)", "",
       "image(https://img.x/b.svg)(caption [https://ci.x/r](https://ci.x/r))|", 0},
      {"[![build](img/b.svg)](LICENSE)", "https://g.c/o/r/raw/main/",
       "image(https://g.c/o/r/raw/main/img/b.svg)(caption [build](https://g.c/o/r/raw/main/LICENSE))|",
       0},
      {"![local](img/c.png)", "https://g.c/o/", "image(https://g.c/o/img/c.png)(caption local)|",
       0},
      {"[![a](https://i.x/a.svg)](https://a.x) [![b](https://i.x/b.svg)](https://b.x)", "",
       "paragraph:[a](https://a.x) [b](https://b.x)|", 0},
  };
  for (const Case& c : cases) {
    DroppedLinks dropped;
    const json::array blocks =
        ParseMarkdownToBlocks(c.markdown, {.base_url = c.base, .dropped = &dropped});
    EXPECT_EQ(Blocks(blocks), c.blocks) << c.markdown;
    EXPECT_EQ(dropped.relative, c.relative) << c.markdown;
  }
}

// Italic runs in every form the node-fetch README has them: in running text, inside
// `<small>` on a line of its own, in table cells, with `*` and with `_`.
TEST(MarkdownLinks, EveryItalicRunOfTheNodeFetchReadme) {
  std::ifstream file(std::string(QUILLET_FIXTURE_DIR) + "/markdown/node_fetch_readme_extract.md");
  std::stringstream text;
  text << file.rdbuf();
  ASSERT_FALSE(text.str().empty());
  const std::string shape = Blocks(ParseMarkdownToBlocks(text.str()));
  for (const char* run : {"_NOT_", "_all_", "_(when _", "_`options.compress === true`_",
                          "_(automatically calculated, if possible)_", "_`req.body`_",
                          "<small>_(spec-compliant)_</small>"}) {
    EXPECT_NE(shape.find(run), std::string::npos) << run << "\n" << shape;
  }
  EXPECT_EQ(Count(shape, "<small>_(spec-compliant)_</small>"), 2u);
}

}  // namespace
}  // namespace quillet::content

namespace quillet::content {
namespace {

// GitHub's collapsible sections in the forms READMEs write them.
TEST(MarkdownDetails, OneLineFormsBecomeToggles) {
  struct Case {
    const char* markdown;
    const char* blocks;
  } cases[] = {
      {"<details><summary>ES6</summary><br>\n\nInside\n\n</details>\n\nAfter",
       "toggle:ES6{paragraph:Inside|}|paragraph:After|"},
      {"<details open>\n<summary>Open one</summary>\n\nInside\n</details>",
       "toggle:Open one{paragraph:Inside|}|"},
      {"<details open><summary>**Bold** and `code`</summary>\n\n- a\n- b\n\n</details>",
       "toggle:**Bold** and `code`{bulleted_list_item:a|bulleted_list_item:b|}|"},
      {"<details><summary>All on one line</summary>Body text</details>",
       "toggle:All on one line{paragraph:Body text|}|"},
      {"<details>\n<summary>ES5</summary>\n<br>\n\n```js\nvar a;\n```\n</details>",
       "toggle:ES5{code(javascript):var a;|}|"},
      {"<details><summary>Empty</summary></details>", "toggle:Empty|"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Blocks(ParseMarkdownToBlocks(c.markdown)), c.blocks) << c.markdown;
  }
}

}  // namespace
}  // namespace quillet::content
