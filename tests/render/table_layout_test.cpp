#include "render/table_layout.h"

#include <gtest/gtest.h>

#include "support/lines.h"
#include "util/display_width.h"

namespace quillet::render {
namespace {

using testing::Lines;

TEST(TableLayout, FitsColumnsWidestFirstTitleLast) {
  struct Case {
    std::vector<std::size_t> wanted;
    std::size_t width;
    std::optional<std::size_t> title;
    std::vector<std::size_t> fitted;
  };
  const Case cases[] = {
      {{10, 20}, 60, 0, {10, 20}},               // fits: unchanged
      {{10, 40, 30}, 60, 0, {10, 22, 22}},       // the two widest meet at one width
      {{30, 40, 8}, 40, 0, {22, 6, 6}},          // others down to the minimum, then the title
      {{40, 40}, 30, 1, {6, 20}},
      {{50, 50}, 10, 0, {6, 6}},                 // never below a few columns: overflows
      {{3, 50}, 20, std::nullopt, {3, 13}},      // a narrow column keeps its width
  };
  for (const auto& c : cases) EXPECT_EQ(FitColumns(c.wanted, c.width, c.title), c.fitted);
}

TEST(TableLayout, OnATerminalFitsAlignsWideTextAndKeepsRowsOnOneLine) {
  const std::vector<std::string> headers{"Name", "Notes", "Tag"};
  const std::vector<std::vector<std::string>> rows{
      {"Plan the launch", std::string(80, 'n'), "a"},
      {"日本語のタイトル", "first line\nsecond line", "絵"},
      {"👩‍💻 Code review", "short", "🇩🇪"},
  };
  TableStyle style;
  style.terminal = true;
  style.terminal_width = 60;
  style.title_column = 0;
  const auto lines = Lines(FormatTable(headers, rows, style));
  ASSERT_EQ(lines.size(), 5u);  // header, rule, three rows: the line break stayed inside
  // Every line takes the same columns, and each column starts at the same place in each.
  for (const auto& line : lines) EXPECT_EQ(util::DisplayWidth(line), 60u) << line;
  const std::size_t notes_at = util::DisplayWidth(lines[0].substr(0, lines[0].find("Notes")));
  for (std::size_t r = 2; r < lines.size(); ++r) {
    const std::string& line = lines[r];
    const std::string first_word = r == 2 ? "nnn" : r == 3 ? "first" : "short";
    EXPECT_EQ(util::DisplayWidth(line.substr(0, line.find(first_word))), notes_at) << line;
  }
  EXPECT_EQ(lines[2], "Plan the launch   " + std::string(34, 'n') + "…  a    ");
  EXPECT_EQ(lines[3], "日本語のタイトル  first line⏎second line" + std::string(13, ' ') + "  絵   ");
  EXPECT_EQ(lines[4], "👩‍💻 Code review    short" + std::string(30, ' ') + "  🇩🇪   ");
}

TEST(TableLayout, PlainAndWideLayouts) {
  const std::vector<std::string> headers{"A", "B"};
  const std::vector<std::vector<std::string>> rows{{"x\r\ny", "日本"}, {std::string(70, 'z'), "b"}};
  TableStyle plain;  // a pipe: byte widths and the cap, line breaks still shown as ⏎
  EXPECT_EQ(FormatTable(headers, rows, plain),
            "A" + std::string(59, ' ') + "  B       \n" +
                [] { std::string r; for (int i = 0; i < 60; ++i) r += "─"; return r; }() +
                "  ──────  \n" + "x⏎y" + std::string(57, ' ') + "  日本      \n" +
                std::string(59, 'z') + "…  b       \n");

  TableStyle wide;  // whole cells, padded by display width, even on a narrow terminal
  wide.wide = true;
  wide.terminal = true;
  wide.terminal_width = 20;
  const auto lines = Lines(FormatTable(headers, rows, wide));
  EXPECT_EQ(lines[2], "x⏎y" + std::string(67, ' ') + "  日本  ");
  EXPECT_EQ(lines[3], std::string(70, 'z') + "  b     ");
}

TEST(TableLayout, HeadersAreCutOnlyOnATerminal) {
  TableStyle style;
  style.terminal = true;
  style.terminal_width = 20;
  const auto lines = Lines(FormatTable({"A long header", "Other header"}, {{"a", "b"}}, style));
  EXPECT_EQ(lines[0], "A long …  Other h…  ");
}

}  // namespace
}  // namespace quillet::render
