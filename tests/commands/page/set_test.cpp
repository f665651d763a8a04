/*
 * Checks that page set turns key=value arguments into typed property values. The command first
 * GETs the page to learn each property's type, then sends one PATCH with all the values, so
 * requests[0] is the read and requests[1] the write. Bad arguments have to stop the run before the
 * PATCH, and failures of either request are reported under the step that failed.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

constexpr const char* kPage = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";
const std::string kPagePath = std::string("/v1/pages/") + kPage;

TEST(PageSetTest, ValuesAreTypedByThePageOwnProperties) {
  FakeNotion fake;
  fake.OnFixture("GET", kPagePath, "page.json");
  fake.OnFixture("PATCH", kPagePath, "page.json");
  // Two edge cases sit among these values. "Summary=a=b" is split at the first "=", leaving "a=b"
  // as the value, and Budget is given twice, so the later 43 replaces 42.
  auto r = RunCli(fake, {"page", "set", kPage, "Status=Done", "Name=My New Title", "Budget=42",
                         "Summary=a=b", "Budget=43"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Properties updated\n");
  auto requests = fake.Requests();
  // Five assignments still make one read and one write.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[1].method, "PATCH");
  // The array and object types are spelled out because Boost.JSON reads a braced list of
  // string-keyed pairs as an object, and the service's text values are arrays.
  json::value text = json::array{json::object{{"text", {{"content", "My New Title"}}}}};
  json::value summary = json::array{json::object{{"text", {{"content", "a=b"}}}}};
  EXPECT_EQ(requests[1].Json(), (json::value{{"properties",
                                              {{"Status", {{"status", {{"name", "Done"}}}}},
                                               {"Name", {{"title", text}}},
                                               {"Budget", {{"number", 43}}},
                                               {"Summary", {{"rich_text", summary}}}}}}));
}

TEST(PageSetTest, JsonModePrintsTheUpdatedPage) {
  FakeNotion fake;
  fake.OnFixture("GET", kPagePath, "page.json");
  fake.OnFixture("PATCH", kPagePath, "page.json");
  auto r = RunCli(fake, {"page", "set", kPage, "Approved=yes", "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json::parse(r.out), FixtureJson("page.json"));
  // The word "yes" has to reach the service as a JSON boolean, not as a string.
  EXPECT_EQ(fake.Requests()[1].Json(),
            (json::value{{"properties", {{"Approved", {{"checkbox", true}}}}}}));
}

// The checkbox words of filters, in any letter case.
TEST(PageSetTest, CheckboxWordsInAnyCase) {
  struct Case {
    std::vector<std::string> values;
    bool approved, blocked;
  } cases[] = {
      {{"Approved=Yes", "Blocked=NO"}, true, false},
      {{"Approved=TRUE", "Blocked=False"}, true, false},
      {{"Approved=0", "Blocked=1"}, false, true},
  };
  for (const auto& c : cases) {
    FakeNotion fake;
    fake.OnFixture("GET", kPagePath, "page.json");
    fake.OnFixture("PATCH", kPagePath, "page.json");
    std::vector<std::string> args = {"page", "set", kPage};
    args.insert(args.end(), c.values.begin(), c.values.end());
    auto r = RunCli(fake, args);
    // A failed run may have sent no PATCH, so the test must stop here before indexing the second
    // request.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fake.Requests()[1].Json(), (json::value{{"properties",
                                                       {{"Approved", {{"checkbox", c.approved}}},
                                                        {"Blocked", {{"checkbox", c.blocked}}}}}}))
        << c.values[0];
  }
}

// An item without "=" is refused before the page is fetched; the rest before the PATCH.
TEST(PageSetTest, BadArgumentsChangeNothing) {
  // One refused command line and its exact error. fetched tells whether the page is read before
  // the refusal: it is false where the argument's form alone is wrong.
  struct Case {
    std::vector<std::string> values;
    const char* err;
    bool fetched = true;
  };
  // The first case puts a good assignment before an unknown name: the good one must not be written
  // on its own. The second shows that property names are matched with their letter case, and the
  // last that "Y" is not among the accepted checkbox words.
  const Case cases[] = {
      {{"Status=Done", "Nope=1"}, "Error: property \"Nope\" not found on page\n"},
      {{"status=Done"}, "Error: property \"status\" not found on page\n"},
      {{"Status=Done", "Status"},
       "Error: invalid property format \"Status\", expected key=value\n",
       false},
      {{"Approved=Y"},
       "Error: value \"Y\" for checkbox property \"Approved\" is not true/yes/1 or false/no/0\n"},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    if (c.fetched) fake.OnFixture("GET", kPagePath, "page.json");
    std::vector<std::string> args = {"page", "set", kPage};
    args.insert(args.end(), c.values.begin(), c.values.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    // A count of one here means that the page was read and no PATCH followed.
    ASSERT_EQ(fake.Requests().size(), c.fetched ? 1u : 0u) << c.err;
    if (c.fetched) {
      EXPECT_EQ(fake.Requests()[0].method, "GET");
    }
  }
}

TEST(PageSetTest, ServiceErrorsAreWrapped) {
  json::value errors = FixtureJson("errors.json");
  FakeNotion fake;
  fake.OnJson("GET", kPagePath, errors.at("object_not_found"), 404);
  // After the 404 for the page, the same ID is answered as missing among databases too, so the
  // page error is the one reported.
  fake.OnJson("GET", std::string("/v1/databases/") + kPage, errors.at("object_not_found"), 404);
  auto r = RunCli(fake, {"page", "set", kPage, "Status=Done"});
  EXPECT_TRUE(r.err.starts_with("Error: get page: object_not_found: ")) << r.err;

  FakeNotion refusing;
  // The read succeeds here, so the failure comes from the PATCH and the message names "set
  // properties" instead of "get page".
  refusing.OnFixture("GET", kPagePath, "page.json");
  refusing.OnJson("PATCH", kPagePath, errors.at("validation_error_property_name"), 400);
  r = RunCli(refusing, {"page", "set", kPage, "Status=Done"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: set properties: validation_error: ")) << r.err;
}

}  // namespace
}  // namespace quillet::testing
