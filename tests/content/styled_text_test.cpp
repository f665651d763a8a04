#include "content/styled_text.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

namespace quillet::content {
namespace {

namespace json = boost::json;

// Rich text → what a terminal (colour) and a pipe get: our styles only around text already
// made safe, links as OSC 8 or "text [address]".
TEST(StyledText, ColourOnAndOff) {
  struct Case {
    const char* rich;
    std::string on;
    std::string off;
    std::size_t width_on;  // the columns the visible text takes
    std::size_t width_off;
  } cases[] = {
      {R"([{"plain_text":"plain "},{"plain_text":"text"}])", "plain text", "plain text", 10, 10},
      {R"([{"plain_text":"b","annotations":{"bold":true,"italic":true}}])", "\x1b[1;3mb\x1b[0m",
       "b", 1, 1},
      {R"([{"plain_text":"c","annotations":{"code":true,"strikethrough":true,"underline":true}}])",
       "\x1b[4;7;9mc\x1b[0m", "c", 1, 1},
      {R"([{"plain_text":"r","annotations":{"color":"red"}},{"plain_text":"g","annotations":{"color":"green_background"}},{"plain_text":"d","annotations":{"color":"default"}},{"plain_text":"o","annotations":{"color":"orange"}}])",
       "\x1b[31mr\x1b[0m\x1b[42mg\x1b[0md\x1b[38;5;208mo\x1b[0m", "rgdo", 4, 4},
      {R"([{"plain_text":"docs","href":"https://d.x/a"}])",
       "\x1b]8;;https://d.x/a\x1b\\docs\x1b]8;;\x1b\\", "docs [https://d.x/a]", 4, 20},
      {R"([{"plain_text":"link","text":{"content":"link","link":{"url":"https://l.x"}}}])",
       "\x1b]8;;https://l.x\x1b\\link\x1b]8;;\x1b\\", "link [https://l.x]", 4, 18},
      {R"([{"plain_text":"https://e.x","href":"https://e.x"}])",
       "\x1b]8;;https://e.x\x1b\\https://e.x\x1b]8;;\x1b\\", "https://e.x", 11, 11},
      {R"([{"plain_text":"old","href":"/1178006e41a04ffe85f2bdd74354a187"}])",
       "\x1b]8;;https://www.notion.so/1178006e41a04ffe85f2bdd74354a187\x1b\\old\x1b]8;;\x1b\\",
       "old [https://www.notion.so/1178006e41a04ffe85f2bdd74354a187]", 3, 60},
      // A title carrying an escape is shown escaped, inside our own bold.
      {R"([{"plain_text":"T\u001b]0;pwned\u0007","annotations":{"bold":true}}])",
       "\x1b[1mT\\x1b]0;pwned\\x07\x1b[0m", "T\\x1b]0;pwned\\x07", 17, 17},
      // An address cannot end the link early or carry a control.
      {R"([{"plain_text":"x","href":"https://e.x/\u001b\\ é"}])",
       "\x1b]8;;https://e.x/%1B\\%20%C3%A9\x1b\\x\x1b]8;;\x1b\\", "x [https://e.x/\\x1b\\ é]", 1,
       23},
      {R"([{"plain_text":"漢字"},{"plain_text":""},7,{"plain_text":3}])", "漢字", "漢字", 4, 4},
      {R"("not an array")", "", "", 0, 0},
  };
  for (const Case& c : cases) {
    const json::value rich = json::parse(c.rich);
    std::string on;
    std::string off;
    EXPECT_EQ(AppendStyledText(on, &rich, TextStyle{.color = true}), c.width_on) << c.rich;
    EXPECT_EQ(AppendStyledText(off, &rich, TextStyle{.color = false}), c.width_off) << c.rich;
    EXPECT_EQ(on, c.on) << c.rich;
    EXPECT_EQ(off, c.off) << c.rich;
  }
}

// A block's colour comes back after each styled run; a cell keeps to one line.
TEST(StyledText, BaseRestoredAndOneLine) {
  const json::value rich = json::parse(
      R"([{"plain_text":"a "},{"plain_text":"b","annotations":{"bold":true}},{"plain_text":" c\nd"}])");
  std::string out;
  AppendStyledText(out, &rich, TextStyle{.color = true}, "\x1b[34m");
  EXPECT_EQ(out, "a \x1b[1mb\x1b[0m\x1b[34m c\nd");
  out.clear();
  EXPECT_EQ(AppendStyledText(out, &rich, TextStyle{.color = false, .one_line = true}), 7u);
  EXPECT_EQ(out, "a b c⏎d");
}

}  // namespace
}  // namespace quillet::content
