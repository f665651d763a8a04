// db list, view, create and update.
#include "commands/db/shared/schema.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <sstream>

#include "commands/db/db_fixtures.h"
#include "render/json.h"
#include "render/output.h"
#include "support/fake_notion.h"
#include "support/list_output.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

// Starts from the fixture and replaces three members, so whatever else the fixture holds stays in
// the reply. Leaving out the cursor writes a JSON null, which goes with has_more being false on a
// last page.
json::object SearchPage(json::array results, bool has_more, const char* cursor = nullptr) {
  json::object page = FixtureJson("search_results.json").as_object();
  page["results"] = std::move(results);
  page["has_more"] = has_more;
  page["next_cursor"] = cursor ? json::value(cursor) : json::value(nullptr);
  return page;
}

// An empty title still makes one text run, with empty plain_text, rather than an empty array. The
// "(untitled)" row in the list test therefore depends on the joined text being empty, not on the
// array being so.
json::value DatabaseEntry(const char* id, const char* title, const char* edited) {
  json::object db = FixtureJson("database.json").as_object();
  db["id"] = id;
  db["title"] = json::array{json::object{{"plain_text", title}}};
  db["last_edited_time"] = edited;
  return db;
}

// Two replies are scripted for the same route and are served in order. The first says there is
// more and hands out cursor "c2", so --all must ask again; the second ends the loop. The limit of
// 5 travels as the page size.
TEST(DbListTest, AllPagesAndTheTable) {
  FakeNotion fake;
  fake.OnJson("POST", "/v1/search",
              SearchPage({DatabaseEntry("d1", "Roadmap", "2024-03-05T09:47:00.000Z"),
                          DatabaseEntry("d2", "", "2024")},
                         true, "c2"));
  fake.OnJson("POST", "/v1/search", SearchPage({DatabaseEntry("d3", "Docs", "")}, false));
  auto r = RunCli(fake, {"db", "list", "--limit", "5", "--all"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The date column keeps the first ten characters of the timestamp: "2024-03-05T09:47:00.000Z"
  // shows as 2024-03-05. The shorter "2024" and the empty string must come through unchanged,
  // without an out-of-range cut.
  EXPECT_EQ(r.out, TableText({"TITLE", "ID", "LAST EDITED"}, {{"Roadmap", "d1", "2024-03-05"},
                                                              {"(untitled)", "d2", "2024"},
                                                              {"Docs", "d3", ""}}));
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].Json(),
            json::parse(R"({"filter":{"value":"database","property":"object"},"page_size":5})"));
  // The second request has to carry the cursor from the first reply; without it the service would
  // return the first page again.
  EXPECT_EQ(reqs[1].Json().at("start_cursor"), "c2");
}

TEST(DbListTest, JsonShapes) {
  FakeNotion fake;
  json::object page = SearchPage({}, false);
  // One scripted reply serves all three runs below, which differ in their flags alone.
  fake.OnJson("POST", "/v1/search", page).Repeatedly();
  auto r = RunCli(fake, {"db", "list", "--format", "json", "--all"});
  // With --all the output is a new object holding just the gathered results, since has_more and
  // next_cursor describe a single page. Without --all the reply is printed as it came.
  EXPECT_EQ(r.out, "{\n  \"results\": []\n}\n");
  r = RunCli(fake, {"db", "list", "--format", "json"});
  EXPECT_EQ(r.out, *render::Indented(page) + "\n");  // the reply whole, extra members too
  r = RunCli(fake, {"db", "list"});
  EXPECT_EQ(r.out, "No results.\n");
  // The fake keeps recording across runs, so index 2 is the third run, the one with neither
  // --limit nor --format. It shows that the default page size is 10.
  EXPECT_EQ(fake.Requests()[2].Json().at("page_size"), 10);
}

TEST(DbViewTest, SchemaTable) {
  FakeNotion fake;
  json::object db = FixtureJson("database.json").as_object();
  fake.OnFixture("GET", std::string("/v1/databases/") + kRoadmapId, "database.json");
  // The argument is a web address ending in an ID without dashes, while the scripted route is
  // built from kRoadmapId. The run succeeds only if the ID is cut out of the address and put in
  // the form the route uses.
  auto r = RunCli(fake, {"db", "view",
                         std::string("https://www.notion.so/acme/Roadmap-") +
                             "81330e48f097419f9c3230ad309e521e"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("🗃️ Roadmap items\n")) << r.out;
  EXPECT_NE(
      r.out.find("ID:             81330e48-f097-419f-9c32-30ad309e521e\n"
                 "URL:            https://www.notion.so/81330e48f097419f9c3230ad309e521e\n\n"),
      std::string::npos)
      << r.out;
  // The expected rows follow the fixture's own property order, so the table must not sort them.
  // The options column is computed with the function the command is meant to agree with, which
  // cannot reveal a mistake in that function; the literal "High, Medium, Low" check below covers
  // that.
  std::vector<std::vector<std::string>> rows;
  for (const auto& kv : db.at("properties").as_object()) {
    std::string type(kv.value().at("type").as_string());
    rows.push_back({kv.key(), type, commands::ExtractSchemaOptions(kv.value().as_object(), type)});
  }
  EXPECT_TRUE(r.out.ends_with(TableText({"PROPERTY", "TYPE", "OPTIONS"}, rows))) << r.out;
  EXPECT_EQ(
      commands::ExtractSchemaOptions(db.at("properties").at("Priority").as_object(), "select"),
      "High, Medium, Low");

  // A database without a url loses the whole URL line, and one without properties prints no table,
  // not even its headings. The output then ends at the blank line after the ID. The fake is
  // cleared first so that the edited object is the scripted answer.
  db.erase("url");
  db["properties"] = json::object();
  fake.Clear();
  fake.OnJson("GET", std::string("/v1/databases/") + kRoadmapId, db);
  r = RunCli(fake, {"db", "view", kRoadmapId});
  EXPECT_EQ(r.out.find("URL:"), std::string::npos);
  EXPECT_TRUE(r.out.ends_with("ID:             81330e48-f097-419f-9c32-30ad309e521e\n\n")) << r.out;
}

// Options are looked up under the member named by the type. An entry that is not an object, such
// as 3, is skipped, but an object without a name still takes a place with empty text, hence the
// trailing separator in "A, ". A number yields nothing even when its definition holds an options
// list.
TEST(ExtractSchemaOptionsTest, Shapes) {
  struct Case {
    const char* def;
    const char* type;
    const char* want;
  } cases[] = {
      {R"({"select":{"options":[{"name":"A"},{"name":"B"}]}})", "select", "A, B"},
      {R"({"status":{"options":[{"name":"A"},3,{"id":"x"}]}})", "status", "A, "},
      {R"({"select":{"options":[]}})", "select", ""},
      {R"({"select":{}})", "select", ""},
      {R"({"number":{"options":[{"name":"A"}]}})", "number", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(commands::ExtractSchemaOptions(json::parse(c.def).as_object(), c.type), c.want)
        << c.def;
}

TEST(DbCreateTest, BodyAndOutput) {
  FakeNotion fake;
  fake.OnFixture("POST", "/v1/databases", "database.json").Repeatedly();
  auto r = RunCli(
      fake, {"db", "create", "54420374595b43639818b5b58448aeeb", "--title", "Tasks", "--props",
             "Status:select(Todo, Doing,Done), Due : date ,Name:rich_text,"
             "Price:number(dollar),Project:relation:1429989fe8ac4effbc8f57f56486db54,"
             "Total:formula(prop(\"A\") * 2)"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The title in this line comes from the command line; the ID and URL come from the reply. The
  // fixture's own title is "Roadmap items", so printing the reply's title would fail here.
  EXPECT_EQ(r.out,
            "✓ Created database: Tasks\n"
            "ID:             81330e48-f097-419f-9c32-30ad309e521e\n"
            "URL:            https://www.notion.so/81330e48f097419f9c3230ad309e521e\n");
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  // The comparison is between parsed values, and Boost.JSON ignores member order within objects,
  // so Name may stand first here though it came third on the command line. Order inside the
  // options array does count.
  EXPECT_EQ(reqs[0].Json(), json::parse(R"({
    "parent": {"page_id": "54420374595b43639818b5b58448aeeb"},
    "title": [{"text": {"content": "Tasks"}}],
    "properties": {"Name": {"rich_text": {}},
                   "Status": {"select": {"options": [{"name": "Todo"}, {"name": "Doing"}, {"name": "Done"}]}},
                   "Due": {"date": {}}, "Price": {"number": {"format": "dollar"}},
                   "Project": {"relation": {"database_id": "1429989fe8ac4effbc8f57f56486db54",
                                            "type": "single_property", "single_property": {}}},
                   "Total": {"formula": {"expression": "prop(\"A\") * 2"}}}})"))
      << reqs[0].body;

  r = RunCli(fake, {"db", "create", "54420374595b43639818b5b58448aeeb", "--title", "T", "--format",
                    "json"});
  EXPECT_EQ(r.out, *render::Indented(FixtureJson("database.json")) + "\n");
  // With no --props the command supplies a schema of its own: one title property called Name.
  EXPECT_EQ(fake.Requests()[1].Json().at("properties"), json::parse(R"({"Name":{"title":{}}})"));

  r = RunCli(fake, {"db", "create", "54420374595b43639818b5b58448aeeb"});
  EXPECT_EQ(r.err, "Error: --title is required\n");
  // The count is still two from the earlier runs, so the missing title was caught before anything
  // was sent.
  EXPECT_EQ(fake.Requests().size(), 2u);
}

TEST(DbUpdateTest, BodiesAndErrors) {
  FakeNotion fake;
  fake.OnFixture("PATCH", std::string("/v1/databases/") + kRoadmapId, "database.json").Repeatedly();
  auto r =
      RunCli(fake, {"db", "update", kRoadmapId, "--title", "New", "--add-prop", "Priority:select"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Database updated\n");
  r = RunCli(fake,
             {"db", "update", kRoadmapId, "--add-prop", "Tags:multi_select", "--format", "json"});
  EXPECT_EQ(r.out, *render::Indented(FixtureJson("database.json")) + "\n");
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 2u);
  // A select with no parentheses sends an empty object, not an empty options list.
  EXPECT_EQ(reqs[0].Json(), json::parse(R"({"title":[{"text":{"content":"New"}}],
                                            "properties":{"Priority":{"select":{}}}})"));
  // The body holds just what was asked for. A title member must be absent when --title is not
  // given, rather than sent empty, which could overwrite the existing title.
  EXPECT_EQ(reqs[1].Json(), json::parse(R"({"properties":{"Tags":{"multi_select":{}}}})"));

  r = RunCli(fake, {"db", "update", kRoadmapId});
  EXPECT_EQ(r.err, "Error: nothing to update. Specify --title or --add-prop\n");
  EXPECT_EQ(fake.Requests().size(), 2u);

  // The success reply was registered to repeat, so it has to be dropped before the refusal can be
  // the answer.
  fake.Clear();
  fake.OnJson("PATCH", std::string("/v1/databases/") + kRoadmapId, ErrorBody("restricted_resource"),
              403);
  r = RunCli(fake, {"db", "update", kRoadmapId, "--title", "x"});
  EXPECT_TRUE(r.err.starts_with("Error: update database: restricted_resource: ")) << r.err;
}

// A schema the service has no type for is refused before any request, naming the types.
TEST(DbSchemaSpecs, BadSpecsAreUsageErrors) {
  // The expected texts are compared as prefixes. The first two stop where the list of types
  // begins, so adding a type to that list does not break them.
  const std::pair<const char*, const char*> cases[] = {
      {"x", "Error: property \"x\" has no type: write NAME:TYPE (the types are title, "},
      {"Due:datetime",
       "Error: property \"Due:datetime\": unknown type \"datetime\"; the types are "},
      {"P:relation",
       "Error: property \"P:relation\": a relation names its database, as "
       "relation:DATABASE-ID\n"},
      {"D:date(x)",
       "Error: property \"D:date(x)\": a date property takes nothing in parentheses\n"},
  };
  for (const auto& [spec, err] : cases) {
    FakeNotion fake;
    auto r = RunCli(fake, {"db", "update", kRoadmapId, "--add-prop", spec});
    EXPECT_EQ(r.status, 1) << spec;
    EXPECT_TRUE(r.err.starts_with(err)) << r.err;
    // Nothing is scripted on this fake, and the empty record shows that the specification was
    // rejected locally.
    EXPECT_TRUE(fake.Requests().empty());
  }
}

}  // namespace
}  // namespace quillet::testing
