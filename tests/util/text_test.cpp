/*
 * Pins down the exact output of the text helpers: quoting, path escaping, trimming, character
 * counting, cutting, splitting and the rich text items built from split text. Most cases sit at
 * the edge between bytes, characters and UTF-16 units, since the helpers take UTF-8 but measure it
 * in different ways. Broken UTF-8 is part of the contract too: bad bytes must come through
 * escaped, counted or unchanged. The tests share no state, so their order does not matter.
 */
#include "util/text.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "util/rich_text.h"

namespace quillet::util {
namespace {

TEST(Quote, GoQuoteRules) {
  const struct {
    // A std::string because one input contains a NUL byte, which a C string would end at.
    std::string in;
    const char* want;
  } cases[] = {
      {"page", R"("page")"},
      {"", R"("")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\a\b\f\n\r\t\v", R"("\a\b\f\n\r\t\v")"},
      {std::string("\x01\x7f\0", 3), R"("\x01\x7f\x00")"},
      {"\xff"
       "ok",
       R"("\xffok")"},
      {"\xe2\x82", R"("\xe2\x82")"},  // truncated sequence: each byte
      {"héllo 漢字 😀", "\"héllo 漢字 😀\""},
      {"\u00a0\u200b\u2028", R"("\u00a0\u200b\u2028")"},  // no-break space, format, separator
      {"\u0085", R"("\u0085")"},
      {"\U000E0001", R"("\U000e0001")"},  // tag character (format)
      {"\U0010FFFD", R"("\U0010fffd")"},  // private use
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.in), c.want) << c.want;
}

TEST(PathEscape, EncodesEverythingOutsideUnreserved) {
  EXPECT_EQ(PathEscape("abc-DEF_0.9~"), "abc-DEF_0.9~");
  EXPECT_EQ(PathEscape("../pages?x=1&y#z"), "..%2Fpages%3Fx%3D1%26y%23z");
  // Escaping works on UTF-8 bytes, so the two-byte é gives two escapes.
  EXPECT_EQ(PathEscape("a b%é"), "a%20b%25%C3%A9");
  EXPECT_EQ(PathEscape(""), "");
  // Alone they would be dot segments that the URL parser removes.
  EXPECT_EQ(PathEscape(".."), "%2E%2E");
  EXPECT_EQ(PathEscape("."), "%2E");
  EXPECT_EQ(PathEscape("..."), "...");
}

TEST(TrimSpace, AsciiAndUnicodeSpace) {
  EXPECT_EQ(TrimSpace("  \t\nabc \r\n"), "abc");
  EXPECT_EQ(TrimSpace("\u00a0\u3000a b\u2003\u0085"), "a b");
  EXPECT_EQ(TrimSpace(" \xff "), "\xff");
  EXPECT_EQ(TrimSpace("é"), "é");
  EXPECT_EQ(TrimSpace(" \u200b "), "\u200b");  // zero-width space is not white space
  EXPECT_EQ(TrimSpace("   "), "");
}

TEST(CharsAndCuts, CountAndBoundaries) {
  EXPECT_EQ(CharCount("aé漢😀"), 4u);
  // Bytes that are not valid UTF-8 count as one character each.
  EXPECT_EQ(CharCount("a\xff\xfe"), 3u);
  const std::string s = "ab漢c";  // 漢 is bytes 2..4
  EXPECT_EQ(CutAtCharBoundary(s, 10), s.size());
  EXPECT_EQ(CutAtCharBoundary(s, 2), 2u);
  // Offsets 3 and 4 fall inside 漢, so the cut moves back to 2; offset 5 is just past it and stays.
  EXPECT_EQ(CutAtCharBoundary(s, 3), 2u);
  EXPECT_EQ(CutAtCharBoundary(s, 4), 2u);
  EXPECT_EQ(CutAtCharBoundary(s, 5), 5u);
  // Width is counted in characters: é takes two bytes but one column, so two spaces are added.
  EXPECT_EQ(PadRight("é", 3), "é  ");
  EXPECT_EQ(PadRight("long", 2), "long");
}

TEST(Split, KeepsEmptyPieces) {
  EXPECT_EQ(Split("a,,b,", ','), (std::vector<std::string>{"a", "", "b", ""}));
  EXPECT_EQ(Split("", ','), (std::vector<std::string>{""}));
  EXPECT_EQ(ToUpper("get-é"), "GET-é");
  EXPECT_EQ(ToLower("PaTCH"), "patch");
}

TEST(SplitUtf16, NeverSplitsACharacter) {
  // Empty text still gives one piece, which is why PlainRichText("") below yields one item and not
  // an empty array.
  EXPECT_EQ(SplitUtf16(""), (std::vector<std::string>{""}));
  EXPECT_EQ(SplitUtf16("short"), (std::vector<std::string>{"short"}));

  const std::string exact(2000, 'a');
  EXPECT_EQ(SplitUtf16(exact).size(), 1u);

  // 1999 units then an emoji (2 units) would straddle the limit: it opens the next piece.
  const std::string straddle = std::string(1999, 'a') + "😀" + "b";
  auto pieces = SplitUtf16(straddle);
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], std::string(1999, 'a'));
  EXPECT_EQ(pieces[1], "😀b");

  // Two-byte characters count one unit each.
  const std::string wide = [] {
    std::string s;
    for (int i = 0; i < 4001; ++i) s += "é";
    return s;
  }();
  pieces = SplitUtf16(wide);
  // 4001 units split as 2000 + 2000 + 1; a full piece of é is 4000 bytes long.
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), 4000u);
  EXPECT_EQ(pieces[2], "é");
}

TEST(PlainRichText, OneItemPerPiece) {
  EXPECT_EQ(boost::json::serialize(PlainRichText("hi")), R"([{"text":{"content":"hi"}}])");
  EXPECT_EQ(boost::json::serialize(PlainRichText("")), R"([{"text":{"content":""}}])");
  auto items = PlainRichText(std::string(4500, 'x'));
  // 4500 units make pieces of 2000, 2000 and 500.
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2].at("text").at("content").as_string().size(), 500u);
}

}  // namespace
}  // namespace quillet::util
