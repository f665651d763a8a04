/*
 * Checks the text that the terminal helpers write, byte for byte, with colour off and on, and the
 * title picked from a page or database object. Each printing test builds a Screen, passes its
 * context to the helpers and compares the collected text. Padding and colour codes are part of the
 * expected strings, so a change in spacing fails here.
 */
#include "render/output.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <boost/json.hpp>

namespace quillet::render {
namespace {

namespace json = boost::json;

// The context points at this object's own stream, so a Screen has to stay where it was built; a
// moved one would still write to the old stream. The tests therefore loop over pointers.
struct Screen {
  explicit Screen(bool color) {
    ctx.out = &out;
    ctx.color = color;
  }
  std::string Text() const { return out.str(); }
  std::ostringstream out;
  Context ctx;
};

TEST(Primitives, TitleSubtitleSeparatorWithAndWithoutColour) {
  Screen plain(false), color(true);
  for (Screen* s : {&plain, &color}) {
    Title(s->ctx, "📄", "Roadmap");
    Subtitle(s->ctx, "Last edited 2024-03-05");
    Separator(s->ctx);
  }
  std::string rule;
  for (int i = 0; i < 40; ++i) rule += "━";
  EXPECT_EQ(plain.Text(), "📄 Roadmap\nLast edited 2024-03-05\n" + rule + "\n");
  EXPECT_EQ(color.Text(),
            "\x1b[1m📄 Roadmap\n\x1b[0m"                // reset after the newline
            "\x1b[2mLast edited 2024-03-05\x1b[22m\n"  // reset before it
                + rule + "\n");
}

// "Other profiles:" has 15 characters and gets one space. A key of 16 already passes the width
// with its colon, so the value follows with no gap. The colour covers the padding too.
TEST(Primitives, FieldPadsKeyAndColonToSixteenCharacters) {
  Screen plain(false), color(true);
  Field(plain.ctx, "Other profiles", "a, b");
  Field(plain.ctx, "Sixteen-char-key", "v");
  Field(plain.ctx, "Größe", "1");  // padding counts characters, not bytes
  Field(color.ctx, "ID", "abc");
  EXPECT_EQ(plain.Text(), "Other profiles: a, b\nSixteen-char-key:v\nGröße:          1\n");
  EXPECT_EQ(color.Text(), "\x1b[36mID:             \x1b[0mabc\n");
}

TEST(Table, NoRowsPrintsOnlyNoResults) {
  Screen s(true);
  Table(s.ctx, {"A", "B"}, {});
  EXPECT_EQ(s.Text(), "No results.\n");
}

// A column is as wide as its widest cell, and two spaces follow it even at the end of the line:
// "B" is padded to 2 for "yy" and then gets its gap.
TEST(Table, ColumnsAlignWithTrailingSpaces) {
  Screen plain(false), color(true);
  for (Screen* s : {&plain, &color}) Table(s->ctx, {"A", "B"}, {{"x", "yy"}});
  EXPECT_EQ(plain.Text(), "A  B   \n─  ──  \nx  yy  \n");
  EXPECT_EQ(color.Text(), "\x1b[1;37mA  \x1b[0m\x1b[1;37mB   \x1b[0m\n─  ──  \nx  yy  \n");
}

// The cap limits the rule and the cells but not the header, which prints its 70 characters. A cell
// of 61 is cut to 59 plus the ellipsis. A short row ends after its last cell, and cells beyond the
// headers are dropped.
TEST(Table, CapsWidthAtSixtyAndCutsLongCells) {
  Screen s(false);
  const std::string long_header(70, 'H');
  const std::string cell61(61, 'c');
  Table(s.ctx, {long_header, "B"}, {{cell61, "b"}, {"short"}, {"x", "y", "ignored"}});
  std::string rule;
  for (int i = 0; i < 60; ++i) rule += "─";
  EXPECT_EQ(s.Text(), long_header + "  B  \n" + rule + "  ─  \n" + std::string(59, 'c') +
                          "…  b  \n" + "short" + std::string(55, ' ') + "  \n" + "x" +
                          std::string(59, ' ') + "  y  \n");
}

TEST(Table, CutsMultiByteCellsOnACharacterBoundary) {
  Screen s(false);
  // 30 two-byte characters plus one: 62 bytes, cut at 59 bytes falls inside a character.
  std::string cell;
  for (int i = 0; i < 31; ++i) cell += "é";
  Table(s.ctx, {"N"}, {{cell}});
  std::string want_cell;
  for (int i = 0; i < 29; ++i) want_cell += "é";  // 58 bytes, then the ellipsis
  want_cell += "…";
  const std::string text = s.Text();
  // The search starts before the final newline, which would otherwise be the one found, leaving an
  // empty line.
  const std::string last_line = text.substr(text.rfind('\n', text.size() - 2) + 1);
  // Widths count bytes and padding counts characters: 30 characters filled to 60.
  EXPECT_EQ(last_line, want_cell + std::string(30, ' ') + "  \n");
}

json::object Fixture(const std::string& name) {
  std::ifstream in(std::string(QUILLET_FIXTURE_DIR) + "/" + name);
  std::stringstream buf;
  buf << in.rdbuf();
  return json::parse(buf.str()).as_object();
}

// The title property is found by its type and not its name, as the row with "T" shows. Pieces
// without string text are skipped, and a title that comes out empty gives "(untitled)".
TEST(ExtractTitle, PagesDatabasesAndFallbacks) {
  EXPECT_EQ(ExtractTitle(Fixture("page.json")), "Launch pricing page");
  EXPECT_EQ(ExtractTitle(Fixture("database.json")), "Roadmap items");
  const struct {
    const char* json;
    const char* want;
  } cases[] = {
      {R"({"title": []})", "(untitled)"},
      {R"({})", "(untitled)"},
      {R"({"title": "not an array", "properties": {}})", "(untitled)"},
      {R"({"properties": {"Name": {"type": "title", "title": [{"plain_text": "Hello"},
          {"plain_text": " world"}]}}})",
       "Hello world"},
      {R"({"properties": {"Tags": {"type": "multi_select"}, "T": {"type": "title",
          "title": [{"plain_text": 5}, "x", {"plain_text": "ok"}]}}})",
       "ok"},
      {R"({"properties": {"Name": {"type": "title", "title": []}}})", "(untitled)"},
      {R"({"properties": {"Name": {"type": "title", "title": null}}})", "(untitled)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtractTitle(json::parse(c.json).as_object()), c.want) << c.json;
}

}  // namespace
}  // namespace quillet::render
