/*
 * Checks the plain-text rendering of blocks, where symbols and indentation stand in for layout.
 * RenderBlock draws a single block, RenderBlockRecursive adds its "_children" one level deeper,
 * and RenderBlockList walks siblings and numbers the list items among them. Where a test reuses
 * its output string it clears it first, so each expectation covers one call. Several inputs are
 * malformed on purpose, and they must give a fallback or no output instead of an exception.
 */
#include "content/render_text.h"

#include <gtest/gtest.h>

#include "content/block_samples.h"

namespace quillet::content {
namespace {

namespace json = boost::json;
using samples::Raw;
using samples::Text;

std::string Render(const json::object& block, int indent) {
  std::string out;
  RenderBlock(out, block, indent);
  return out;
}

TEST(RenderBlock, EveryTypeAtDepthZeroAndOne) {
  // Only a boolean true ticks a to-do: "yes" or a missing value leaves it open. A numbered item
  // shows "1." here because RenderBlock sees no siblings to count. A missing or non-string type,
  // or a bookmark whose member is not an object, gives nothing. In a rich_text array, the items 1
  // and {"plain_text":2} are skipped and "ok" is still shown. An empty paragraph keeps its line,
  // but an empty template does not.
  struct Case {
    json::object block;
    const char* depth0;
    const char* depth1;
  } cases[] = {
      {Text("paragraph", {"Hello ", "world"}), "Hello world\n", "  Hello world\n"},
      {Text("paragraph", {}), "\n", "\n"},
      {Text("heading_1", {"H"}), "# H\n", "  # H\n"},
      {Text("heading_1", {}), "# \n", "  # \n"},
      {Text("heading_2", {"H"}), "## H\n", "  ## H\n"},
      {Text("heading_3", {"H"}), "### H\n", "  ### H\n"},
      {Text("bulleted_list_item", {"b"}), "• b\n", "  • b\n"},
      {Text("numbered_list_item", {"n"}), "1. n\n", "  1. n\n"},
      {Text("to_do", {"t"}, R"("checked":true)"), "☑ t\n", "  ☑ t\n"},
      {Text("to_do", {"t"}, R"("checked":false)"), "☐ t\n", "  ☐ t\n"},
      {Text("to_do", {"t"}, R"("checked":"yes")"), "☐ t\n", "  ☐ t\n"},
      {Text("to_do", {"t"}), "☐ t\n", "  ☐ t\n"},
      {Text("toggle", {"t"}), "▸ t\n", "  ▸ t\n"},
      {Text("quote", {}), "│ \n", "  │ \n"},
      {Text("callout", {"c"}, R"("icon":{"type":"emoji","emoji":"🚀"})"), "🚀 c\n", "  🚀 c\n"},
      {Text("code", {"a\\nb"}, R"("language":"bash")"), "```bash\na\nb\n```\n",
       "  ```bash\n  a\nb\n  ```\n"},
      {Text("code", {"x"}, R"("language":"plain text")"), "```plain text\nx\n```\n",
       "  ```plain text\n  x\n  ```\n"},
      {Text("code", {"x"}), "```\nx\n```\n", "  ```\n  x\n  ```\n"},
      {Raw(R"({"type":"divider","divider":{}})"), "───\n", "  ───\n"},
      {Raw(R"({"type":"bookmark","bookmark":{"url":"https://e.x","caption":[]}})"),
       "🔗 https://e.x\n", "  🔗 https://e.x\n"},
      {Raw(R"({"type":"bookmark","bookmark":{}})"), "🔗 \n", "  🔗 \n"},
      {Raw(R"({"type":"bookmark","bookmark":"x"})"), "", ""},
      {Raw(R"({"type":"image","image":{"type":"external","external":{"url":"u"}}})"),
       "🖼  [image]\n", "  🖼  [image]\n"},
      {Raw(R"({"type":"child_page","child_page":{"title":"Sub"}})"), "📄 Sub\n", "  📄 Sub\n"},
      {Raw(R"({"type":"video","video":{"external":{"url":"u"}}})"), "", ""},
      {Raw(R"({"type":"equation","equation":{"expression":"x"}})"), "x\n", "  x\n"},
      {Raw(R"({"type":"table","table":{"table_width":2}})"), "", ""},
      {Text("template", {"tmpl"}), "tmpl\n", "  tmpl\n"},
      {Text("template", {}), "", ""},
      {Raw(R"({"paragraph":{"rich_text":[]}})"), "", ""},
      {Raw(R"({"type":7})"), "", ""},
      {Raw(R"({"type":"paragraph","paragraph":{"rich_text":[1,{"plain_text":2},{"plain_text":"ok"}]}})"),
       "ok\n", "  ok\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Render(c.block, 0), c.depth0) << json::serialize(c.block);
    EXPECT_EQ(Render(c.block, 1), c.depth1) << json::serialize(c.block);
  }
  // The indent is left out at any tested depth when there is no text, so empty lines carry no
  // trailing spaces.
  EXPECT_EQ(Render(Text("paragraph", {}), 2), "\n");
}

// Columns are as wide as their widest cell on screen (a wide character takes two), short rows
// leave their cells empty, and only a column header gets the rule.
TEST(RenderBlock, TableIsAGridMeasuredInDisplayWidth) {
  // A cell is itself a rich text array, here with one item that holds nothing but the plain_text
  // the grid reads.
  auto cell = [](const char* text) { return json::array{json::object{{"plain_text", text}}}; };
  auto row = [](json::array cells) {
    return json::object{{"type", "table_row"},
                        {"table_row", json::object{{"cells", std::move(cells)}}}};
  };
  json::object table =
      Raw(R"({"type":"table","table":{"table_width":3,"has_column_header":false}})");
  // The first column is 4 wide, since the two characters of the first cell take two each, so "xyz"
  // gets one space of padding and "1" gets three. The second is 9 wide from "two⏎lines", where the
  // line break became a visible sign so that the row stays on one line. The 7 is not a row and is
  // skipped.
  table["_children"] = json::array{row({cell("漢字"), cell("a"), cell("b")}), row({cell("xyz")}),
                                   row({cell("1"), cell("two\nlines"), cell("3")}), 7};
  std::string out;
  RenderBlock(out, table, 1);
  EXPECT_EQ(out,
            "  漢字 │ a         │ b\n"
            "  xyz  │           │\n"
            "  1    │ two⏎lines │ 3\n");
  // With the flag set, the first row becomes the header and the rule follows it. Its segments
  // include the spaces around the separators: 4+1, 9+2 and 1+1.
  table["table"].as_object()["has_column_header"] = true;
  out.clear();
  RenderBlockRecursive(out, table, 0);  // the rows are the grid, not children below it
  EXPECT_EQ(out,
            "漢字 │ a         │ b\n"
            "─────┼───────────┼──\n"
            "xyz  │           │\n"
            "1    │ two⏎lines │ 3\n");
}

TEST(RenderBlockRecursive, ChildrenOneLevelDeeperAndJunkIgnored) {
  json::object toggle = Text("toggle", {"Top"});
  json::object page = Raw(R"({"type":"child_page","child_page":{"title":"Sub"}})");
  // None of this may appear in the output: a child page shows its title and the recursion goes no
  // further.
  page["_children"] = json::array{Text("paragraph", {"inside page"}), 5, "x"};
  json::object inner = Text("bulleted_list_item", {"item"});
  inner["_children"] = json::array{Text("to_do", {"deep"}, R"("checked":true)")};
  toggle["_children"] = json::array{inner, page};
  std::string out;
  RenderBlockRecursive(out, toggle, 0);
  EXPECT_EQ(
      out, "▸ Top\n  • item\n    ☑ deep\n  📄 Sub\n");  // the page's own blocks are not its parent's

  // A "_children" value that is not an array counts as no children, and the block's own line is
  // still drawn.
  json::object odd = Text("quote", {"q"});
  odd["_children"] = "not an array";
  out.clear();
  RenderBlockRecursive(out, odd, 1);
  EXPECT_EQ(out, "  │ q\n");
}

// Each run of numbered items counts from 1, at every level; anything else ends a run.
TEST(RenderBlockList, NumbersConsecutiveNumberedItems) {
  // The nested items sit in the middle of the outer run, to show that they count from 1 on their
  // own and that the outer run still goes on to 3 afterwards.
  json::object second = Text("numbered_list_item", {"two"});
  second["_children"] =
      json::array{Text("numbered_list_item", {"inner a"}), Text("numbered_list_item", {"inner b"})};
  const json::array blocks{Text("numbered_list_item", {"one"}),   second,
                           Text("numbered_list_item", {"three"}), Text("paragraph", {"break"}),
                           Text("numbered_list_item", {"again"}), 7};
  std::string out;
  RenderBlockList(out, blocks, 0, true);
  EXPECT_EQ(out, "1. one\n2. two\n  1. inner a\n  2. inner b\n3. three\nbreak\n1. again\n");
  out.clear();
  // With false as the last argument the nested items are left out, while the numbering of the
  // siblings stays the same.
  RenderBlockList(out, blocks, 1, false);
  EXPECT_EQ(out, "  1. one\n  2. two\n  3. three\n  break\n  1. again\n");
}

}  // namespace
}  // namespace quillet::content
