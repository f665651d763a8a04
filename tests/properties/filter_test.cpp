/*
 * Pins down how short text expressions become the filter and sort JSON of the Notion API, and the
 * exact wording of each refusal. ParseFilter looks the property up in the schema, and the
 * property's type then decides which operators and values pass and which key the condition goes
 * under. ParseSort takes no schema and only splits off a direction. Most tests are tables of
 * expression and expected outcome, so a new rule usually means a new row.
 */
#include "properties/filter.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <string>

namespace quillet::properties {
namespace {

namespace json = boost::json;

// The schema of the examples: one property of every kind the expressions treat apart.
const json::object& Schema() {
  // Static, so the reference returned here and the pointers given to ParseFilter stay valid for
  // the whole run. Three entries are odd on purpose: "Name=a" has an operator inside its name,
  // "Untyped" lacks a type, and "Broken" is not an object at all.
  static const json::object schema = json::parse(R"({
    "Status": {"id": "a", "type": "status", "status": {"options": []}},
    "Priority": {"id": "b", "type": "select", "select": {"options": []}},
    "Count": {"id": "c", "type": "number", "number": {"format": "number"}},
    "Due": {"id": "d", "type": "date", "date": {}},
    "Created": {"id": "e", "type": "created_time", "created_time": {}},
    "Tags": {"id": "f", "type": "multi_select", "multi_select": {"options": []}},
    "Done": {"id": "g", "type": "checkbox", "checkbox": {}},
    "Name": {"id": "title", "type": "title", "title": {}},
    "Site": {"id": "h", "type": "url", "url": {}},
    "Owner": {"id": "i", "type": "people", "people": {}},
    "Creator": {"id": "l", "type": "created_by", "created_by": {}},
    "Related": {"id": "m", "type": "relation", "relation": {}},
    "Total": {"id": "n", "type": "formula", "formula": {}},
    "Sum": {"id": "o", "type": "rollup", "rollup": {}},
    "Untyped": {"id": "j"},
    "Name=a": {"id": "k", "type": "number", "number": {}},
    "Broken": "not an object"
  })")
                                         .as_object();
  return schema;
}

// An expression may be split in several places, and the schema settles which one counts.
// "Name=a>=5" could be Name equal to "a>=5", but the longer known name wins and gives Name=a at
// least 5. In "Name~=a=b" no longer name matches, so the value is "a=b". Blanks around name,
// operator and value are dropped.
TEST(ParseFilterTest, Conditions) {
  // The same operator maps differently by type. For multi_select, people, created_by and relation,
  // = turns into contains and != into does_not_contain, because these properties hold lists or are
  // matched by ID. A property without a type is treated as rich_text. A bare ID is passed on as
  // typed, while a page link is reduced to its ID with dashes.
  struct Case {
    const char* expr;
    // Compared as parsed JSON, so spacing and key order do not matter. Number kinds do: Boost.JSON
    // does not treat the integer 3 as equal to the double 3.0, and ParseFilter yields doubles, so
    // rows say 3.0 and -2.5e1 comes out as -25.0.
    const char* want;
  } cases[] = {
      {"Status=Done", R"({"property":"Status","status":{"equals":"Done"}})"},
      {"  Status  =  Done  ", R"({"property":"Status","status":{"equals":"Done"}})"},
      {"Status=", R"({"property":"Status","status":{"equals":""}})"},
      {"Priority != High", R"({"property":"Priority","select":{"does_not_equal":"High"}})"},
      {"Count>=3", R"({"property":"Count","number":{"greater_than_or_equal_to":3.0}})"},
      {"Count<=3", R"({"property":"Count","number":{"less_than_or_equal_to":3.0}})"},
      {"Count>-2.5e1", R"({"property":"Count","number":{"greater_than":-25.0}})"},
      {"Count<1", R"({"property":"Count","number":{"less_than":1.0}})"},
      {"Count!=0", R"({"property":"Count","number":{"does_not_equal":0.0}})"},
      {"Due<2026-01-01", R"({"property":"Due","date":{"before":"2026-01-01"}})"},
      {"Due>2026-01-01", R"({"property":"Due","date":{"after":"2026-01-01"}})"},
      {"Due>=2026-01-01", R"({"property":"Due","date":{"on_or_after":"2026-01-01"}})"},
      {"Due<=2026-01-01", R"({"property":"Due","date":{"on_or_before":"2026-01-01"}})"},
      {"Due=2026-01-01", R"({"property":"Due","date":{"equals":"2026-01-01"}})"},
      {"Created>2026-01-01T09:30Z",
       R"({"property":"Created","created_time":{"after":"2026-01-01T09:30Z"}})"},
      {"Tags~=urgent", R"({"property":"Tags","multi_select":{"contains":"urgent"}})"},
      {"Tags=urgent", R"({"property":"Tags","multi_select":{"contains":"urgent"}})"},
      {"Tags!=urgent", R"({"property":"Tags","multi_select":{"does_not_contain":"urgent"}})"},
      {"Tags!~=urgent", R"({"property":"Tags","multi_select":{"does_not_contain":"urgent"}})"},
      {"Name!~=old", R"({"property":"Name","title":{"does_not_contain":"old"}})"},
      {"Name~=x", R"({"property":"Name","title":{"contains":"x"}})"},
      {"Name~=a=b", R"({"property":"Name","title":{"contains":"a=b"}})"},
      {"Name=a>=5", R"({"property":"Name=a","number":{"greater_than_or_equal_to":5.0}})"},
      {"Site=https://x.y/?a=b", R"({"property":"Site","url":{"equals":"https://x.y/?a=b"}})"},
      {"Done=yes", R"({"property":"Done","checkbox":{"equals":true}})"},
      {"Done=Yes", R"({"property":"Done","checkbox":{"equals":true}})"},
      {"Done=no", R"({"property":"Done","checkbox":{"equals":false}})"},
      {"Done=0", R"({"property":"Done","checkbox":{"equals":false}})"},
      {"Done!=true", R"({"property":"Done","checkbox":{"does_not_equal":true}})"},
      {"Owner=0c1f2a3b4c5d6e7f8091a2b3c4d5e6f7",
       R"({"property":"Owner","people":{"contains":"0c1f2a3b4c5d6e7f8091a2b3c4d5e6f7"}})"},
      {"Owner!=0c1f2a3b-4c5d-6e7f-8091-a2b3c4d5e6f7",
       R"({"property":"Owner","people":{"does_not_contain":"0c1f2a3b-4c5d-6e7f-8091-a2b3c4d5e6f7"}})"},
      {"Creator~=0c1f2a3b4c5d6e7f8091a2b3c4d5e6f7",
       R"({"property":"Creator","created_by":{"contains":"0c1f2a3b4c5d6e7f8091a2b3c4d5e6f7"}})"},
      {"Related=1429989fe8ac4effbc8f57f56486db54",
       R"({"property":"Related","relation":{"contains":"1429989fe8ac4effbc8f57f56486db54"}})"},
      {"Related!=https://www.notion.so/acme/Plan-1429989fe8ac4effbc8f57f56486db54",
       R"({"property":"Related","relation":{"does_not_contain":"1429989f-e8ac-4eff-bc8f-57f56486db54"}})"},
      {"Untyped=x", R"({"property":"Untyped","rich_text":{"equals":"x"}})"},
  };
  for (const auto& c : cases) {
    auto got = ParseFilter(c.expr, &Schema());
    // Must stop the test on failure, because the next line dereferences the result.
    ASSERT_TRUE(got.has_value()) << c.expr << ": " << got.error().message();
    EXPECT_EQ(json::value(*got), json::parse(c.want)) << c.expr << " → " << json::serialize(*got);
  }
}

// The rows also fix the order of the checks. The property comes first, then the operator, then the
// value: "Done>x" complains about the operator although x is no checkbox value either. Names are
// case-sensitive, so "status" is unknown. An entry that is not an object counts as not found, and
// formula and rollup are turned away whatever the operator.
TEST(ParseFilterTest, Errors) {
  struct Case {
    const char* expr;
    // The whole message is compared, so a change of wording has to be made here too. Values need
    // more than the right shape: 2026-02-30 is refused because that day does not exist, and 0x10
    // because only decimal numbers pass. "Count=" fails for its empty value, while "Status=" is a
    // valid comparison with empty text.
    const char* want;
  } cases[] = {
      {"Status", "no valid operator found in expression"},
      {"", "no valid operator found in expression"},
      {"=Done", R"(property "" not found in database)"},
      {"status=Done", R"(property "status" not found in database)"},
      {"Broken=x", R"(property "Broken" not found in database)"},
      {"Nam=a>=b", R"(property "Nam=a" not found in database)"},
      {"Sta\"tus=x", R"(property "Sta\"tus" not found in database)"},
      {"Priority>High", R"(operator ">" is not supported for select property "Priority")"},
      {"Status~=Do", R"(operator "~=" is not supported for status property "Status")"},
      {"Name>=a", R"(operator ">=" is not supported for title property "Name")"},
      {"Site<a", R"(operator "<" is not supported for url property "Site")"},
      {"Count~=3", R"(operator "~=" is not supported for number property "Count")"},
      {"Due!~=2026",
       R"(operator "!~=" is not supported for date property "Due"; a date takes =, <, <=, > or >=)"},
      {"Due!=2026-01-01",
       R"(operator "!=" is not supported for date property "Due"; a date takes =, <, <=, > or >=)"},
      {"Created!=2026",
       R"(operator "!=" is not supported for created_time property "Created"; a date takes =, <, <=, > or >=)"},
      {"Due>2026",
       R"(value "2026" for date property "Due" is not an ISO date or date-time (2026-03-05, 2026-03-05T14:30), today, tomorrow, yesterday or ±Nd)"},
      {"Due=2026-02-30",
       R"(value "2026-02-30" for date property "Due" is not an ISO date or date-time (2026-03-05, 2026-03-05T14:30), today, tomorrow, yesterday or ±Nd)"},
      {"Count>three", R"(value "three" for number property "Count" is not a number)"},
      {"Count=0x10", R"(value "0x10" for number property "Count" is not a number)"},
      {"Count=", R"(value "" for number property "Count" is not a number)"},
      {"Done=maybe",
       R"(value "maybe" for checkbox property "Done" is not true/yes/1 or false/no/0)"},
      {"Done=", R"(value "" for checkbox property "Done" is not true/yes/1 or false/no/0)"},
      {"Owner=Ann",
       R"(value "Ann" for people property "Owner" is not a user ID, a member's e-mail or "me")"},
      {"Owner=me", R"(value "me" for people property "Owner" is not available here)"},
      {"Related=Launch plan",
       R"(value "Launch plan" for relation property "Related" is not a page ID or link)"},
      {"Related=https://www.notion.so/acme/Plan",
       R"(value "https://www.notion.so/acme/Plan" for relation property "Related" is not a page ID or link)"},
      {"Related>1429989fe8ac4effbc8f57f56486db54",
       R"(operator ">" is not supported for relation property "Related")"},
      {"Total=3",
       R"(formula property "Total" cannot be filtered with an expression; use --filter-json)"},
      {"Sum>3",
       R"(rollup property "Sum" cannot be filtered with an expression; use --filter-json)"},
      {"Tags>a", R"(operator ">" is not supported for multi_select property "Tags")"},
      {"Done>x", R"(operator ">" is not supported for checkbox property "Done")"},
      {"Done~=x", R"(operator "~=" is not supported for checkbox property "Done")"},
      {"Owner<=x", R"(operator "<=" is not supported for people property "Owner")"},
  };
  for (const auto& c : cases) {
    auto got = ParseFilter(c.expr, &Schema());
    // Stops here if a value came back, since error() may only be read on a result that holds none.
    ASSERT_FALSE(got.has_value()) << c.expr;
    EXPECT_EQ(got.error().message(), c.want) << c.expr;
  }
  // Without a schema every lookup fails.
  auto got = ParseFilter("Status=Done", nullptr);
  // A null schema is allowed and gives the same message as an unknown name, so callers cannot tell
  // the two apart by the text.
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().message(), R"(property "Status" not found in database)");
}

// "me" is the integration's own user, asked for only when a filter names it.
TEST(ParseFilterTest, MeIsTheOwnUser) {
  int asked = 0;
  // Without own_user_id the word "me" is refused as "not available here", as the row for
  // "Owner=me" in the error table shows.
  FilterLookups lookups;
  // Holds asked by reference, so the counter has to outlive each use of lookups.
  lookups.own_user_id = [&]() -> Result<std::string> {
    ++asked;
    return std::string("b0b0b0b0-0000-4000-8000-000000000001");
  };
  // The ID from the callback replaces "me" before the condition is built, so the JSON looks as if
  // the ID had been typed.
  auto got = ParseFilter("Owner=me", &Schema(), lookups);
  ASSERT_TRUE(got.has_value()) << got.error().message();
  EXPECT_EQ(
      json::value(*got),
      json::parse(
          R"({"property":"Owner","people":{"contains":"b0b0b0b0-0000-4000-8000-000000000001"}})"));
  // Gets the same lookups but names no user. The count covers both calls, so 1 means that this one
  // did not ask.
  ASSERT_TRUE(ParseFilter("Status=Done", &Schema(), lookups).has_value());
  EXPECT_EQ(asked, 1);

  // The new callback fails, and the parse has to fail with it instead of sending "me" as an ID.
  // Its message is kept behind a prefix that says what was being looked up.
  lookups.own_user_id = []() -> Result<std::string> { return Fail("request failed: offline"); };
  got = ParseFilter("Owner!=me", &Schema(), lookups);
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error().message(), "find your own user: request failed: offline");
}

// A missing or empty direction means ascending. Directions match in any letter case and in short
// or long form, and the output always has the long one. Blanks around both parts are dropped, but
// the one inside "Due date" stays.
TEST(ParseSortTest, Directions) {
  struct Case {
    const char* expr;
    // Not checked against a database, as ParseSort has no schema: ":desc" passes with an empty
    // name.
    const char* property;
    const char* direction;
  } cases[] = {
      {"Date", "Date", "ascending"},       {"Date:asc", "Date", "ascending"},
      {"Date:", "Date", "ascending"},      {"Date:ASCENDING", "Date", "ascending"},
      {"Date:DESC", "Date", "descending"}, {" Date : Descending ", "Date", "descending"},
      {":desc", "", "descending"},         {"Due date:desc", "Due date", "descending"},
  };
  for (const auto& c : cases) {
    auto got = ParseSort(c.expr);
    ASSERT_TRUE(got.has_value()) << c.expr << ": " << got.error().message();
    // Exactly property and direction; a further key would be sent along as part of the sort.
    EXPECT_EQ(got->size(), 2u);
    EXPECT_EQ(got->at("property"), c.property) << c.expr;
    EXPECT_EQ(got->at("direction"), c.direction) << c.expr;
  }
}

// The split is at the first colon, so "Date:desc:x" has the direction "desc:x" and fails, although
// desc alone would pass. An unknown direction is an error and does not fall back to ascending.
TEST(ParseSortTest, UnknownDirectionsFail) {
  struct Case {
    const char* expr;
    const char* want;
  } cases[] = {
      {"Due:sideways", R"(direction "sideways" is not one of asc, desc, ascending, descending)"},
      {"Date:down", R"(direction "down" is not one of asc, desc, ascending, descending)"},
      {"Date:desc:x", R"(direction "desc:x" is not one of asc, desc, ascending, descending)"},
  };
  for (const auto& c : cases) {
    auto got = ParseSort(c.expr);
    ASSERT_FALSE(got.has_value()) << c.expr;
    // The message quotes the direction it refused and lists the four accepted words, so a new
    // spelling changes these rows as well.
    EXPECT_EQ(got.error().message(), c.want) << c.expr;
  }
}

}  // namespace
}  // namespace quillet::properties
