#include "util/display_width.h"

#include <gtest/gtest.h>

namespace quillet::util {
namespace {

TEST(DisplayWidth, CountsWhatATerminalShows) {
  struct Case {
    const char* text;
    std::size_t width;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {"Größe", 5},
      {"e\xcc\x81", 1},  // e + combining acute
      {"日本語", 6},
      {"한국", 4},
      {"ｆｕｌｌ", 8},  // fullwidth forms
      {"👍", 2},
      {"👍🏽", 2},  // with a skin tone
      {"❤", 1},         // text presentation
      {"❤️", 2},    // U+FE0F asks for the emoji
      {"🗃️ page", 7},
      {"👩‍💻", 2},  // a joined sequence is one picture
      {"🇩🇪", 2},           // a flag: two regional indicators
      {"a\xe2\x80\x8b"
       "b",
       2},  // zero-width space
      {"\xff"
       "a",
       2},  // an invalid byte counts one
  };
  for (const auto& c : cases) EXPECT_EQ(DisplayWidth(c.text), c.width) << c.text;
}

TEST(DisplayWidth, CutsBetweenUnitsAndPads) {
  struct Case {
    const char* text;
    std::size_t columns;
    const char* kept;
  };
  const Case cases[] = {
      {"abcdef", 3, "abc"},
      {"日本語", 3, "日"},  // the second character would take columns 3 and 4
      {"日本語", 4, "日本"},
      {"a👍🏽b", 2, "a"},
      {"a👍🏽b", 3, "a👍🏽"},    // the tone stays with its hand
      {"ae\xcc\x81x", 2, "ae\xcc\x81"},  // the mark stays with its letter
      {"👩‍💻x", 1, ""},
      {"abc", 10, "abc"},
  };
  for (const auto& c : cases) {
    std::string_view text = c.text;
    EXPECT_EQ(text.substr(0, CutAtDisplayWidth(text, c.columns)), c.kept) << c.text << c.columns;
  }
  EXPECT_EQ(PadToDisplayWidth("日本", 6), "日本  ");
  EXPECT_EQ(PadToDisplayWidth("toolong", 3), "toolong");
}

}  // namespace
}  // namespace quillet::util
