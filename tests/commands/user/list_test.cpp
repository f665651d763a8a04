/*
 * Runs user list through RunCli against scripted pages and checks the table, the JSON output and
 * the exact requests sent. User picks people from the fixture, UsersPage wraps them in a reply
 * with the wanted paging members, and ScriptPages chains three such replies by cursor. Targets
 * turns the recorded requests into strings, so a test can check both which pages were read and in
 * what order. Tests that run the command twice and count requests call Clear in between, so that
 * the second check covers the second run alone.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <string>
#include <vector>

#include "render/json.h"
#include "support/fake_notion.h"
#include "support/json_error.h"
#include "support/list_output.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

using boost::json::array;
using boost::json::object;
using boost::json::value;

// users.json with its results replaced and its paging members set.
object UsersPage(array results, bool has_more, value next_cursor) {
  return ListPage("users.json", std::move(results), has_more, std::move(next_cursor));
}

// Index 0 is Ada Park, 1 is Tomás Reyes and 2 is Release Notes, the order of the rows in
// kUsersTable.
value User(int i) { return FixtureJson("users.json").at("results").at(i); }

// Three pages: Ada | Tomás | Release Notes, chained by cursors c2 and c3. Pages FIRST to LAST
// are served: those a run is expected to read.
void ScriptPages(FakeNotion& fake, int first = 1, int last = 3) {
  // Each page is tied to the cursor that leads to it, so a run that skips a cursor or sends a
  // wrong one does not get the scripted reply. A call with 2, 2 serves the middle page alone.
  if (first <= 1 && last >= 1)
    fake.OnJson("GET", "/v1/users?page_size=100", UsersPage({User(0)}, true, "c2"));
  if (first <= 2 && last >= 2)
    fake.OnJson("GET", "/v1/users?page_size=100&start_cursor=c2", UsersPage({User(1)}, true, "c3"));
  // No lower bound on first is needed while callers start at page 3 or earlier. The false flag and
  // null cursor end the chain.
  if (last >= 3)
    fake.OnJson("GET", "/v1/users?page_size=100&start_cursor=c3",
                UsersPage({User(2)}, false, nullptr));
}

std::vector<std::string> Targets(const FakeNotion& fake) {
  std::vector<std::string> targets;
  for (const auto& r : fake.Requests()) targets.push_back(r.method + " " + r.target);
  return targets;
}

// The widths are 13 for "Release Notes", 6 for "person" and 36 for an ID with dashes. "Tomás
// Reyes" is 12 bytes but 11 characters and is filled by characters: 2 spaces to reach 13, then the
// 2 that separate columns.
const std::string kUsersTable = "NAME           TYPE    ID                                    \n" +
                                Rule({13, 6, 36}) +
                                "Ada Park       person  ff6562fa-3eae-4fc1-93cd-995638736adf  \n"
                                "Tomás Reyes    person  9f43de80-4a09-454e-90b7-dd5160e0ed22  \n"
                                "Release Notes  bot     89c61194-0532-4205-964d-678dfbbf7330  \n";

TEST(UserList, TableOfOnePage) {
  FakeNotion fake;
  fake.OnFixture("GET", "/v1/users?page_size=100", "users.json");
  // The extra argument is accepted and has no effect on the request or the table.
  auto r = RunCli(fake, {"user", "list", "ignored"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kUsersTable);
  EXPECT_EQ(Targets(fake), (std::vector<std::string>{"GET /v1/users?page_size=100"}));
}

// On a narrow terminal the IDs stay whole: a column that does not fit beside them is left
// out and named on stderr.
TEST(UserList, NarrowTerminalKeepsIdsWhole) {
  FakeNotion fake;
  fake.OnFixture("GET", "/v1/users?page_size=100", "users.json");
  CliOptions terminal;
  terminal.stdout_is_terminal = true;
  // With two spaces after each column the full table is 13 + 6 + 36 + 6 = 61 wide, one more than
  // fits. Without TYPE it is 13 + 36 + 4 = 53.
  terminal.terminal_columns = 60;
  auto r = RunCli(fake, {"user", "list"}, terminal);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* id :
       {"ff6562fa-3eae-4fc1-93cd-995638736adf", "9f43de80-4a09-454e-90b7-dd5160e0ed22",
        "89c61194-0532-4205-964d-678dfbbf7330"})
    EXPECT_NE(r.out.find(id), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.starts_with("NAME           ID  ")) << r.out;
  EXPECT_EQ(r.err, "Note: left out to fit the terminal: TYPE (see them with --wide)\n");
}

TEST(UserList, AllCollectsEveryPageInOrder) {
  FakeNotion fake;
  ScriptPages(fake);
  auto r = RunCli(fake, {"user", "list", "--all"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, kUsersTable);
  // Each cursor is taken from the reply before it, and the reply without one ends the run after
  // three requests.
  EXPECT_EQ(Targets(fake),
            (std::vector<std::string>{"GET /v1/users?page_size=100",
                                      "GET /v1/users?page_size=100&start_cursor=c2",
                                      "GET /v1/users?page_size=100&start_cursor=c3"}));
}

TEST(UserList, AllInJsonModePrintsOnlyTheCollectedResults) {
  FakeNotion fake;
  ScriptPages(fake);
  auto r = RunCli(fake, {"user", "list", "--all", "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Only results is set: the paging members of the single replies have no meaning for the joined
  // list.
  object expected;
  expected["results"] = array{User(0), User(1), User(2)};
  EXPECT_EQ(r.out, *render::Indented(expected) + "\n");
}

// The whole first reply, paging members included, lets a script pass the cursor back.
TEST(UserList, JsonModeWithoutAllPrintsTheFirstReplyAndNeverAsksForMore) {
  FakeNotion fake;
  // Only the first page is scripted although it announces more, and the request count below shows
  // that the cursor was not followed.
  ScriptPages(fake, 1, 1);
  auto r = RunCli(fake, {"user", "list", "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, *render::Indented(UsersPage({User(0)}, true, "c2")) + "\n");
  EXPECT_EQ(fake.Requests().size(), 1u);

  fake.Clear();
  ScriptPages(fake, 1, 1);
  auto text = RunCli(fake, {"user", "list"});
  // NAME is 8 wide here and not 13, because the widths come from the rows shown and "Ada Park" is
  // the only one.
  EXPECT_EQ(text.out, "NAME      TYPE    ID                                    \n" +
                          Rule({8, 6, 36}) +
                          "Ada Park  person  ff6562fa-3eae-4fc1-93cd-995638736adf  \n");
  EXPECT_EQ(fake.Requests().size(), 1u);
}

TEST(UserList, CursorStartsThereWithOrWithoutAll) {
  FakeNotion fake;
  ScriptPages(fake, 2, 2);
  auto one = RunCli(fake, {"user", "list", "--cursor", "c2", "-f", "json"});
  // The reply is printed with its own next cursor, c3, so the caller can go on from there.
  EXPECT_EQ(one.out, *render::Indented(UsersPage({User(1)}, true, "c3")) + "\n");
  EXPECT_EQ(Targets(fake),
            (std::vector<std::string>{"GET /v1/users?page_size=100&start_cursor=c2"}));

  fake.Clear();
  // Pages 2 and 3 are served, but not page 1: with --all the run must start at the given cursor
  // and not at the beginning.
  ScriptPages(fake, 2);
  auto rest = RunCli(fake, {"user", "list", "--cursor", "c2", "--all"});
  EXPECT_EQ(rest.status, 0) << rest.err;
  EXPECT_EQ(rest.out, "NAME           TYPE    ID                                    \n" +
                          Rule({13, 6, 36}) +
                          "Tomás Reyes    person  9f43de80-4a09-454e-90b7-dd5160e0ed22  \n"
                          "Release Notes  bot     89c61194-0532-4205-964d-678dfbbf7330  \n");
  EXPECT_EQ(Targets(fake),
            (std::vector<std::string>{"GET /v1/users?page_size=100&start_cursor=c2",
                                      "GET /v1/users?page_size=100&start_cursor=c3"}));
}

TEST(UserList, CursorIsEscapedIntoTheQuery) {
  FakeNotion fake;
  // Scripted without a query, which the fake accepts for requests that carry one. The reply only
  // lets the run finish; the check is on the request.
  fake.OnJson("GET", "/v1/users", UsersPage({}, false, nullptr));
  RunCli(fake, {"user", "list", "--cursor", "a&page_size=1#x"});
  // Unescaped, the & would begin a second page_size parameter and the # would cut off the rest as
  // a fragment. They become %26 and %23, and = becomes %3D.
  EXPECT_EQ(
      Targets(fake),
      (std::vector<std::string>{"GET /v1/users?page_size=100&start_cursor=a%26page_size%3D1%23x"}));
}

TEST(UserList, NothingCollected) {
  struct Case {
    std::vector<std::string> args;
    const char* reply;
    const char* out;
  };
  // A missing results member and a list holding no objects are reported like an empty list, with
  // status 0.
  const Case cases[] = {
      {{"user", "list"},
       R"({"results":[],"has_more":false,"next_cursor":null})",
       "No users found.\n"},
      {{"user", "list"}, R"({"has_more":false})", "No users found.\n"},
      {{"user", "list"}, R"({"results":[1,"x",null],"has_more":false})", "No users found.\n"},
      {{"user", "list", "--all", "-f", "json"},
       R"({"results":[],"has_more":false,"next_cursor":null})",
       "{\n  \"results\": []\n}\n"},
  };
  for (const auto& c : cases) {
    FakeNotion fake;
    fake.On("GET", "/v1/users", 200, c.reply);
    auto r = RunCli(fake, c.args);
    EXPECT_EQ(r.status, 0) << c.reply;
    EXPECT_EQ(r.out, c.out) << c.reply;
  }
}

// A list the service cannot continue is not shown as if it were whole.
TEST(UserList, AllFailsWhenMoreIsClaimedWithoutACursor) {
  FakeNotion fake;
  // has_more is true but the cursor is null, so there is nothing to continue from. The run must
  // stop after this reply instead of asking for the first page again, and the user already
  // received is not printed.
  fake.OnJson("GET", "/v1/users", UsersPage({User(0)}, true, nullptr));
  auto r = RunCli(fake, {"user", "list", "--all"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: the service repeated a cursor\n");
  EXPECT_EQ(fake.Requests().size(), 1u);
}

// Pages already received are dropped: only the error is printed.
TEST(UserList, ErrorOnALaterPageLeavesOnlyTheError) {
  FakeNotion fake;
  for (const char* format : {"text", "json"}) {
    // One fake serves both formats, so each pass scripts its own first page and its own five
    // refusals.
    fake.OnJson("GET", "/v1/users?page_size=100", UsersPage({User(0)}, true, "c2"));
    // A refused request is tried five times in all.
    for (int i = 0; i < 5; ++i)
      fake.OnJson("GET", "/v1/users?page_size=100&start_cursor=c2",
                  FixtureJson("errors.json").at("rate_limited"), 429);
    auto r = RunCli(fake, {"user", "list", "--all", "-f", format});
    EXPECT_EQ(r.status, 1) << format;
    EXPECT_EQ(r.out, "") << format;
    // Wrapping the literal in std::string compares the text; two const char* would compare
    // addresses.
    if (format == std::string("json")) {
      // The same report as a JSON object: the hint in its own member.
      EXPECT_TRUE(JsonErrorMember(r.err, "message").starts_with("rate_limited: ")) << r.err;
      // In JSON the hint stands without the arrow and indent that the text form puts before it.
      EXPECT_EQ(JsonErrorMember(r.err, "hint"), "Too many requests. Wait a moment and try again");
      continue;
    }
    EXPECT_TRUE(r.err.starts_with("Error: rate_limited: ")) << r.err;
    EXPECT_TRUE(r.err.ends_with("\n  → Too many requests. Wait a moment and try again\n")) << r.err;
  }
}

}  // namespace
}  // namespace quillet::testing
