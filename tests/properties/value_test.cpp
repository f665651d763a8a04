/*
 * Checks how property values turn into display text and how typed text turns into property JSON,
 * mostly through tables whose rows run in one loop. GenericText and ExtractPropertyValue go from
 * JSON to text, while BuildPropertyValue and CheckedPropertyValue go from a type name and text to
 * JSON. The builder passes a misfit number or an unknown type on as text, where the checked form
 * returns an error. The tests share no state, so they can run in any order; the page test needs
 * page.json in QUILLET_FIXTURE_DIR.
 */
#include "properties/value.h"
#include "properties/date_value.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <sstream>
#include <string>

#include "properties/number.h"

namespace quillet::properties {
namespace {

namespace json = boost::json;

json::value Parse(std::string_view text) { return json::parse(text); }

std::string Compact(const json::value& v) { return json::serialize(v); }

// A fixture that can't be opened leaves the text empty, and json::parse throws on empty text, so a
// wrong directory fails the test instead of giving a page without properties.
json::object PageFixture() {
  std::ifstream in(std::string(QUILLET_FIXTURE_DIR) + "/page.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return json::parse(ss.str()).as_object();
}

// Plain digits serve decimal exponents from -4 to 5, and outside that range the text has an
// exponent of at least two digits: 999999 stays as it is, 1e6 becomes 1e+06, 0.0001 stays and 1e-5
// becomes 1e-05. The digits are the fewest that read back to the same double, so 0.1 + 0.2 shows
// seventeen of them.
TEST(GenericTextTest, Numbers) {
  struct Case {
    double in;
    const char* want;
  } cases[] = {
      {0, "0"},
      {3, "3"},
      {2, "2"},
      {2.5, "2.5"},
      {-17, "-17"},
      {123456, "123456"},
      {100000, "100000"},
      {0.0001, "0.0001"},
      {1e6, "1e+06"},
      {1234567, "1.234567e+06"},
      {1.5e6, "1.5e+06"},
      {1e-5, "1e-05"},
      {1.5e100, "1.5e+100"},
      {-2.5e-7, "-2.5e-07"},
      {0.1 + 0.2, "0.30000000000000004"},
      {12500, "12500"},
      {999999, "999999"},
      {0.00012, "0.00012"},
  };
  for (const auto& c : cases) EXPECT_EQ(GenericText(json::value(c.in)), c.want) << c.in;
  // Integers as the decoder keeps them print the same as doubles.
  EXPECT_EQ(GenericText(Parse("1000000")), "1e+06");
  // The parser stores 24 as an integer and not as a double, so this takes the integer path that
  // the table above can't reach.
  EXPECT_EQ(GenericText(Parse("24")), "24");
}

// Strings print without quotes at any depth and elements are parted by single spaces, so the text
// can't be read back: ["a b"] and ["a","b"] would look alike. It is a form for display.
TEST(GenericTextTest, Composites) {
  EXPECT_EQ(GenericText(Parse("null")), "<nil>");
  EXPECT_EQ(GenericText(Parse("true")), "true");
  EXPECT_EQ(GenericText(Parse("\"a b\"")), "a b");
  EXPECT_EQ(GenericText(Parse("[]")), "[]");
  EXPECT_EQ(GenericText(Parse("{}")), "map[]");
  EXPECT_EQ(GenericText(Parse(R"(["a", 1, null, [true]])")), "[a 1 <nil> [true]]");
  // Keys sorted by byte, whatever the reply's order.
  EXPECT_EQ(GenericText(Parse(R"({"start": "2024-03-21", "end": null, "B": {"z": 1, "a": []}})")),
            "map[B:map[a:[] z:1] end:<nil> start:2024-03-21]");
}

// The whole text must be a decimal number, so spaces at either end, hex, digit separators and the
// words for infinity and NaN are refused. Range errors differ by side: 1e400 is too large and
// gives no value, while 1e-400 is too small and gives 0. An empty optional in a row means refusal.
TEST(ParseDecimalTest, AcceptsOnlyDecimalText) {
  struct Case {
    const char* in;
    std::optional<double> want;
  } cases[] = {
      {"42", 42},    {"-3.5", -3.5}, {"+7", 7},         {"3.5e2", 350},  {"1E-3", 0.001},
      {".5", 0.5},   {"5.", 5},      {"-0", -0.0},      {"1e-400", 0.0}, {"", {}},
      {" 42", {}},   {"42 ", {}},    {"forty", {}},     {"0x1p3", {}},   {"0x10", {}},
      {"1_000", {}}, {"inf", {}},    {"-Infinity", {}}, {"nan", {}},     {"NaN", {}},
      {"1e400", {}}, {"1e", {}},     {"1e+", {}},       {".", {}},       {"-", {}},
      {"1.2.3", {}}, {"++1", {}},    {"1,5", {}},
  };
  for (const auto& c : cases) {
    auto got = ParseDecimal(c.in);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.in;
    if (got) {
      // Doubles compare by value here, and -0.0 equals 0.0, so the "-0" row shows that the text is
      // accepted but not that the sign survives.
      EXPECT_EQ(*got, *c.want) << c.in;
    }
  }
}

// Type names match by exact case, so "Title" is as unknown as "relation" is to this function, and
// both become rich_text. A number that doesn't parse is kept as a string. For multi_select the
// text is split at commas and each part trimmed, with empty parts kept: " a , b ," gives "a", "b"
// and "". A select name keeps its spaces.
TEST(BuildPropertyValueTest, EveryType) {
  struct Case {
    const char* type;
    const char* value;
    const char* want;
  } cases[] = {
      {"title", "My Task", R"({"title":[{"text":{"content":"My Task"}}]})"},
      {"rich_text", "", R"({"rich_text":[{"text":{"content":""}}]})"},
      {"number", "42", R"({"number":4.2E1})"},
      {"number", "3.5e2", R"({"number":3.5E2})"},
      {"number", " 42", R"({"number":" 42"})"},
      {"number", "forty", R"({"number":"forty"})"},
      {"number", "nan", R"({"number":"nan"})"},
      {"number", "0x1p3", R"({"number":"0x1p3"})"},
      {"select", " High ", R"({"select":{"name":" High "}})"},
      {"status", "Done", R"({"status":{"name":"Done"}})"},
      {"multi_select", " a , b ,", R"({"multi_select":[{"name":"a"},{"name":"b"},{"name":""}]})"},
      {"multi_select", "a,,b", R"({"multi_select":[{"name":"a"},{"name":""},{"name":"b"}]})"},
      {"multi_select", "", R"({"multi_select":[{"name":""}]})"},
      {"date", "2026-03-01", R"({"date":{"start":"2026-03-01"}})"},
      {"url", "https://x.y", R"({"url":"https://x.y"})"},
      {"email", "a@b.c", R"({"email":"a@b.c"})"},
      {"phone_number", "+1 5", R"({"phone_number":"+1 5"})"},
      {"relation", "abc", R"({"rich_text":[{"text":{"content":"abc"}}]})"},
      {"", "abc", R"({"rich_text":[{"text":{"content":"abc"}}]})"},
      {"Title", "abc", R"({"rich_text":[{"text":{"content":"abc"}}]})"},
  };
  for (const auto& c : cases) {
    json::value got = BuildPropertyValue(c.type, c.value);
    // Comparing parsed values makes key order irrelevant, but the kind of number still counts:
    // Boost.JSON holds integer 42 and double 42.0 to be unequal, which is why the table writes
    // 4.2E1.
    EXPECT_EQ(got, Parse(c.want)) << c.type << " " << c.value << " → " << Compact(got);
  }
}

TEST(BuildPropertyValueTest, NumberIsAJsonNumber) {
  json::value got = BuildPropertyValue("number", "42");
  ASSERT_TRUE(got.at("number").is_double());
  EXPECT_EQ(got.at("number").get_double(), 42.0);
  EXPECT_TRUE(BuildPropertyValue("number", "forty").at("number").is_string());
}

// The filter's words, in any letter case; any other word is refused, never a quiet false.
TEST(BuildPropertyValueTest, CheckboxWords) {
  for (const char* yes : {"true", "1", "yes", "Yes", "TRUE"}) {
    EXPECT_EQ(BuildPropertyValue("checkbox", yes), Parse(R"({"checkbox":true})")) << yes;
    EXPECT_EQ(CheckedPropertyValue("Done", "checkbox", yes), Parse(R"({"checkbox":true})")) << yes;
  }
  for (const char* no : {"false", "0", "no", "NO", "False"}) {
    EXPECT_EQ(BuildPropertyValue("checkbox", no), Parse(R"({"checkbox":false})")) << no;
    EXPECT_EQ(CheckedPropertyValue("Done", "checkbox", no), Parse(R"({"checkbox":false})")) << no;
  }
  for (std::string bad : {"on", "maybe", "y"}) {
    auto checked = CheckedPropertyValue("Done", "checkbox", bad);
    ASSERT_FALSE(checked) << bad;
    EXPECT_EQ(checked.error().message(), "value \"" + bad +
                                             "\" for checkbox property \"Done\" is not "
                                             "true/yes/1 or false/no/0");
  }
}

// Values typed like filters: each type's forms, the cleared form of an empty value, and an
// error naming property, type and forms for anything else.
TEST(CheckedPropertyValueTest, TypedWrites) {
  FilterLookups lookups;
  lookups.own_user_id = []() -> Result<std::string> { return std::string("own-user"); };
  lookups.user_id_by_email = [](std::string_view email) -> Result<std::string> {
    if (email == "ann@example.com") return std::string("ann-user");
    return Fail(ErrorKind::kUsage, "no member has the e-mail " + std::string(email));
  };
  // These rows differ from the unchecked builder's in several ways. Numbers are trimmed before
  // parsing, blank multi_select parts are dropped, and an empty value clears the property in its
  // type's own form: null, false or an empty array. Relation IDs are rewritten with hyphens, while
  // user IDs stay as typed. Computed types are refused even when the value is empty.
  const struct {
    const char* type;
    const char* value;
    const char* want;  // JSON, or the error message
  } cases[] = {
      {"number", " 42.5 ", R"({"number":42.5})"},
      {"number", "three", R"(value "three" for number property "P" is not a number)"},
      {"number", "", R"({"number":null})"},
      {"date", "2026-03-05", R"({"date":{"start":"2026-03-05"}})"},
      {"date", "2026-03-05T14:30:00+02:00", R"({"date":{"start":"2026-03-05T14:30:00+02:00"}})"},
      {"date", "2026-03-05/2026-03-09", R"({"date":{"start":"2026-03-05","end":"2026-03-09"}})"},
      {"date", "next week",
       R"(value "next week" for date property "P" is not an ISO date or date-time (2026-03-05, 2026-03-05T14:30), today, tomorrow, yesterday or ±Nd, or a range as start/end)"},
      {"date", "", R"({"date":null})"},
      {"checkbox", "", R"({"checkbox":false})"},
      {"people", "me, ann@example.com,1429989fe8ac4effbc8f57f56486db54",
       R"({"people":[{"object":"user","id":"own-user"},{"object":"user","id":"ann-user"},{"object":"user","id":"1429989fe8ac4effbc8f57f56486db54"}]})"},
      {"people", "Ann",
       R"(value "Ann" for people property "P" is not a user ID, a member's e-mail or "me")"},
      {"people", "bob@example.com", "no member has the e-mail bob@example.com"},
      {"people", "", R"({"people":[]})"},
      {"relation",
       "https://www.notion.so/Task-9cf79803904f4b528b4da102b6a71798, 1429989fe8ac4effbc8f57f56486db54",
       R"({"relation":[{"id":"9cf79803-904f-4b52-8b4d-a102b6a71798"},{"id":"1429989f-e8ac-4eff-bc8f-57f56486db54"}]})"},
      {"relation", "Task 1",
       R"(value "Task 1" for relation property "P" is not a page ID or link)"},
      {"multi_select", "a, ,b", R"({"multi_select":[{"name":"a"},{"name":"b"}]})"},
      {"select", "", R"({"select":null})"},
      {"url", "", R"({"url":null})"},
      {"title", "", R"({"title":[]})"},
      {"files", "https://e.com/a.pdf",
       R"({"files":[{"name":"https://e.com/a.pdf","type":"external","external":{"url":"https://e.com/a.pdf"}}]})"},
      {"formula", "1",
       R"(property "P" is a formula property, which the service computes: it cannot be set)"},
      {"created_time", "",
       R"(property "P" is a created_time property, which the service computes: it cannot be set)"},
  };
  for (const auto& c : cases) {
    auto got = CheckedPropertyValue("P", c.type, c.value, lookups);
    // The outcome decides how want is read, and a wrong outcome still fails: an unexpected success
    // makes Parse throw on the message text, and an unexpected error is compared with JSON that it
    // can't equal.
    if (got) {
      EXPECT_EQ(*got, Parse(c.want)) << c.type << " " << c.value;
    } else {
      EXPECT_EQ(got.error().message(), c.want) << c.type << " " << c.value;
      EXPECT_EQ(got.error().kind(), ErrorKind::kUsage) << c.type << " " << c.value;
    }
  }
}

TEST(DateValueTest, WordsCountFromTodayInTheLocalZone) {
  // 2026-01-01T00:00:00Z; the process runs in the zone TZ names, UTC when unset.
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1767225600));
  // The date isn't compared with a literal because the instant is midnight UTC: in a zone west of
  // it the local day is still 2025-12-31. The other expectations are therefore stated relative to
  // this value.
  const std::string today = *DateValue("today", now);
  EXPECT_EQ(today.size(), 10u);
  EXPECT_EQ(DateValue("2026-03-05", now), "2026-03-05");
  EXPECT_EQ(DateValue("+0d", now), today);
  EXPECT_NE(DateValue("Tomorrow", now), today);
  EXPECT_EQ(DateValue("-1d", now), DateValue("yesterday", now));
  // Refused in turn: a year alone, month 13, hour 25, an offset without digits, an offset of seven
  // digits, and an unknown word.
  for (const char* bad : {"2026", "2026-13-01", "2026-03-05T25:00", "+d", "+1234567d", "soon"})
    EXPECT_FALSE(DateValue(bad, now).has_value()) << bad;
}

// An item holds at most 2000 characters of this text, so 4500 become 2000, 2000 and 500. Joining
// the items again shows that nothing is lost or repeated at the cuts. The text is ASCII, so the
// test doesn't tell bytes from characters.
TEST(BuildPropertyValueTest, LongTextSplitsIntoItems) {
  std::string text(4500, 'x');
  for (const char* type : {"title", "rich_text"}) {
    json::value got = BuildPropertyValue(type, text);
    const auto& items = got.at(type).as_array();
    ASSERT_EQ(items.size(), 3u) << type;
    std::string joined;
    for (const auto& it : items) joined += std::string(it.at("text").at("content").as_string());
    EXPECT_EQ(joined, text);
    EXPECT_EQ(items[0].at("text").at("content").as_string().size(), 2000u);
  }
}

// Empty properties give empty text, lists are joined with ", " and a date range with " → ". A
// checkbox shows as ✓ or ✗, but a computed boolean shows as the word, and a computed date falls
// back to the map form of GenericText.
TEST(ExtractPropertyValueTest, EveryTypeFromARealPage) {
  json::object props = PageFixture().at("properties").as_object();
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {
      {"Name", "Launch pricing page"},
      {"Summary", "Draft by @Ada Park — see Pricing research for the numbers."},
      {"Budget", "12500"},
      {"Confidence", ""},
      {"Priority", "High"},
      {"Quarter", ""},
      {"Status", "In progress"},
      {"Tags", "Web, Marketing"},
      {"Due", "2024-03-29"},
      {"Review window", "2024-03-14T09:30:00.000+01:00 → 2024-03-14T11:00:00.000+01:00"},
      {"Approved", "✓"},
      {"Blocked", "✗"},
      {"Spec URL", "https://example.com/specs/pricing-v2"},
      {"Demo URL", ""},
      {"Owner email", "ada.park@example.com"},
      {"Support phone", "+1 415 555 0134"},
      {"Assignees", "Ada Park, Release Notes"},
      {"Tasks", "9cf79803-904f-4b52-8b4d-a102b6a71798, 1dd4db8a-144d-4a20-a4fb-df91d87a11e6"},
      {"Related docs", ""},
      {"Days left", "24"},
      {"Health", "On track"},
      {"Overdue", "false"},
      {"Next review", "map[end:<nil> start:2024-03-21T09:30:00.000+01:00 time_zone:<nil>]"},
      {"Estimate total", "13"},
      {"Attachments", "Competitor grid, pricing-mock.png"},
      {"Created", "2024-02-19T08:12:00.000Z"},
      {"Updated", "2024-03-05T09:58:00.000Z"},
      {"Created by", "Ada Park"},
      {"Updated by", ""},
      {"ID", ""},
  };
  for (const auto& c : cases) {
    // Checked first so that a name missing from the fixture is reported by name, where at() would
    // throw.
    ASSERT_TRUE(props.contains(c.name)) << c.name;
    EXPECT_EQ(ExtractPropertyValue(props.at(c.name)), c.want) << c.name;
  }
  // A rollup array shows its elements' object forms in brackets.
  std::string names = ExtractPropertyValue(props.at("Task names"));
  EXPECT_TRUE(names.starts_with("[map[title:[map[annotations:map[bold:false ")) << names;
  EXPECT_NE(names.find("plain_text:Design hero section"), std::string::npos);
}

// A missing, null or wrongly typed part gives empty text and not an exception. In lists, elements
// that aren't objects are skipped, but an object without a name still holds its place: "a", 7, a
// nameless object and "b" give "a, , b". Title pieces are joined with nothing between them, so
// unusable pieces leave no trace. Without a string "type" nothing is shown, even if a title is
// present.
TEST(ExtractPropertyValueTest, OddShapes) {
  struct Case {
    const char* prop;
    const char* want;
  } cases[] = {
      {R"({"type":"number","number":1234567})", "1.234567e+06"},
      {R"({"type":"number","number":0.00001})", "1e-05"},
      {R"({"type":"number","number":1500000})", "1.5e+06"},
      {R"({"type":"number"})", ""},
      {R"({"type":"number","number":"7"})", "7"},
      {R"({"type":"formula","formula":{"type":"string","string":null}})", ""},
      {R"({"type":"formula","formula":{"type":"boolean","boolean":true}})", "true"},
      {R"({"type":"formula","formula":{"type":"number"}})", ""},
      {R"({"type":"formula","formula":null})", ""},
      {R"({"type":"rollup","rollup":{"type":"date","date":null}})", ""},
      {R"({"type":"title","title":[]})", ""},
      {R"({"type":"title","title":"x"})", ""},
      {R"({"type":"title","title":[1,{"plain_text":5},{"plain_text":"a"},{"x":1}]})", "a"},
      {R"({"type":"date","date":{"start":"2026-01-01","end":""}})", "2026-01-01"},
      {R"({"type":"date","date":null})", ""},
      {R"({"type":"checkbox","checkbox":"true"})", ""},
      {R"({"type":"multi_select","multi_select":[{"name":"a"},7,{"id":"x"},{"name":"b"}]})",
       "a, , b"},
      {R"({"type":"people","people":[]})", ""},
      {R"({"type":"select","select":{"name":3}})", ""},
      {R"({"type":"url","url":null})", ""},
      {R"({"type":"files","files":[{"name":"a"}]})", "a"},
      // a person whose name is not shared shows as the user's ID, not as nothing
      {R"({"type":"people","people":[{"object":"user","id":"u1"},{"id":"u2","name":"Ann"}]})",
       "u1, Ann"},
      {R"({"title":[{"plain_text":"a"}]})", ""},
      {R"({"type":5,"title":[{"plain_text":"a"}]})", ""},
      {R"([1,2])", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExtractPropertyValue(Parse(c.prop)), c.want) << c.prop;
}

}  // namespace
}  // namespace quillet::properties
