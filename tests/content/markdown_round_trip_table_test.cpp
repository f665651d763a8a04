// Round trips as tables: every block and annotation of the fixture, blocks → Markdown →
// blocks; every construct of the dialect and a page of mixed content, Markdown → blocks →
// Markdown → blocks. Each row names what it shows, so that a loss says where it is.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <map>
#include <string>

#include "content/edit_dialect.h"
#include "content/markdown_shape.h"
#include "content/markdown_to_blocks.h"
#include "content/render_markdown.h"
#include "support/fake_notion.h"

namespace quillet::content {
namespace {

namespace json = boost::json;

std::string Render(const json::array& blocks) {
  std::string md;
  RenderMarkdown(md, blocks);
  return md;
}

// The fixture's blocks by type (the first of each, or the n-th), children attached where the
// fixture lists them beside their parent.
class Fixture {
 public:
  // Blocks are filed under their type in the order the fixture lists them, so the n of Get counts
  // within one type and not over the whole file. The checked at() calls throw when "results" or a
  // block's "type" is missing, which fails the test instead of leaving a row out.
  Fixture() {
    const json::value fixture = testing::FixtureJson("blocks.json");
    for (const json::value& v : fixture.at("results").as_array()) {
      const json::object& block = v.as_object();
      all_[std::string(block.at("type").as_string())].push_back(block);
    }
  }
  // Hands out a copy, so a row can attach children to its block without changing what another row
  // gets. A type or an index the fixture does not hold throws std::out_of_range.
  json::object Get(const std::string& type, std::size_t n = 0) const { return all_.at(type).at(n); }

 private:
  std::map<std::string, std::vector<json::object>> all_;
};

// Takes both arguments by value and moves the children in, leaving the caller's block as it was.
// Children go under "_children" beside the type's own member, where shape::Block looks first;
// has_children is set to agree with them, though the shape does not draw it.
json::object WithChildren(json::object parent, json::array children) {
  parent["has_children"] = true;
  parent["_children"] = std::move(children);
  return parent;
}

TEST(MarkdownRoundTripTable, EveryFixtureBlockBackToItself) {
  const Fixture f;
  // Rows are separate entries in the fixture's list, so a bare table would have nothing to show.
  // The first two rows are attached here before the table is used as a row of the test.
  json::object table = WithChildren(f.Get("table"), {f.Get("table_row"), f.Get("table_row", 1)});
  struct Row {
    const char* what;
    json::object block;
    const char* shows;  // a piece of the Markdown that carries it
  } rows[] = {
      {"annotations, colour, underline, equation, link, user mention", f.Get("paragraph"),
       "<span color=\"orange\" underline=\"true\">underlined orange</span>"},
      {"heading 1", f.Get("heading_1"), "# Goals"},
      {"toggle heading with its children",
       WithChildren(f.Get("heading_2"), {f.Get("paragraph"), f.Get("to_do")}),
       "<summary>## Open questions</summary>"},
      {"heading colour", f.Get("heading_3"), "### Appendix {color=\"gray\"}"},
      {"relative workspace link, nested to-do",
       WithChildren(f.Get("bulleted_list_item"), {f.Get("to_do", 1)}),
       "(https://www.notion.so/1178006e41a04ffe85f2bdd74354a187)"},
      {"numbered", f.Get("numbered_list_item"), "1. Ship"},
      {"checked", f.Get("to_do"), "- [x] Agree"},
      {"toggle with children", WithChildren(f.Get("toggle"), {f.Get("quote"), f.Get("code", 1)}),
       "<summary>Rejected ideas</summary>"},
      {"quote", f.Get("quote"), "> Make it boring"},
      {"callout emoji, colour, bold", WithChildren(f.Get("callout"), {f.Get("numbered_list_item")}),
       "> [!TIP] {color=\"gray_background\"}"},
      {"callout with an uploaded icon (read back as a link to it)", f.Get("callout", 1),
       "icon-source=\"file\""},
      {"code", f.Get("code"), "```\nStarter"},
      {"code caption and language", f.Get("code", 1), "```python title=\"Price rounding helper\""},
      {"divider", f.Get("divider"), "---"},
      {"bookmark caption", f.Get("bookmark"),
       "[Competitor page, March snapshot](https://example.com/competitor/pricing) {type=\"bookmark\"}"},
      {"bookmark without caption", f.Get("bookmark", 1), "{type=\"bookmark\"}"},
      {"image caption (uploaded: read back as a link to it)", f.Get("image"), "![Hero mock-up]("},
      {"image", f.Get("image", 1), "![](https://images.example.com/pricing/table.jpg)"},
      {"video", f.Get("video"), "{type=\"video\"}"},
      {"file caption (uploaded)", f.Get("file"), "[Source numbers]("},
      {"pdf", f.Get("pdf"), "{type=\"pdf\"}"},
      {"audio (uploaded)", f.Get("audio"), "{type=\"audio\"}"},
      {"embed", f.Get("embed"), "{type=\"embed\"}"},
      {"equation", f.Get("equation"), "$$\np_{new}"},
      {"table and its rows, bold cell", table, "| **Team** |"},
  };
  for (const Row& row : rows) {
    // Each block is rendered alone, so a failure belongs to one row and cannot come from a
    // neighbour.
    const json::array blocks{row.block};
    const std::string markdown = Render(blocks);
    // The shape comparison below sees only what shape::Block draws. This check also pins the
    // written form, for example that a toggle heading is a summary line with "##" in it and not
    // just some text that happens to parse back.
    EXPECT_NE(markdown.find(row.shows), std::string::npos) << row.what << "\n" << markdown;
    // For media, shape::Block draws the URL without saying whether it came from "external" or
    // "file". That is why an uploaded image, which returns as a link, still compares equal to the
    // fixture's block.
    EXPECT_EQ(shape::Blocks(ParseMarkdownToBlocks(markdown)), shape::Blocks(blocks))
        << row.what << "\n"
        << markdown;
  }
}

// Markdown → blocks → Markdown → blocks: the second blocks are the first, and the second
// Markdown is the first Markdown written by the renderer.
TEST(MarkdownRoundTripTable, EveryConstructTwice) {
  // Neighbouring string literals with no comma between them are joined by the compiler, so the two
  // date mentions form one row, and so do the page and database mentions. A comma lost between two
  // rows would silently merge them in the same way.
  const char* rows[] = {
      "Plain text with *italic*, **bold**, ~~struck~~, `code` and a [link](https://e.x).",
      "Colours {color=\"purple_background\"}",
      "A <span color=\"green\">green</span> and <span underline=\"true\">underlined</span> run",
      "<span color=\"red_background\" underline=\"true\">*both*</span> marks",
      "Meet <mention-user url=\"user://ff6562fa-3eae-4fc1-93cd-995638736adf\">@Ada</mention-user>",
      "On <mention-date start=\"2024-03-29\" end=\"2024-03-30\">Mar 29</mention-date> and "
      "<mention-date start=\"2024-03-29T09:00:00.000+01:00\" time-zone=\"Europe/Berlin\"/>",
      "See <mention-page url=\"https://www.notion.so/54420374595b43639818b5b58448aeeb\">Pricing</mention-page>"
      " in <mention-database url=\"https://www.notion.so/11fc249414ae42c9af4869b5409ec305\">Docs</mention-database>",
      "# One\n\n## Two {color=\"blue\"}\n\n### Three",
      "<details>\n<summary>### Folded</summary>\n\n- inside\n\n</details>",
      "<details><summary>Toggle {color=\"yellow\"}</summary>\n\nbody\n\n</details>",
      "- a {color=\"red\"}\n  - b\n- [x] done\n1. first",
      "> quoted {color=\"brown_background\"}\n>\n> more",
      "> [!WARNING]\n> Careful",
      "> [!NOTE] {icon=\"https://e.x/icon.png\" color=\"blue_background\"}\n> With a picture",
      "> [!NOTE]\n> 🧭 Emoji icon",
      "[Site](https://e.x/s) {type=\"bookmark\"}\n\n[embed](https://e.x/m) {type=\"embed\"}",
      "[Talk](https://e.x/v.mp4) {type=\"video\"}\n\n[pdf](https://e.x/t.pdf) {type=\"pdf\"}",
      "[![badge](https://img.x/b.svg)](https://ci.x/r)",
      "| a | b |\n|---|---|\n| <span color=\"red\">x</span> | **y** |",
      "Escaped \\{color=\"blue\"} stays text \\{type=\"video\"}",
  };
  for (const char* row : rows) {
    // The first parse is the baseline, since the renderer may spell a construct differently from
    // the row. Only what comes after it is compared: blocks with blocks, then rendered text with
    // rendered text.
    const json::array first = ParseMarkdownToBlocks(row);
    const std::string markdown = Render(first);
    const json::array second = ParseMarkdownToBlocks(markdown);
    EXPECT_EQ(shape::Blocks(second), shape::Blocks(first)) << row << "\n→\n" << markdown;
    // Comparing the text as well catches a difference that the shape leaves out, and shows that
    // the rendered form no longer changes after one pass.
    EXPECT_EQ(Render(second), markdown) << row;
  }
}

// A page of everything at once, both ways, through the edit dialect as well.
TEST(MarkdownRoundTripTable, AMixedPage) {
  // The raw string begins right after the opening parenthesis, so the heading is the first line of
  // the page with no blank line before it.
  const char* kPage = R"(# Weekly sync {color="blue"}

Agenda for <mention-date start="2024-03-29">March 29</mention-date>, notes by
<mention-user url="user://ff6562fa-3eae-4fc1-93cd-995638736adf">@Ada</mention-user>:
<span color="red">blocked</span> items first, <span underline="true">decisions</span> last.

> [!TIP] {color="gray_background"}
> 💡 Keep it short

<details>
<summary>## Decisions</summary>

- [x] Ship **Tuesday** {color="green"}
- [ ] Write the [post](https://e.x/post)

</details>

[Competitor page](https://e.x/c) {type="bookmark"}

| Who | What |
|---|---|
| Ada | <span color="blue">review</span> |
)";
  const json::array first = ParseMarkdownToBlocks(kPage);
  const std::string markdown = Render(first);
  const json::array second = ParseMarkdownToBlocks(markdown);
  EXPECT_EQ(shape::Blocks(second), shape::Blocks(first)) << markdown;
  // Each block as the edit file shows it reads back as that block.
  for (const json::value& block : first) {
    // Parsed blocks are in the form that gets written, so AsFetched is applied before EditMarkdown
    // here and again to the block read back. Both texts are then made along the same path and can
    // be compared directly.
    const json::object fetched = AsFetched(block.as_object());
    const std::string shown = EditMarkdown(fetched);
    const json::array back = ParseEditMarkdown(shown);
    // This has to be an ASSERT because back[0] is read next, and an empty result must stop the
    // test first. Exactly one block is expected even for the toggle heading, whose to-dos must
    // stay inside it and not come back as blocks beside it.
    ASSERT_EQ(back.size(), 1u) << shown;
    // Compares the edit text itself and not the shape, so any change in spelling between the two
    // passes fails too.
    EXPECT_EQ(EditMarkdown(AsFetched(back[0].as_object())), shown);
  }
}

}  // namespace
}  // namespace quillet::content
