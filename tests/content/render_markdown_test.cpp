#include "content/render_markdown.h"

#include <gtest/gtest.h>

#include "content/block_samples.h"

namespace quillet::content {
namespace {

namespace json = boost::json;
using samples::Raw;
using samples::Text;

TEST(RenderMarkdown, BothRenderersForEveryType) {
  struct Case {
    json::object block;
    const char* standard;  // renderBlockMarkdown at indent 1
    const char* buffer;    // renderBlockMarkdownToBuffer at indent 1
  } cases[] = {
      {Text("paragraph", {"Hello ", "world"}), "  Hello world\n\n", "  Hello world\n\n"},
      {Text("paragraph", {}), "\n", "\n"},
      {Text("heading_1", {"H"}), "  # H\n\n", "  # H\n\n"},
      {Text("heading_2", {"H"}), "  ## H\n\n", "  ## H\n\n"},
      {Text("heading_3", {"H"}), "  ### H\n\n", "  ### H\n\n"},
      {Text("bulleted_list_item", {"b"}), "  - b\n", "  - b\n"},
      {Text("numbered_list_item", {"n"}), "  1. n\n", "  1. n\n"},
      {Text("to_do", {"t"}, R"("checked":true)"), "  - [x] t\n", "  - [x] t\n"},
      {Text("to_do", {"t"}, R"("checked":false)"), "  - [ ] t\n", "  - [ ] t\n"},
      {Text("toggle", {"t"}), "  - t\n", "  - t\n"},
      {Text("quote", {"q"}), "  > q\n\n", "  > q\n\n"},
      {Text("callout", {"c"}, R"("icon":{"type":"emoji","emoji":"🚀"})"), "  > 🚀 c\n\n",
       "  > 🚀 c\n\n"},
      {Text("callout", {"c"}, R"("icon":{"type":"file","file":{"url":"u"}})"), "  > 💡 c\n\n",
       "  > 💡 c\n\n"},
      {Text("callout", {"c"}), "  > 💡 c\n\n", "  > 💡 c\n\n"},
      {Text("code", {"a\\nb"}, R"("language":"go")"), "  ```go\na\nb\n  ```\n\n",
       "  ```go\na\nb\n  ```\n\n"},
      {Text("code", {"x"}, R"("language":"plain text")"), "  ```\nx\n  ```\n\n",
       "  ```\nx\n  ```\n\n"},
      {Raw(R"({"type":"divider","divider":{}})"), "  ---\n\n", "  ---\n\n"},
      {Raw(R"({"type":"bookmark","bookmark":{"url":"https://e.x","caption":)" +
           samples::Rich({"Cap", "tion"}) + "}}"),
       "  [Cap](https://e.x)\n\n", "  [https://e.x](https://e.x)\n\n"},
      {Raw(R"({"type":"bookmark","bookmark":{"url":"https://e.x","caption":[]}})"),
       "  [https://e.x](https://e.x)\n\n", "  [https://e.x](https://e.x)\n\n"},
      {Raw(R"({"type":"bookmark","bookmark":null})"), "", ""},
      {Raw(R"({"type":"image","image":{"type":"file","file":{"url":"f"}}})"),
       "  ![image](f)\n\n", "  ![image](f)\n\n"},
      {Raw(R"({"type":"image","image":{"type":"external","external":{"url":"e"}}})"),
       "  ![image](e)\n\n", "  ![image](e)\n\n"},
      {Raw(R"({"type":"image","image":{"file":{},"external":{"url":"e"}}})"), "", ""},
      {Raw(R"({"type":"video","video":{"external":{"url":"v"}}})"), "  [video](v)\n\n", ""},
      {Raw(R"({"type":"video","video":{}})"), "", ""},
      {Raw(R"({"type":"embed","embed":{"url":"m"}})"), "  [embed](m)\n\n", ""},
      {Raw(R"({"type":"embed","embed":{}})"), "  [embed]()\n\n", ""},
      {Raw(R"({"type":"equation","equation":{"expression":"x^2"}})"), "  $$\n  x^2\n  $$\n\n",
       ""},
      {Raw(R"({"type":"table_of_contents","table_of_contents":{"color":"default"}})"),
       "  [TOC]\n\n", ""},
      {Raw(R"({"type":"column_list","column_list":{}})"), "", ""},
      {Raw(R"({"type":"synced_block","synced_block":{"synced_from":null}})"), "", ""},
      {Raw(R"({"type":"child_page","child_page":{"title":"Sub"}})"), "", ""},
      {Text("template", {"tmpl"}), "  tmpl\n\n", "  tmpl\n\n"},
      {Raw(R"({"type":"unsupported","unsupported":{}})"), "", ""},
  };
  for (const Case& c : cases) {
    std::string standard;
    renderBlockMarkdown(standard, c.block, 1);
    EXPECT_EQ(standard, c.standard) << json::serialize(c.block);
    std::string buffer = "kept:";
    renderBlockMarkdownToBuffer(buffer, c.block, 1);
    EXPECT_EQ(buffer, std::string("kept:") + c.buffer) << json::serialize(c.block);
  }
}

TEST(RenderMarkdown, ChildrenOnlyInTheStandardRenderer) {
  // A column list fetched three levels deep: the containers write nothing, their content
  // follows two levels deeper.
  json::object column = Raw(R"({"type":"column","column":{}})");
  column["_children"] = json::array{Text("paragraph", {"left"})};
  json::object list = Raw(R"({"type":"column_list","column_list":{}})");
  list["_children"] = json::array{column, 3};
  json::object toggle = Text("toggle", {"Toggle"});
  toggle["_children"] = json::array{Text("paragraph", {"child"})};

  std::string out;
  renderBlockMarkdown(out, toggle, 0);
  renderBlockMarkdown(out, list, 0);
  EXPECT_EQ(out, "- Toggle\n  child\n\n    left\n\n");

  std::string buffer;
  renderBlockMarkdownToBuffer(buffer, toggle, 0);
  renderBlockMarkdownToBuffer(buffer, list, 0);
  EXPECT_EQ(buffer, "- Toggle\n");
}

}  // namespace
}  // namespace quillet::content
