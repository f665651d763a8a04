/*
 * Compares rendered Markdown with exact strings, so indents, escapes and the blank lines between
 * blocks all count. Single blocks go through RenderBlockMarkdown and its buffer form, rich text
 * arrays go straight to AppendRichTextMarkdown, and a small tree goes to RenderMarkdown. Nested
 * blocks sit in a "_children" array on the block object itself, beside its type. The tables hold
 * JSON written inside C++ literals, so a line break in a block's text is spelled with a doubled
 * backslash and becomes a real one only after parsing.
 */
#include "content/render_markdown.h"

#include <gtest/gtest.h>

#include <set>

#include "content/block_samples.h"
#include "support/fake_notion.h"

namespace quillet::content {
namespace {

namespace json = boost::json;
using samples::Raw;
using samples::Text;

// One block at indent 1; the edit-file form is the same without children.
TEST(RenderMarkdown, EveryBlockType) {
  // Indent 1 puts two spaces before each line that has text, while an empty paragraph stays a bare
  // line break. List items end with one line break so that neighbours form one list; other blocks
  // with text end with a blank line. A fence must be longer than any backtick run inside it, so
  // code holding three backticks gets four. A table without a column header still gets an empty
  // header row, because a pipe table cannot start without one. A bookmark, image or video with no
  // usable member or URL gives nothing, but an embed without a URL keeps its empty link.
  struct Case {
    json::object block;
    const char* markdown;
  } cases[] = {
      {Text("paragraph", {"Hello ", "world"}), "  Hello world\n\n"},
      {Text("paragraph", {}), "\n"},
      {Text("paragraph", {"first\\nsecond"}), "  first\\\n  second\n\n"},
      {Text("heading_1", {"H"}), "  # H\n\n"},
      {Text("heading_2", {"H"}), "  ## H\n\n"},
      {Text("heading_3", {"H"}), "  ### H\n\n"},
      {Text("bulleted_list_item", {"b"}), "  - b\n"},
      {Text("numbered_list_item", {"n"}), "  1. n\n"},
      {Text("to_do", {"t"}, R"("checked":true)"), "  - [x] t\n"},
      {Text("to_do", {"t"}, R"("checked":false)"), "  - [ ] t\n"},
      {Text("toggle", {"t"}), "  <details>\n  <summary>t</summary>\n\n  </details>\n\n"},
      {Text("quote", {"q"}), "  > q\n\n"},
      {Text("quote", {"two\\nlines"}), "  > two\\\n  > lines\n\n"},
      {Text("callout", {"c"}, R"("icon":{"type":"emoji","emoji":"🚀"})"),
       "  > [!NOTE]\n  > 🚀 c\n\n"},
      {Text("callout", {"c"}, R"("icon":{"type":"emoji","emoji":"⚠️"})"),
       "  > [!WARNING]\n  > c\n\n"},
      {Text("callout", {"c"}, R"("icon":{"type":"file","file":{"url":"u"}})"),
       "  > [!NOTE] {icon=\"u\" icon-source=\"file\"}\n  > c\n\n"},
      {Text("code", {"a\\nb"}, R"("language":"go")"), "  ```go\n  a\n  b\n  ```\n\n"},
      {Text("code", {"x"}, R"("language":"plain text")"), "  ```\n  x\n  ```\n\n"},
      {Text("code", {"```"}, R"("language":"markdown")"), "  ````markdown\n  ```\n  ````\n\n"},
      {Raw(R"({"type":"divider","divider":{}})"), "  ---\n\n"},
      {Raw(R"({"type":"bookmark","bookmark":{"url":"https://e.x","caption":)" +
           samples::Rich({"Cap", "tion"}) + "}}"),
       "  [Caption](https://e.x) {type=\"bookmark\"}\n\n"},
      {Raw(R"({"type":"bookmark","bookmark":{"url":"https://e.x","caption":[]}})"),
       "  [https://e.x](https://e.x) {type=\"bookmark\"}\n\n"},
      {Raw(R"({"type":"bookmark","bookmark":null})"), ""},
      {Raw(R"({"type":"image","image":{"type":"file","file":{"url":"f"}}})"), "  ![](f)\n\n"},
      {Raw(R"({"type":"image","image":{"type":"external","external":{"url":"e"},"caption":)" +
           samples::Rich({"A [b]"}) + "}}"),
       "  ![A \\[b\\]](e)\n\n"},
      {Raw(R"({"type":"image","image":{"file":{},"external":{"url":"e"}}})"), ""},
      {Raw(R"({"type":"video","video":{"external":{"url":"v"}}})"),
       "  [video](v) {type=\"video\"}\n\n"},
      {Raw(R"({"type":"video","video":{}})"), ""},
      {Raw(R"({"type":"file","file":{"name":"a.csv","file":{"url":"f"}}})"),
       "  [a.csv](f) {type=\"file\"}\n\n"},
      {Raw(R"({"type":"pdf","pdf":{"external":{"url":"p"}}})"), "  [pdf](p) {type=\"pdf\"}\n\n"},
      {Raw(R"({"type":"audio","audio":{"external":{"url":"a"}}})"),
       "  [audio](a) {type=\"audio\"}\n\n"},
      {Raw(R"({"type":"embed","embed":{"url":"m"}})"), "  [embed](m) {type=\"embed\"}\n\n"},
      {Raw(R"({"type":"embed","embed":{}})"), "  [embed]() {type=\"embed\"}\n\n"},
      {Raw(R"({"type":"link_preview","link_preview":{"url":"https://g.h/1"}})"),
       "  [https://g.h/1](https://g.h/1)\n\n"},
      {Raw(R"({"type":"equation","equation":{"expression":"x^2"}})"), "  $$\n  x^2\n  $$\n\n"},
      {Raw(R"({"type":"table_of_contents","table_of_contents":{"color":"default"}})"),
       "  [TOC]\n\n"},
      {Raw(R"({"type":"column_list","column_list":{}})"), ""},
      {Raw(R"({"type":"synced_block","synced_block":{"synced_from":null}})"), ""},
      {Raw(R"({"id":"ab-cd","type":"child_page","child_page":{"title":"Sub"}})"),
       "  [Sub](https://www.notion.so/abcd)\n\n"},
      {Raw(R"({"id":"ef","type":"child_database","child_database":{"title":"Log"}})"),
       "  [Log](https://www.notion.so/ef)\n\n"},
      {Raw(R"({"type":"link_to_page","link_to_page":{"type":"page_id","page_id":"1-2"}})"),
       "  [link to page](https://www.notion.so/12)\n\n"},
      {Raw(R"({"type":"table","table":{"table_width":2,"has_column_header":false,"children":[)"
           R"({"type":"table_row","table_row":{"cells":[[{"text":{"content":"a|b"}}],[]]}}]}})"),
       "  |  |  |\n  | --- | --- |\n  | a\\|b |  |\n\n"},
      {Text("template", {"tmpl"}), "  tmpl\n\n"},
      {Raw(R"({"type":"breadcrumb","breadcrumb":{}})"), ""},
      {Raw(R"({"type":"unsupported","unsupported":{}})"), ""},
  };
  for (const Case& c : cases) {
    std::string standard;
    RenderBlockMarkdown(standard, c.block, 1);
    EXPECT_EQ(standard, c.markdown) << json::serialize(c.block);
    // Starting from a non-empty string shows that the buffer form appends and leaves earlier text
    // alone. The two forms can share one expectation because no case here carries "_children".
    std::string buffer = "kept:";
    RenderBlockMarkdownToBuffer(buffer, c.block, 1);
    EXPECT_EQ(buffer, std::string("kept:") + c.markdown) << json::serialize(c.block);
  }
}

// Every block of the fixture shows something, except the ones that hold only children and
// the ones with nothing to show.
TEST(RenderMarkdown, EveryFixtureBlockShowsItself) {
  // The check below is an equality, so it works both ways: a fixture type that renders to nothing
  // fails unless it is listed here, and a listed type fails once it renders something. A table_row
  // is listed because its cells are drawn by the table that holds it.
  const std::set<std::string> kNothingOfTheirOwn = {"column_list", "column",      "synced_block",
                                                    "breadcrumb",  "unsupported", "table_row"};
  // Kept in a named value because the loop walks an array inside it; iterating over a temporary
  // would leave the references dangling.
  const json::value fixture = testing::FixtureJson("blocks.json");
  for (const json::value& v : fixture.at("results").as_array()) {
    const std::string type(v.at("type").as_string());
    std::string out;
    RenderBlockMarkdown(out, v.as_object(), 0);
    EXPECT_EQ(out.empty(), kNothingOfTheirOwn.contains(type)) << type << ": " << out;
  }
}

// Inline Markdown from rich text: each annotation, links, mentions, equations, and escapes
// only where a character would be read as markup.
TEST(RenderMarkdown, RichText) {
  // Both arguments are pasted into the JSON as they are. The text must therefore already be
  // JSON-escaped, and extra must start with its own comma: four backslashes in the C++ source are
  // two in the JSON and one in the text.
  auto item = [](const char* text, const char* extra) {
    return std::string(R"({"type":"text","plain_text":")") + text + "\"" + extra + "}";
  };
  // Markers cannot close after a space, so the trailing space of "both " moves outside them. Code
  // holding a backtick gets a double-backtick fence, a link whose text equals its URL becomes an
  // autolink, and a href starting with a slash gets the site's address in front. Escapes depend on
  // context: "price $5" stays as it is, but two dollar signs could enclose an equation and are
  // both escaped. A backslash before a letter is literal and stays single, while one before an
  // escaped star is doubled.
  struct Case {
    std::string rich;
    const char* markdown;
  } cases[] = {
      {"[" + item("plain, no markup: 3 - 2 = 1 & done", "") + "]",
       "plain, no markup: 3 - 2 = 1 & done"},
      {"[" + item("bold", R"(,"annotations":{"bold":true})") + "," + item(" then ", "") + "," +
           item("italic", R"(,"annotations":{"italic":true})") + "]",
       "**bold** then *italic*"},
      {"[" + item("both ", R"(,"annotations":{"bold":true,"italic":true,"strikethrough":true})") +
           "," + item("x", "") + "]",
       "***~~both~~*** x"},
      {"[" + item("a`b", R"(,"annotations":{"code":true})") + "]", "``a`b``"},
      {"[" + item("docs", R"x(,"href":"https://d.x/a_(b)")x") + "]",
       "[docs](https://d.x/a_\\(b\\))"},
      {"[" + item("https://e.x/a", R"(,"href":"https://e.x/a")") + "]", "<https://e.x/a>"},
      {"[" + item("the archive", R"(,"href":"/1178006e41a04ffe85f2bdd74354a187")") + "]",
       "[the archive](https://www.notion.so/1178006e41a04ffe85f2bdd74354a187)"},
      {R"([{"type":"mention","plain_text":"@Ada","mention":{"type":"user","user":{"id":"u"}},"href":null}])",
       R"(<mention-user url="user://u">@Ada</mention-user>)"},
      {R"([{"type":"mention","plain_text":"Plan","mention":{"type":"page","page":{"id":"a-b"}},"href":null}])",
       R"(<mention-page url="https://www.notion.so/ab">Plan</mention-page>)"},
      {R"([{"type":"mention","plain_text":"March 29, 2024","mention":{"type":"date","date":{"start":"2024-03-29"}}}])",
       R"(<mention-date start="2024-03-29">March 29, 2024</mention-date>)"},
      {R"([{"type":"equation","plain_text":"x","equation":{"expression":"x^2"}}])", "$x^2$"},
      {"[" + item("*star* _under_ snake_case 2 * 3 `tick` [x] <b> &amp; $5 and $6 \\\\*", "") + "]",
       "\\*star\\* \\_under\\_ snake_case 2 * 3 \\`tick\\` \\[x] \\<b> \\&amp; \\$5 and \\$6 \\\\\\*"},
      {"[" + item("price $5", "") + "]", "price $5"},
      {"[" + item("C:\\\\Users\\\\me", "") + "]", "C:\\Users\\me"},
  };
  for (const Case& c : cases) {
    const json::value rich = json::parse(c.rich);
    std::string out;
    AppendRichTextMarkdown(out, &rich);
    EXPECT_EQ(out, c.markdown) << c.rich;
  }
}

// Text that starts like a block keeps its meaning as text.
TEST(RenderMarkdown, LineStartsThatWouldBeBlocks) {
  // The backslash goes before the character that makes the marker. In "1. not numbered" that is
  // the dot, since a backslash before a digit would itself show as text. "===" is escaped because
  // under a line of text it would turn that line into a heading. "#hashtag" lacks the space a
  // heading needs, and "2024 was good" has no dot after its digits, so both stay unchanged.
  struct Case {
    const char* text;
    const char* markdown;
  } cases[] = {
      {"# not a heading", "\\# not a heading\n\n"},
      {"- not a list", "\\- not a list\n\n"},
      {"1. not numbered", "1\\. not numbered\n\n"},
      {"> not a quote", "\\> not a quote\n\n"},
      {"===", "\\===\n\n"},
      {"+ plus", "\\+ plus\n\n"},
      {"#hashtag", "#hashtag\n\n"},
      {"2024 was good", "2024 was good\n\n"},
  };
  for (const Case& c : cases) {
    std::string out;
    RenderBlockMarkdown(out, Text("paragraph", {c.text}), 0);
    EXPECT_EQ(out, c.markdown) << c.text;
  }
}

// Children nest where Markdown can say so: under list items, inside quotes, callouts and
// toggles; containers show their content where they stand.
TEST(RenderMarkdown, ChildrenAndSiblings) {
  // Built from the innermost block outwards, because each array takes a copy: a change made to a
  // child after it was put in its parent would not show.
  json::object grand = Text("bulleted_list_item", {"grand"});
  json::object child = Text("numbered_list_item", {"child"});
  child["_children"] = json::array{grand, Text("paragraph", {"para under child"})};
  json::object item = Text("bulleted_list_item", {"item"});
  item["_children"] = json::array{child};
  json::object quote = Text("quote", {"quote"});
  quote["_children"] = json::array{Text("paragraph", {"inside"})};
  json::object column = Raw(R"({"type":"column","column":{}})");
  column["_children"] = json::array{Text("paragraph", {"left"})};
  json::object list = Raw(R"({"type":"column_list","column_list":{}})");
  // The 3 is not a block and must be skipped without output. Neither column_list nor column prints
  // anything itself, so "left" appears at the outer level with no indent.
  list["_children"] = json::array{column, 3};
  json::object para = Text("paragraph", {"parent"});
  para["_children"] = json::array{Text("paragraph", {"indented"})};

  std::string out;
  RenderMarkdown(out, json::array{item, Text("paragraph", {"after the list"}), quote, list, para});
  // "para under child" is indented by five: two for the content of "- " and three for the content
  // of "1. ". The blank line before it keeps it from continuing "grand", and the one after it
  // keeps "after the list" out of the list. Inside the quote the blank lines carry the marker too,
  // and only the bare one ends the quote.
  EXPECT_EQ(out,
            "- item\n"
            "  1. child\n"
            "     - grand\n"
            "\n"
            "     para under child\n"
            "\n"
            "after the list\n\n"
            "> quote\n"
            ">\n"
            "> inside\n"
            ">\n"
            "\n"
            "left\n\n"
            "parent\n\n"
            "  indented\n\n");

  // The buffer form writes the block's own line only, so the nested items of the same block are
  // absent here.
  std::string buffer;
  RenderBlockMarkdownToBuffer(buffer, item, 0);
  EXPECT_EQ(buffer, "- item\n");
}

}  // namespace
}  // namespace quillet::content
