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
      {{10, 20}, 60, 0, {10, 20}},          // fits: unchanged
      {{10, 40, 30}, 60, 0, {10, 22, 22}},  // the two widest meet at one width
      {{30, 40, 8}, 40, 0, {22, 6, 6}},     // others down to the minimum, then the title
      {{40, 40}, 30, 1, {6, 20}},
      {{50, 50}, 10, 0, {6, 6}},             // never below a few columns: overflows
      {{3, 50}, 20, std::nullopt, {3, 13}},  // a narrow column keeps its width
  };
  for (const auto& c : cases) EXPECT_EQ(FitColumns(c.wanted, c.width, c.title), c.fitted);
}

// Long text gives way first, the title next, short values last; an ID never; what does not
// fit even at the narrowest is left out from the first such column on (the title stays).
TEST(TableLayout, FitTableKeepsIdsAndLeavesOutWhatCannotFit) {
  using R = ColumnRole;
  struct Case {
    std::vector<std::size_t> wanted;
    std::size_t width;
    std::optional<std::size_t> title;
    std::vector<R> roles;
    std::vector<std::size_t> widths;
    std::vector<std::size_t> left_out;
  };
  const Case cases[] = {
      // text (Notes) to the minimum before the date shrinks; the ID stays whole
      {{20, 30, 10, 36}, 80, 0, {R::kText, R::kText, R::kCompact, R::kId}, {20, 6, 10, 36}, {}},
      // then the title, down to a width it can be read at
      {{20, 30, 10, 36}, 76, 0, {R::kText, R::kText, R::kCompact, R::kId}, {16, 6, 10, 36}, {}},
      // the title and the ID are kept before the others
      {{20, 30, 10, 36}, 62, 0, {R::kText, R::kText, R::kCompact, R::kId}, {20, 0, 0, 36}, {1, 2}},
      // an ID that does not fit whole is left out; the others keep what they can
      {{20, 30, 10, 36}, 50, 0, {R::kText, R::kText, R::kCompact, R::kId}, {20, 14, 10, 0}, {3}},
      // rather the title readable than three columns of a few letters
      {{20, 30, 10}, 24, 0, {R::kText, R::kText, R::kCompact}, {20, 0, 0}, {1, 2}},
      // not even the narrowest fit: the ID and what follows are left out
      {{20, 30, 10, 36, 5},
       40,
       0,
       {R::kText, R::kText, R::kCompact, R::kId, R::kCompact},
       {18, 6, 10, 0, 0},
       {3, 4}},
      // the title is kept wherever it stands, at a width it can be read at
      {{10, 10, 40}, 20, 2, {R::kCompact, R::kCompact, R::kText}, {0, 0, 18}, {0, 1}},
      {{10, 10, 40}, 44, 2, {R::kCompact, R::kCompact, R::kText}, {10, 10, 18}, {}},
      {{10, 10, 40}, 40, 2, {R::kCompact, R::kCompact, R::kText}, {10, 0, 26}, {1}},
      // a lone column is never left out
      {{36}, 20, std::nullopt, {R::kId}, {36}, {}},
  };
  for (const auto& c : cases) {
    const ColumnFit fit = FitTable(c.wanted, c.width, c.title, c.roles);
    EXPECT_EQ(fit.widths, c.widths) << c.width;
    EXPECT_EQ(fit.left_out, c.left_out) << c.width;
  }
}

TEST(TableLayout, LeftOutColumnsAreNotPrintedAndIdsAreNotCutInAPipe) {
  const std::vector<std::string> headers{"Name", "Notes", "ID", "Tag"};
  const std::string id(70, 'a');  // longer than the cap of other columns
  const std::vector<std::vector<std::string>> rows{{"Plan", "long notes here", id, "x"}};
  TableStyle terminal;
  terminal.terminal = true;
  terminal.terminal_width = 40;
  terminal.title_column = 0;
  terminal.roles = {ColumnRole::kText, ColumnRole::kText, ColumnRole::kId, ColumnRole::kText};
  std::string out;
  const auto left_out = FormatTableTo(headers, std::vector<std::vector<std::string>>(rows),
                                      terminal, [&](std::string_view t) { out += t; });
  EXPECT_EQ(left_out, (std::vector<std::size_t>{2}));
  const auto lines = Lines(out);
  EXPECT_EQ(lines[0], "Name  Notes            Tag  ");
  EXPECT_EQ(lines[2], "Plan  long notes here  x    ");

  TableStyle pipe;
  pipe.roles = terminal.roles;
  EXPECT_NE(FormatTable(headers, rows, pipe).find("long notes here  " + id + "  x"),
            std::string::npos);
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
  EXPECT_EQ(lines[3],
            "日本語のタイトル  first line⏎second line" + std::string(13, ' ') + "  絵   ");
  EXPECT_EQ(lines[4], "👩‍💻 Code review    short" + std::string(30, ' ') + "  🇩🇪   ");
}

TEST(TableLayout, PlainAndWideLayouts) {
  const std::vector<std::string> headers{"A", "B"};
  const std::vector<std::vector<std::string>> rows{{"x\r\ny", "日本"}, {std::string(70, 'z'), "b"}};
  TableStyle plain;  // a pipe: byte widths and the cap, line breaks still shown as ⏎
  EXPECT_EQ(
      FormatTable(headers, rows, plain), "A" + std::string(59, ' ') + "  B       \n" +
                                             [] {
                                               std::string r;
                                               for (int i = 0; i < 60; ++i) r += "─";
                                               return r;
                                             }() +
                                             "  ──────  \n" + "x⏎y" + std::string(57, ' ') +
                                             "  日本      \n" + std::string(59, 'z') +
                                             "…  b       \n");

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
