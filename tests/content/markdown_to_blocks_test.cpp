#include "content/markdown_to_blocks.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <string>

#include "content/write_blocks.h"

namespace quillet::content {
namespace {

namespace json = boost::json;

// "type:content" per block, with "[x]"/"[ ]" for to-dos and "(lang)" for code: a compact
// picture of what a Markdown text turned into.
std::string Describe(const json::array& blocks) {
  std::string out;
  for (const json::value& v : blocks) {
    const json::object& b = v.as_object();
    const std::string type(b.at("type").as_string());
    EXPECT_EQ(b.at("object").as_string(), "block");
    out += type;
    const json::object& member = b.at(type).as_object();
    if (type == "to_do") out += member.at("checked").as_bool() ? "[x]" : "[ ]";
    if (type == "code") out += "(" + std::string(member.at("language").as_string()) + ")";
    if (type != "divider") {
      out += ":";
      for (const json::value& item : member.at("rich_text").as_array()) {
        const json::object& text = item.as_object().at("text").as_object();
        EXPECT_EQ(item.as_object().size(), 1u);
        EXPECT_EQ(text.size(), 1u);
        out += std::string(text.at("content").as_string());
      }
    } else {
      EXPECT_TRUE(member.empty());
    }
    out += "|";
  }
  return out;
}

TEST(ParseMarkdownToBlocks, LineRules) {
  struct Case {
    const char* markdown;
    const char* blocks;
  } cases[] = {
      {"# Title\n\nplain line", "heading_1:Title|paragraph:plain line|"},
      {"## Two\n### Three", "heading_2:Two|heading_3:Three|"},
      {"#### four\n#word", "paragraph:#### four|paragraph:#word|"},
      {"- [ ] open\n- [x] done\n- [X] also", "to_do[ ]:open|to_do[x]:done|to_do[x]:also|"},
      {"- [x]", "bulleted_list_item:[x]|"},
      {"- [x]no space", "bulleted_list_item:[x]no space|"},
      {"- dash\n* star", "bulleted_list_item:dash|bulleted_list_item:star|"},
      {"12. twelve", "numbered_list_item:twelve|"},
      {"2024", "paragraph:2024|"},
      {"1.5 litres", "paragraph:1.5 litres|"},
      {"1.", "paragraph:1.|"},
      {"1. ", "numbered_list_item:|"},
      {"123. x", "numbered_list_item:x|"},
      {"1234. x", "paragraph:1234. x|"},
      {"> quoted", "quote:quoted|"},
      {"---\n***\n___", "divider|divider|divider|"},
      {"***bold***", "paragraph:***bold***|"},
      {"  - indented", "paragraph:- indented|"},
      {"   \n\t\n", ""},
      {"", ""},
      {"one\ntwo", "paragraph:one|paragraph:two|"},
      {"  spaced out  ", "paragraph:spaced out|"},
      {"\xff\xfe bytes", "paragraph:\xff\xfe bytes|"},  // not UTF-8: kept, never a crash
      // Windows line endings: the carriage return defeats the exact divider match, and
      // trimming takes it out of every text.
      {"---\r\n# Head\r\n", "paragraph:---|heading_1:Head|"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(parseMarkdownToBlocks(c.markdown)), c.blocks) << c.markdown;
  }
}

TEST(ParseMarkdownToBlocks, CodeFences) {
  struct Case {
    const char* markdown;
    const char* blocks;
  } cases[] = {
      {"```bash\necho 1\n  echo 2  \n```\nafter",
       "code(bash):echo 1\n  echo 2  |paragraph:after|"},
      {"```\nx\n```", "code(plain text):x|"},
      {"```  go  \n```", "code(go):|"},
      {"```\n\n# not a heading\n", "code(plain text):\n# not a heading\n|"},
      {"```py\nx\n```trailing ignored\ny", "code(py):x|paragraph:y|"},
      {"```\r\na\r\n```\r\n", "code(plain text):a\r|"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(parseMarkdownToBlocks(c.markdown)), c.blocks) << c.markdown;
  }
}

TEST(ParseMarkdownToBlocks, LongLineBecomesSeveralRichTextItems) {
  const std::string line(4500, 'a');
  json::array blocks = parseMarkdownToBlocks(line);
  ASSERT_EQ(blocks.size(), 1u);
  const json::array& rich = blocks[0].at("paragraph").at("rich_text").as_array();
  ASSERT_EQ(rich.size(), 3u);
  EXPECT_EQ(rich[0].at("text").at("content").as_string().size(), 2000u);
  EXPECT_EQ(rich[2].at("text").at("content").as_string().size(), 500u);
}

TEST(MapBlockType, ShortNamesAndPassThrough) {
  struct Case {
    const char* given;
    const char* service;
  } cases[] = {
      {"p", "paragraph"},          {"paragraph", "paragraph"}, {"h1", "heading_1"},
      {"heading1", "heading_1"},   {"h2", "heading_2"},        {"heading2", "heading_2"},
      {"h3", "heading_3"},         {"heading3", "heading_3"},  {"todo", "to_do"},
      {"bullet", "bulleted_list_item"}, {"numbered", "numbered_list_item"},
      {"quote", "quote"},          {"code", "code"},           {"callout", "callout"},
      {"divider", "divider"},      {"toggle", "toggle"},       {"H1", "H1"},
      {"h4", "h4"},                {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(mapBlockType(c.given), c.service) << c.given;
}

TEST(WriteBlocks, TextBlocksTrimButCommandLineBlocksDoNot) {
  EXPECT_EQ(json::serialize(makeTextBlock("quote", "  hi  ")),
            R"({"object":"block","type":"quote","quote":{"rich_text":[{"text":{"content":"hi"}}]}})");
  EXPECT_EQ(json::serialize(makeCommandLineBlock("paragraph", "  hi  ", "go")),
            R"({"object":"block","type":"paragraph","paragraph":{"rich_text":[{"text":{"content":"  hi  "}}]}})");
  EXPECT_EQ(makeCommandLineBlock("code", "x", "").at("code").at("language"), "plain text");
  EXPECT_EQ(makeCommandLineBlock("code", "x", "go").at("code").at("language"), "go");
}

}  // namespace
}  // namespace quillet::content
