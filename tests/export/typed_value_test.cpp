/*
 * Pins down the exact text AppendTypedValue appends for a property value. The first two tests go
 * through Typed, which parses JSON text, appends to an empty string and returns the result for
 * comparison, first with a recorded row and then with small inline shapes. The last test calls
 * AppendTypedValue directly, because it also needs the returned flag and a destination that
 * already holds text.
 */
#include "export/typed_value.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <string>
#include <string_view>

#include "render/json.h"
#include "support/fake_notion.h"

namespace quillet::exporting {
namespace {

namespace json = boost::json;

// The typed text of a property value.
std::string Typed(std::string_view prop) {
  std::string typed;
  // EXPECT, since gtest's ASSERT macros can't be used in a function that returns a value; after a
  // failure the caller still compares what was written.
  EXPECT_TRUE(AppendTypedValue(typed, json::parse(prop))) << prop;
  return typed;
}

// Every property type of the query fixture's first row, as a script reads it.
TEST(AppendTypedValue, EachTypeOfTheFixture) {
  // A named value, because props below refers into it and must not outlive it.
  const json::value page = testing::FixtureJson("query_results.json").at("results").at(0);
  const json::object& props = page.at("properties").get_object();
  const std::pair<const char*, const char*> cases[] = {
      {"Task", R"("Write pricing copy")"},
      {"Due", R"("2024-03-15")"},
      {"Priority", R"("High")"},
      {"Assignee", R"(["Ada Park"])"},
      {"Status", R"("In progress")"},
      {"Estimate", "5"},
      {"Roadmap item", R"(["953f8bdd-3f60-4000-8de5-65ba24a56ee9"])"},
      {"Done", "false"},
      {"Ticket", R"("https://example.com/tickets/PRC-118")"},
      {"Labels", R"(["Copy","Web"])"},
      {"Due label", R"("Due in 10 days")"},
      {"Roadmap due", R"("2024-03-29")"},
      {"Task ID", "101"},
      {"Created", R"("2024-02-20T09:00:00.000Z")"},
      {"Last edited by", R"("Ada Park")"},
  };
  for (const auto& [name, want] : cases) {
    // Stops here on a missing name, before props.at would throw without saying which case it was.
    ASSERT_TRUE(props.contains(name)) << name;
    EXPECT_EQ(Typed(*render::Compact(props.at(name))), want) << name;
  }
}

// Absent, null or unknown content gives null, but an empty multi_select stays a list, []. A date
// with an end becomes an object holding both ends, and a person without a name is shown by ID.
TEST(AppendTypedValue, EmptyRangesAndOddShapes) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"type":"number","number":null})", "null"},
      {R"({"type":"rich_text","rich_text":[]})", "null"},
      {R"({"type":"select","select":null})", "null"},
      {R"({"type":"multi_select","multi_select":[]})", "[]"},
      {R"({"type":"date","date":null})", "null"},
      {R"({"type":"date","date":{"start":"2024-01-01","end":"2024-01-05"}})",
       R"({"end":"2024-01-05","start":"2024-01-01"})"},
      {R"({"type":"people","people":[{"object":"user","id":"u1"}]})", R"(["u1"])"},
      {R"({"type":"formula","formula":{"type":"number","number":2.5}})", "2.5"},
      {R"({"type":"formula","formula":{"type":"boolean","boolean":true}})", "true"},
      {R"({"type":"formula","formula":{"type":"string","string":null}})", "null"},
      {R"({"type":"rollup","rollup":{"type":"array","array":[{"type":"number","number":1}]}})",
       "[1]"},
      {R"({"type":"unique_id","unique_id":{"prefix":"TASK","number":7}})", R"("TASK-7")"},
      {R"({"type":"files","files":[{"name":"a.pdf","type":"external"}]})", R"(["a.pdf"])"},
      {R"({"type":"button","button":{}})", "null"},
      {R"({"type":"number"})", "null"},
      {R"("not an object")", "null"},
      // A repeated key counts by its last occurrence; text is escaped as the printer does.
      {R"({"type":"number","number":1,"number":2})", "2"},
      {R"({"type":"rich_text","rich_text":[{"plain_text":"a<"},{"plain_text":"\u2028b"}]})",
       R"("a\u003c\u2028b")"},
      {R"({"type":"number","number":1E2})", "100"},
  };
  for (const auto& [prop, want] : cases) EXPECT_EQ(Typed(prop), want) << prop;
}

// Values only Boost.JSON reads: an integer beyond 64 bits is a double; a number beyond the
// double range has no JSON form, and nothing is written for it.
TEST(AppendTypedValue, NumbersOnlyOneDecoderReads) {
  // Starts non-empty, so the checks also show that earlier text survives both calls.
  std::string out = "x";
  // 10^20 is above the unsigned 64-bit maximum of about 1.8e19, so it arrives as a double, yet is
  // written in full digits without an exponent.
  EXPECT_TRUE(
      AppendTypedValue(out, json::parse(R"({"type":"number","number":100000000000000000000})")));
  EXPECT_EQ(out, "x100000000000000000000");
  EXPECT_FALSE(AppendTypedValue(out, json::parse(R"({"type":"number","number":1e400})")));
  // Unchanged after the refused 1e400: a false return leaves no partial text behind.
  EXPECT_EQ(out, "x100000000000000000000");
}

}  // namespace
}  // namespace quillet::exporting
