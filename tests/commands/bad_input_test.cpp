// Bad values on the command line fail with their exact error before any request that would
// act on them: filters per property type, sorts, output formats, flags, property items, the
// output file and the editor.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <map>

#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

constexpr const char* kDb = "81330e48-f097-419f-9c32-30ad309e521e";

// The end of the error line, then the lines that follow a usage error.
std::string Hint(const std::string& use, const std::string& path) {
  // The text begins by ending the error line and closes with its own newline, so a caller joins it
  // straight to the message and adds nothing after it.
  return "\n\nUsage: " + use + "\nRun '" + path + " --help' for more.\n";
}

// Reduces each request to "METHOD path" in the order sent, so one comparison checks the number,
// the order and the targets of the requests.
std::vector<std::string> Sent(const FakeNotion& fake) {
  std::vector<std::string> out;
  for (const auto& r : fake.Requests()) out.push_back(r.method + " " + r.path);
  return out;
}

// The schema is read (it decides what a filter means); the query is never sent.
TEST(BadInput, FilterAndSortValuesOfDbQuery) {
  // err holds only the message; the "Error: " in front and the newline after it are added where it
  // is compared. Each message repeats the whole filter as typed, then names the property and its
  // type, which is why the schema must have been read first.
  struct Case {
    std::vector<std::string> flags;
    std::string err;
  } cases[] = {
      {{"-F", "Approved=maybe"},
       R"(invalid filter "Approved=maybe": value "maybe" for checkbox property "Approved" is not true/yes/1 or false/no/0)"},
      {{"-F", "Budget>lots"},
       R"(invalid filter "Budget>lots": value "lots" for number property "Budget" is not a number)"},
      {{"-F", "Due!=2026-01-01"},
       R"(invalid filter "Due!=2026-01-01": operator "!=" is not supported for date property "Due"; a date takes =, <, <=, > or >=)"},
      {{"-F", "Updated!=2026-01-01"},
       R"(invalid filter "Updated!=2026-01-01": operator "!=" is not supported for last_edited_time property "Updated"; a date takes =, <, <=, > or >=)"},
      {{"-F", "Assignees=Ada"},
       R"(invalid filter "Assignees=Ada": value "Ada" for people property "Assignees" is not a user ID, a member's e-mail or "me")"},
      {{"-F", "Tasks=Launch"},
       R"(invalid filter "Tasks=Launch": value "Launch" for relation property "Tasks" is not a page ID or link)"},
      {{"-F", "Health=ok"},
       R"(invalid filter "Health=ok": formula property "Health" cannot be filtered with an expression; use --filter-json)"},
      {{"-F", "Estimate total>3"},
       R"(invalid filter "Estimate total>3": rollup property "Estimate total" cannot be filtered with an expression; use --filter-json)"},
  };
  for (const auto& c : cases) {
    // A new fake for each case keeps the request list to this one run.
    FakeNotion fake;
    fake.OnFixture("GET", std::string("/v1/databases/") + kDb, "database.json");
    std::vector<std::string> args{"db", "query", kDb};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: " + c.err + "\n");
    // Exactly one GET is expected. A query sent in spite of the bad filter would show up here as a
    // second entry.
    EXPECT_EQ(Sent(fake), std::vector<std::string>{"GET /v1/databases/" + std::string(kDb)})
        << c.err;
  }
}

// What the command line alone shows to be wrong costs no request: item syntax, raw JSON,
// sorts, the output file and the editor are checked before the schema, page or rows are read.
TEST(BadInput, CommandLineCheckedBeforeTheFirstRequest) {
  constexpr const char* kPage = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";
  // Declared before the cases because their arguments and expected messages are built from its
  // paths. The file "plain" is a regular file used as if it were a directory, which gives the "not
  // a directory" error.
  TempDir dir;
  // Some cases carry two mistakes to pin down the order of checks. "Approved=maybe" can only be
  // judged against the schema, while "Done" without "=" and the sort direction "sideways" are
  // wrong by themselves, so the latter are what gets reported. env is empty by default, and only
  // the VISUAL case fills it in.
  struct Case {
    std::vector<std::string> args;
    std::string err;
    std::map<std::string, std::string> env = {};
  } cases[] = {
      {{"db", "add", kDb, "Name=x", "Task"},
       R"(invalid property format "Task", expected key=value)"},
      {{"page", "create", kDb, "--db", "Name=x", "Status"},
       R"(invalid property format "Status", expected key=value)"},
      {{"page", "set", kPage, "Approved=maybe", "Done"},
       R"(invalid property format "Done", expected key=value)"},
      {{"db", "query", kDb, "--filter-json", "{bad"}, "invalid --filter-json: syntax error"},
      {{"db", "query", kDb, "-F", "Approved=maybe", "-s", "Due:sideways"},
       R"(invalid sort "Due:sideways": direction "sideways" is not one of asc, desc, ascending, descending)"},
      {{"db", "export", kDb, "-o", dir.File("missing/dir/x.csv")},
       "create output file: open " + dir.File("missing/dir/x.csv") + ": no such file or directory"},
      {{"db", "export", kDb, "--output", dir.path()},
       "create output file: open " + dir.path() + ": is a directory"},
      {{"db", "export", kDb, "-o", dir.Write("plain", "") + "/x.csv"},
       "create output file: open " + dir.File("plain") + "/x.csv: not a directory"},
      {{"page", "edit", kPage, "--editor", "quillet-no-such-editor"},
       R"(editor failed: exec: "quillet-no-such-editor": executable file not found in $PATH)"},
      {{"page", "edit", kPage},
       R"(editor failed: exec: "quillet-no-such-editor": executable file not found in $PATH)",
       {{"VISUAL", "quillet-no-such-editor"}}},
      {{"page", "edit", kPage, "--editor", dir.File("no/editor")},
       "editor failed: fork/exec " + dir.File("no/editor") + ": no such file or directory"},
      {{"page", "edit", kPage, "--file", dir.File("kept.md")},
       "read edited file: open " + dir.File("kept.md") + ": no such file or directory"},
  };
  for (const auto& c : cases) {
    // No reply is set up, since a run that stops at its command line has nothing to ask for.
    FakeNotion fake;
    CliOptions options;
    options.env = c.env;
    auto r = RunCli(fake, c.args, options);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: " + c.err + "\n");
    EXPECT_TRUE(fake.Requests().empty()) << c.err;
  }
}

// "me" in a people filter is the integration's own user, asked for once.
TEST(BadInput, PeopleFilterOfMeAsksForTheOwnUser) {
  FakeNotion fake;
  fake.OnFixture("GET", std::string("/v1/databases/") + kDb, "database.json");
  fake.OnFixture("GET", "/v1/users/me", "user_me.json");
  fake.On("POST", std::string("/v1/databases/") + kDb + "/query", 200,
          R"({"object":"list","results":[],"has_more":false,"next_cursor":null})");
  // Two filters name "me", one with = and one with !=, so a lookup made for each filter would
  // raise the request count to four. The sort directions are in mixed case and must still come out
  // as "descending" and "ascending".
  auto r = RunCli(fake, {"db", "query", kDb, "-F", "Assignees=me", "-F", "Updated by!=me", "-s",
                         "Due:DESC", "-s", "Name:Ascending"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto sent = fake.Requests();
  // The order is schema, own user, query. This has to be an ASSERT because the lines below index
  // into the list.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].path, "/v1/users/me");
  // This is the ID that the user_me.json reply must carry for the comparison below to hold.
  const std::string me = "6704e624-9338-4232-a2d6-9f4495c1376f";
  // Both sides are compared as parsed JSON, so spacing and member order do not matter, but an
  // extra member would fail. Several filters are joined under "and" in the order given, and !=
  // becomes does_not_contain.
  EXPECT_EQ(sent[2].Json(), boost::json::parse(R"({"filter":{"and":[
      {"property":"Assignees","people":{"contains":")" +
                                               me + R"("}},
      {"property":"Updated by","last_edited_by":{"does_not_contain":")" +
                                               me + R"("}}]},
      "sorts":[{"property":"Due","direction":"descending"},{"property":"Name","direction":"ascending"}]})"));
}

// Flag values the parser refuses: nothing is sent, and the usage line follows.
TEST(BadInput, FlagValues) {
  // The message names both spellings of a flag, "-f, --format", whichever one was typed. err
  // already ends in the newline that Hint supplies, so unlike the tables above nothing is added to
  // it when compared.
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"search", "--format", "yaml"},
       "invalid argument \"yaml\" for \"-f, --format\" flag: must be one of json, ndjson, md, table, text" +
           Hint("quillet search [query] [flags]", "quillet search")},
      {{"user", "me", "-f", "csv"},
       "invalid argument \"csv\" for \"-f, --format\" flag: must be one of json, ndjson, md, table, text" +
           Hint("quillet user me [flags]", "quillet user me")},
      {{"search", "--limt", "5"},
       "unknown flag: --limt\nDid you mean --limit?" +
           Hint("quillet search [query] [flags]", "quillet search")},
      {{"db", "query", kDb, "--filtr", "A=b"},
       "unknown flag: --filtr\nDid you mean --filter?" +
           Hint("quillet db query <db-id|url> [flags]", "quillet db query")},
  };
  for (const auto& c : cases) {
    FakeNotion fake;
    auto r = RunCli(fake, c.args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: " + c.err);
    EXPECT_TRUE(fake.Requests().empty()) << c.err;
  }
}

// Output formats are matched in any letter case.
TEST(BadInput, FormatInAnyCase) {
  FakeNotion fake;
  fake.OnFixture("GET", "/v1/users/me", "user_me.json");
  auto r = RunCli(fake, {"user", "me", "--format", "JSON"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(boost::json::parse(r.out).is_object()) << r.out;
}

}  // namespace
}  // namespace quillet::testing

namespace quillet::testing {
namespace {

// A search service of `total` pages of results, served in the page sizes asked for.
void ServeSearch(FakeNotion& fake, int total) {
  // The cursor is simply the index of the next result, written as a decimal string. With a total
  // of 130 and a page size of 100, the first call returns p0 to p99 with next_cursor "100", and
  // the second returns p100 to p129 with has_more false and a null cursor. The handler keeps its
  // own copy of total because it runs after this function has returned.
  fake.OnCall("POST", "/v1/search",
              [total](const RecordedRequest& r) {
                auto body = r.Json().as_object();
                const int size = static_cast<int>(body.at("page_size").as_int64());
                const int from = body.contains("start_cursor")
                                     ? std::stoi(std::string(body.at("start_cursor").as_string()))
                                     : 0;
                // Stops at the last result when the page asked for reaches past it; from 100 with
                // size 100 and total 130 this gives 130, not 200.
                const int to = std::min(total, from + size);
                boost::json::array results;
                for (int i = from; i < to; ++i)
                  results.push_back(boost::json::object{{"object", "page"},
                                                        {"id", "p" + std::to_string(i)},
                                                        {"properties", boost::json::object()}});
                boost::json::object reply{
                    {"object", "list"}, {"results", results}, {"has_more", to < total}};
                reply["next_cursor"] =
                    to < total ? boost::json::value(std::to_string(to)) : nullptr;
                Reply out;
                out.body = boost::json::serialize(reply);
                return out;
              })
      .Repeatedly();
}

// Lists what each request asked for, not what it got back, so a short last page still shows its
// full requested size.
std::vector<std::int64_t> PageSizes(const FakeNotion& fake) {
  std::vector<std::int64_t> sizes;
  for (const auto& r : fake.Requests()) sizes.push_back(r.Json().at("page_size").as_int64());
  return sizes;
}

// A limit above the service's page size is reached in several pages, and no further.
TEST(Limits, AboveOnePageFetchesUntilReached) {
  // A limit of 250 is split as 100, 100 and 50, so the last page asks only for what is still
  // wanted. A limit of 100 must not cause a second request although more results exist. With a
  // limit of 500 over 130 results, the second request still asks for 100 because 400 are wanted;
  // it gets 30, and has_more false ends the loop.
  struct Case {
    std::int64_t limit;
    int total;
    std::vector<std::int64_t> sizes;
    std::size_t results;
    bool has_more;
  } cases[] = {
      {250, 1000, {100, 100, 50}, 250, true},
      {100, 1000, {100}, 100, true},
      {500, 130, {100, 100}, 130, false},
  };
  for (const auto& c : cases) {
    FakeNotion fake;
    ServeSearch(fake, c.total);
    auto r = RunCli(fake, {"search", "--limit", std::to_string(c.limit), "-f", "json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(PageSizes(fake), c.sizes) << c.limit;
    auto out = boost::json::parse(r.out).as_object();
    EXPECT_EQ(out.at("results").as_array().size(), c.results) << c.limit;
    EXPECT_EQ(out.at("has_more").as_bool(), c.has_more) << c.limit;
    // The cursor is where a later run goes on.
    if (c.has_more) {
      // Because the cursor is an index, it equals the number of results already printed: after 250
      // results it is "250", which is p250, the first one not shown.
      EXPECT_EQ(std::string(out.at("next_cursor").as_string()), std::to_string(c.results))
          << c.limit;
    }
  }
  // The table shows them all, too.
  FakeNotion fake;
  ServeSearch(fake, 1000);
  auto r = RunCli(fake, {"search", "--limit", "150"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Numbering starts at p0, so p149 is the 150th and last result. p150 exists in the service and
  // would appear if the limit were overrun by one.
  EXPECT_NE(r.out.find(" p149 "), std::string::npos);
  EXPECT_EQ(r.out.find(" p150 "), std::string::npos);
}

TEST(Limits, ZeroOrNegativeIsAUsageError) {
  // The refused value must stay the last argument of each line, because the expected message is
  // built from args.back(). Values such as -5 are read as the value of the flag before them, not
  // as flags of their own.
  const std::vector<std::vector<std::string>> lines = {
      {"search", "--limit", "0"},
      {"search", "-l", "-5"},
      {"page", "list", "--limit", "0"},
      {"db", "list", "-l", "-1"},
      {"db", "query", "1429989fe8ac4effbc8f57f56486db54", "--limit", "0"},
  };
  for (const auto& args : lines) {
    FakeNotion fake;
    auto r = RunCli(fake, args);
    const std::string what = ::testing::PrintToString(args);
    EXPECT_EQ(r.status, 1) << what;
    // Only the start is compared, since the usage text after it differs between the commands.
    EXPECT_TRUE(r.err.starts_with("Error: invalid argument \"" + args.back() +
                                  "\" for \"-l, --limit\" flag: must be at least 1\n\nUsage: "))
        << what << r.err;
    EXPECT_TRUE(fake.Requests().empty()) << what;
  }
}

// db export's own format: listed values, any letter case, and -f as well as --format.
TEST(Formats, DbExport) {
  FakeNotion fake;
  auto bad = RunCli(fake, {"db", "export", "1429989fe8ac4effbc8f57f56486db54", "--format", "xml"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(
      bad.err,
      "Error: invalid argument \"xml\" for \"-f, --format\" flag: must be one of csv, json, md, ndjson" +
          Hint("quillet db export <db-id|url> [flags]", "quillet db export"));
  // Must come before the second run: both runs share this fake, and the export below does send
  // requests.
  EXPECT_TRUE(fake.Requests().empty());

  const std::string db = "81330e48-f097-419f-9c32-30ad309e521e";
  fake.OnFixture("GET", "/v1/databases/" + db, "database.json");
  boost::json::value rows = FixtureJson("query_results.json");  // the only page
  // The fixture is changed to say that nothing follows, so the export ends after this one reply
  // instead of asking for a next page.
  rows.as_object()["has_more"] = false;
  rows.as_object()["next_cursor"] = nullptr;
  fake.OnJson("POST", "/v1/databases/" + db + "/query", rows);
  auto upper = RunCli(fake, {"db", "export", db, "-f", "JSON"});
  ASSERT_EQ(upper.status, 0) << upper.err;
  // An export is a bare array of rows, unlike the service's list reply, which is an object with a
  // results member.
  EXPECT_TRUE(boost::json::parse(upper.out).is_array()) << upper.out.substr(0, 200);
}

}  // namespace
}  // namespace quillet::testing
