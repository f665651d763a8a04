#include "export/json_skip.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quillet::exporting {
namespace {

constexpr auto npos = std::string_view::npos;

TEST(SkipNested, FindsTheClosingBracket) {
  struct Case {
    std::string text;  // starts just past an opening bracket
    std::size_t end;
  };
  const Case cases[] = {
      {"]", 1},
      {"1, 2] tail", 5},
      {R"("a": {"b": [1, {"c": "}]"}]}} , "x")", 29},
      {R"("quote \" and ] inside", "back\\" ] )", 35},
      {R"("\\\"]" ]})", 9},
      {"[[[]]]]", 7},
      {"[[[]]]", npos},
      {R"("unterminated ])", npos},
      {"", npos},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SkipNested(c.text, 0), c.end) << c.text;
    EXPECT_EQ(SkipNestedBytewise(c.text, 0), c.end) << c.text;
  }
}

// Random nestings with strings full of quotes, escapes and brackets, long enough to cross
// many 64-byte blocks at every offset: the fast form must agree with the bytewise one.
TEST(SkipNested, AgreesWithTheBytewiseReference) {
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    int depth = 1;
    const int tokens = 1 + pick(120);
    for (int t = 0; t < tokens && depth > 0; ++t) {
      switch (pick(5)) {
        case 0:
          text += pick(2) ? '{' : '[';
          ++depth;
          break;
        case 1:
          text += pick(2) ? '}' : ']';
          --depth;
          break;
        case 2: {
          text += '"';
          const int len = pick(40);
          for (int k = 0; k < len; ++k) {
            static const char* kPieces[] = {"a", "\\\"", "\\\\", "]", "}", "{", " ", "\\u00e9"};
            text += kPieces[pick(8)];
          }
          text += '"';
          break;
        }
        default: text.append(static_cast<std::size_t>(pick(70)), ' '); text += ",1";
      }
    }
    if (pick(4) == 0 && !text.empty()) text.resize(static_cast<std::size_t>(pick(text.size())));
    ASSERT_EQ(SkipNested(text, 0), SkipNestedBytewise(text, 0)) << text;
  }
}

}  // namespace
}  // namespace quillet::exporting
