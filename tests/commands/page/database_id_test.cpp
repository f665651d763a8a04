// A database's ID given to a page command: the service answers the page request with
// object_not_found, and one request more tells a database from an ID it does not know.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

constexpr const char* kDatabase = "81330e48-f097-419f-9c32-30ad309e521e";
const std::string kPagePath = std::string("/v1/pages/") + kDatabase;
const std::string kDatabasePath = std::string("/v1/databases/") + kDatabase;

json::value NotFound() { return FixtureJson("errors.json").at("object_not_found"); }

TEST(DatabaseAsPage, PageViewShowsItAsDbViewDoes) {
  for (const std::string format : {"", "json"}) {
    FakeNotion fake;
    fake.OnFixture("GET", kDatabasePath, "database.json");
    auto db = RunCli(fake, {"db", "view", kDatabase, "-f", format});
    ASSERT_EQ(db.status, 0) << db.err;

    fake.OnJson("GET", kPagePath, NotFound(), 404);
    fake.OnFixture("GET", kDatabasePath, "database.json");
    auto page = RunCli(fake, {"page", "view", kDatabase, "-f", format});
    EXPECT_EQ(page.status, 0) << page.err;
    EXPECT_EQ(page.out, db.out) << format;
    EXPECT_EQ(fake.Requests().size(), 3u);  // db view's one, then the page and the database
  }
  FakeNotion fake;
  fake.OnFixture("GET", kDatabasePath, "database.json");
  fake.OnJson("GET", kPagePath, NotFound(), 404);
  EXPECT_TRUE(RunCli(fake, {"page", "view", kDatabase}).out.starts_with("🗃️ "));
}

// As `page create --db`: the schema types the arguments and the row goes under the database.
TEST(DatabaseAsPage, PageCreateAddsARow) {
  const json::value row{{"parent", {{"database_id", kDatabase}}},
                        {"properties",
                         {{"Name", {{"title", json::array{{{"text", {{"content", "Launch"}}}}}}}},
                          {"Status", {{"status", {{"name", "Done"}}}}}}}};
  // A title: the create is tried as a page first, refused, and sent again as a row.
  FakeNotion titled;
  titled.OnJson("POST", "/v1/pages", NotFound(), 404);
  titled.OnFixture("GET", kDatabasePath, "database.json");
  titled.OnFixture("POST", "/v1/pages", "page.json");
  auto r = RunCli(titled, {"page", "create", kDatabase, "--title", "Launch", "Status=Done"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("✓ Created: Launch\nID:             953f8bdd-")) << r.out;
  auto requests = titled.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].Json().at("parent"), (json::value{{"page_id", kDatabase}}));
  EXPECT_EQ(requests[2].Json(), row);

  // key=value arguments and no title: the database is asked for first.
  FakeNotion untitled;
  untitled.OnFixture("GET", kDatabasePath, "database.json");
  untitled.OnFixture("POST", "/v1/pages", "page.json");
  r = RunCli(untitled, {"page", "create", kDatabase, "Name=Launch", "Status=Done"});
  EXPECT_EQ(r.status, 0) << r.err;
  requests = untitled.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].Json(), row);

  // A bad value for the schema still fails before anything is created.
  FakeNotion refused;
  refused.OnJson("POST", "/v1/pages", NotFound(), 404);
  refused.OnFixture("GET", kDatabasePath, "database.json");
  r = RunCli(refused, {"page", "create", kDatabase, "--title", "x", "Budget=lots"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Budget"), std::string::npos) << r.err;
  EXPECT_EQ(refused.Requests().size(), 2u);

  // Neither a page nor a database: the errors as before.
  FakeNotion unknown;
  unknown.OnJson("GET", kDatabasePath, NotFound(), 404).Repeatedly();
  unknown.OnJson("POST", "/v1/pages", NotFound(), 404);
  r = RunCli(unknown, {"page", "create", kDatabase, "Name=x"});
  EXPECT_EQ(r.err, "Error: --title is required\n");
  r = RunCli(unknown, {"page", "create", kDatabase, "--title", "x"});
  EXPECT_TRUE(r.err.starts_with("Error: create page: object_not_found: ")) << r.err;
}

TEST(DatabaseAsPage, OtherCommandsSayWhichCommandTakesIt) {
  TempDir dir;
  const std::string file = dir.Write("edit.md", "x\n");
  struct Case {
    std::vector<std::string> args;
    const char* method;
    std::string target;
  } cases[] = {
      {{"page", "set", kDatabase, "Status=Done"}, "GET", kPagePath},
      {{"page", "props", kDatabase}, "GET", kPagePath},
      {{"page", "props", kDatabase, "Status", "-f", "json"},
       "GET",
       kPagePath + "/properties/Status"},
      {{"page", "edit", kDatabase, "--file", file}, "GET", kPagePath},
      {{"page", "delete", kDatabase}, "PATCH", kPagePath},
      {{"page", "restore", kDatabase}, "PATCH", kPagePath},
      {{"page", "move", kDatabase, "--to", "54420374595b43639818b5b58448aeeb"},
       "POST",
       kPagePath + "/move"},
      {{"page", "link", kDatabase, "--prop", "Tasks", "--to", "54420374595b43639818b5b58448aeeb"},
       "GET",
       kPagePath},
      {{"page", "unlink", kDatabase, "--prop", "Tasks", "--from",
        "54420374595b43639818b5b58448aeeb"},
       "GET",
       kPagePath},
  };
  const std::string said = std::string(kDatabase) +
                           " is a database, not a page: use 'quillet db view " + kDatabase +
                           "' or 'quillet db query " + kDatabase + "'";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    FakeNotion fake;
    fake.OnJson(c.method, c.target, NotFound(), 404);
    fake.OnFixture("GET", kDatabasePath, "database.json");
    auto r = RunCli(fake, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("shared with"), std::string::npos) << r.err;
    EXPECT_EQ(fake.Requests().size(), 2u);
  }
}

}  // namespace
}  // namespace quillet::testing
