/*
 * Checks the JSON printer from its smallest parts up: number forms, string quoting, then whole
 * values through Indented and Compact, and last JSON, which writes to the context's stream.
 * Indented and Compact share key order, number forms and escapes and differ in layout. Both return
 * a result that must be tested before use, because some values have no JSON form.
 */
#include "render/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include <boost/json.hpp>

namespace quillet::render {
namespace {

namespace json = boost::json;

// Plain digits run from 1e-6 up to but not including 1e21, and exponents have no padding, so 1e-7
// doesn't become 1e-07. Negative zero loses its sign. The literal 9007199254740993.0 is already
// rounded to 9007199254740992 when compiled, as doubles hold no odd integers above 2^53.
TEST(FormatNumber, EcmaScriptForms) {
  const struct {
    double in;
    const char* want;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {100, "100"},
      {-42, "-42"},
      {0.1, "0.1"},
      {-1.5, "-1.5"},
      {123456789012, "123456789012"},
      {1e20, "100000000000000000000"},
      {1e21, "1e+21"},
      {1.5e21, "1.5e+21"},
      {1e-6, "0.000001"},
      {1.25e-6, "0.00000125"},
      {1e-7, "1e-7"},
      {1.5e-7, "1.5e-7"},
      {1.5e300, "1.5e+300"},
      {5e-324, "5e-324"},
      {0.1 + 0.2, "0.30000000000000004"},
      {9007199254740993.0, "9007199254740992"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {123.456, "123.456"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumber(c.in), c.want) << c.want;
}

TEST(AppendQuoted, Escapes) {
  const struct {
    std::string in;
    const char* want;
  } cases[] = {
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string("\x01\x1f\0", 3), R"("\u0001\u001f\u0000")"},
      {"<a & b>", R"("\u003ca \u0026 b\u003e")"},
      {"\x7f", R"("\u007f")"},
      {"\xc2\x80\xc2\x9b\xc2\x9f\xc2\xa0",
       "\"\\u0080\\u009b\\u009f\xc2\xa0\""},  // C1 controls; NBSP as is
      {"\u202a\u202e\u2066\u2069\u2067", R"("\u202a\u202e\u2066\u2069\u2067")"},  // bidi
      {"\u2028\u2029", R"("\u2028\u2029")"},
      {"é漢😀", "\"é漢😀\""},
      {"a\xff"
       "b",
       R"("a\ufffdb")"},
      {"\xc3", R"("\ufffd")"},                      // truncated sequence
      {"\xc0\xaf", R"("\ufffd\ufffd")"},            // overlong
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // surrogate
  };
  for (const auto& c : cases) {
    std::string out;
    AppendQuoted(out, c.in);
    EXPECT_EQ(out, c.want) << c.want;
  }
}

// Plain runs are scanned several bytes at a time: each kind of byte that is escaped, or
// starts a character of more than one byte, is found at every place around those steps.
TEST(AppendQuoted, FindsSpecialBytesAtEveryPlace) {
  const struct {
    std::string byte;
    std::string want;
  } cases[] = {{"\"", "\\\""},          {"\\", "\\\\"},   {"\n", "\\n"},      {"\x1f", "\\u001f"},
               {"<", "\\u003c"},        {">", "\\u003e"}, {"&", "\\u0026"},   {"\x7f", "\\u007f"},
               {"\xc2\x9b", "\\u009b"}, {"é", "é"},       {"\xff", "\\ufffd"}};
  for (const auto& c : cases) {
    // The filler adds up to 40 bytes at each step, so the special byte moves from the very start
    // to one place before the end while the length stays the same.
    for (std::size_t at = 0; at < 40; ++at) {
      const std::string before(at, 'a'), after(40 - at, 'b');
      std::string out;
      AppendQuoted(out, before + c.byte + after);
      EXPECT_EQ(out, "\"" + before + c.want + after + "\"") << c.want << " at " << at;
    }
  }
}

TEST(Indented, SortsKeysAndEscapesAngleBrackets) {
  json::value v = {{"b", 1}, {"a", "<x>"}};
  EXPECT_EQ(*Indented(v), "{\n  \"a\": \"\\u003cx\\u003e\",\n  \"b\": 1\n}");
}

TEST(Indented, NestedLayout) {
  json::value v = json::parse(
      R"({"z":[1,2.5,{"k":null}],"e":{},"a":[],"B":true,"n":-0.0,"u":18446744073709551615})");
  // The largest unsigned 64-bit integer is printed as the double nearest to it, 2^64, whose
  // shortest digits padded with zeros are 18446744073709552000. Empty containers stay on one line.
  EXPECT_EQ(*Indented(v),
            "{\n"
            "  \"B\": true,\n"
            "  \"a\": [],\n"
            "  \"e\": {},\n"
            "  \"n\": 0,\n"
            "  \"u\": 18446744073709552000,\n"
            "  \"z\": [\n"
            "    1,\n"
            "    2.5,\n"
            "    {\n"
            "      \"k\": null\n"
            "    }\n"
            "  ]\n"
            "}");
  EXPECT_EQ(*Compact(v),
            R"({"B":true,"a":[],"e":{},"n":0,"u":18446744073709552000,"z":[1,2.5,{"k":null}]})");
}

// "é" comes last because its first UTF-8 byte, 0xC3, is above "z", and "a" precedes "aa" because a
// prefix sorts first.
TEST(Indented, KeysSortByBytes) {
  json::value v = {{"é", 1}, {"z", 2}, {"Z", 3}, {"aa", 4}, {"a", 5}};
  EXPECT_EQ(*Compact(v), "{\"Z\":3,\"a\":5,\"aa\":4,\"z\":2,\"é\":1}");
}

TEST(Indented, RejectsValuesWithoutJsonForm) {
  json::value nan = {{"x", std::nan("")}};
  auto r = Indented(nan);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "json: unsupported value: NaN");
  json::value inf = json::array{std::numeric_limits<double>::infinity()};
  EXPECT_FALSE(Compact(inf));
}

TEST(Indented, DeepNestingFailsInsteadOfOverflowing) {
  json::value v = json::array{};
  json::value* cur = &v;
  for (int i = 0; i < 20000; ++i) {
    cur->get_array().emplace_back(json::array{});
    // Moving down into the new array makes each round add a level, not a sibling.
    cur = &cur->get_array().back();
  }
  EXPECT_FALSE(Indented(v));
  // Boost's own destructor recurses; unwind iteratively so the test itself stays safe.
  while (!v.get_array().empty()) {
    // The child is taken out first because assigning to v destroys the array that held it. Each
    // round then frees one level, until v is the innermost, empty array.
    json::value inner = std::move(v.get_array().back());
    v = std::move(inner);
  }
}

TEST(JSON, PrintsWithTrailingNewlineAndNothingOnError) {
  std::ostringstream out;
  Context ctx;
  ctx.out = &out;
  ASSERT_TRUE(JSON(ctx, json::value{{"a", 1}}));
  EXPECT_EQ(out.str(), "{\n  \"a\": 1\n}\n");
  // Emptied so that the next check sees only what the failing call wrote.
  out.str("");
  EXPECT_FALSE(JSON(ctx, json::value{{"a", std::nan("")}}));
  EXPECT_EQ(out.str(), "");
}

}  // namespace
}  // namespace quillet::render
