// Databases of data sources (Notion-Version 2026-03-11) through every db command and
// page create --db, and the door from the default version: one failed request, then the
// newer version's, nothing written twice, one note.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <map>
#include <sstream>

#include "support/data_source_fake.h"
#include "support/run_cli.h"
#include "support/sdk_body_check.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;
using namespace data_sources;

// Under this version rows and schema belong to a data source, and the database is only the
// container around it.
constexpr const char* kLatest = "2026-03-11";

// Serves the same databases to every test and offers ways to look at the traffic. The requests add
// up over a test, so a test either notes where a run starts or calls Reset() to begin a new phase.
class DataSourcesTest : public ::testing::Test {
 protected:
  DataSourcesTest() {
    Serve(fake_);
    fake_.SkipVerify();  // every route answers; each test says which it expects
  }
  // Runs after each test body, so a request to a path that is not served fails the test even if
  // the body does not look for it. It has to be an EXPECT, since GoogleTest's ASSERT macros return
  // a value-less result and cannot be used in a destructor.
  ~DataSourcesTest() override { EXPECT_TRUE(fake_.Unmatched().empty()); }

  // Runs a command with the newer version chosen openly. That skips the default version's first
  // failed request and its note, so the expected calls and error texts are the bare ones.
  CliResult Latest(std::vector<std::string> args) {
    args.insert(args.end(), {"--notion-version", kLatest});
    return RunCli(fake_, args);
  }
  // "METHOD path" of each request since `from`.
  std::vector<std::string> Calls(std::size_t from = 0) const {
    // With `from` set to the number of requests before a run, this gives that run's calls alone. A
    // value at or past the end gives an empty list.
    std::vector<std::string> out;
    const auto requests = fake_.Requests();
    for (std::size_t i = from; i < requests.size(); ++i)
      out.push_back(requests[i].method + " " + requests[i].path);
    return out;
  }
  // Counts by method and path. Queries and searches are reads although they are sent with POST, so
  // they are left out. The answer is not looked at: a PATCH that the service refused counts too.
  std::size_t Writes() const {
    std::size_t n = 0;
    for (const auto& r : fake_.Requests())
      if (r.method == "PATCH" ||
          (r.method == "POST" && !r.path.ends_with("/query") && r.path != "/v1/search"))
        ++n;
    return n;
  }
  // Needs at least one recorded request. It returns a copy, which stays valid when the fake is
  // cleared.
  RecordedRequest Last() const { return fake_.Requests().back(); }
  // A new phase: the requests so far forgotten, every route served again.
  void Reset() {
    // Checked before clearing, while the requests of the ending phase are still there. The
    // destructor sees only the last phase.
    EXPECT_TRUE(fake_.Unmatched().empty());
    fake_.Clear();
    // Clear() drops the routes together with the requests, so both steps of the constructor have
    // to be repeated.
    Serve(fake_);
    fake_.SkipVerify();
  }

  FakeNotion fake_;
  TempDir dir_;
};

// These two are request paths and not bare IDs. The commands are given kOneDb, and the paths serve
// to build the expected calls.
const std::string kDb = std::string("/v1/databases/") + kOneDb;
const std::string kSource = std::string("/v1/data_sources/") + kOneSource;

// Every command on a database of one source: the container, then the source's schema, then
// the rows under the source. The bodies are what the SDK's types of 2026-03-11 accept.
TEST_F(DataSourcesTest, EveryCommandReachesTheOnlySource) {
  // Two rows, which is why add-bulk is expected to send two page POSTs after a single lookup of
  // container and schema.
  const std::string rows =
      dir_.Write("rows.json", R"([{"Name":"A","Status":"Todo"},{"Name":"B"}])");
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> calls;
  };
  // Each list must match completely and in order. A title belongs to the container, so changing it
  // alone needs no look at the source. Adding a property as well brings in the source's schema and
  // a second PATCH. Setting a relation on a page asks only for the page itself.
  const std::vector<Case> cases = {
      {{"db", "view", kOneDb}, {"GET " + kDb, "GET " + kSource}},
      {{"db", "query", kOneDb, "--filter", "Status=Todo", "--sort", "Name:asc"},
       {"GET " + kDb, "GET " + kSource, "POST " + kSource + "/query"}},
      {{"db", "query", kOneDb, "--all"},
       {"GET " + kDb, "GET " + kSource, "POST " + kSource + "/query"}},
      {{"db", "export", kOneDb, "--format", "csv"},
       {"GET " + kDb, "GET " + kSource, "POST " + kSource + "/query"}},
      {{"db", "add", kOneDb, "Name=Task", "Status=Done"},
       {"GET " + kDb, "GET " + kSource, "POST /v1/pages"}},
      {{"db", "add-bulk", kOneDb, "--file", rows},
       {"GET " + kDb, "GET " + kSource, "POST /v1/pages", "POST /v1/pages"}},
      {{"page", "create", kOneDb, "--db", "Name=Row", "--body", "Hello"},
       {"GET " + kDb, "GET " + kSource, "POST /v1/pages"}},
      {{"db", "update", kOneDb, "--title", "Renamed", "--add-prop", "Due:date"},
       {"GET " + kDb, "GET " + kSource, "PATCH " + kDb, "PATCH " + kSource}},
      {{"db", "update", kOneDb, "--title", "Renamed"}, {"GET " + kDb, "PATCH " + kDb}},
      // A relation names its target's data source, found through the target database.
      {{"db", "create", kParentPage, "--title", "Notes", "--props",
        std::string("Status:select(A,B),Project:relation:") + kOneDb},
       {"GET " + kDb, "GET " + kSource, "POST /v1/databases"}},
      {{"page", "set", kRowPage, std::string("Related=") + kRowPage},
       {"GET /v1/pages/" + std::string(kRowPage), "PATCH /v1/pages/" + std::string(kRowPage)}},
  };
  for (const Case& c : cases) {
    // All cases share one fake. This index marks where the case's own requests start.
    const std::size_t before = fake_.Requests().size();
    auto r = Latest(c.args);
    EXPECT_EQ(r.status, 0) << c.args[1] << ": " << r.err;
    EXPECT_EQ(Calls(before), c.calls) << c.args[1];
  }
  // Includes the lookups, so no step of a command may fall back to the default version.
  for (const auto& r : fake_.Requests()) EXPECT_EQ(r.Header("notion-version"), kLatest);

  // The bodies that differ from 2022-06-28's.
  json::value created;
  json::value created_db;
  // Later matches overwrite earlier ones. Four page POSTs were sent, by add, add-bulk twice and
  // page create, so `created` ends up as the body of page create.
  for (const auto& r : fake_.Requests()) {
    if (r.method == "POST" && r.path == "/v1/pages") created = r.Json();
    if (r.method == "POST" && r.path == "/v1/databases") created_db = r.Json();
  }
  // A row's parent is the data source, with its type spelled out. The default version sends a bare
  // database_id here.
  EXPECT_EQ(created.at("parent"),
            json::parse(std::string(R"({"type":"data_source_id","data_source_id":")") + kOneSource +
                        "\"}"));
  EXPECT_EQ(created_db.at("parent"),
            json::parse(std::string(R"({"type":"page_id","page_id":")") + kParentPage + "\"}"));
  // The properties have moved from the top level into initial_data_source, and must not be sent in
  // both places.
  EXPECT_EQ(created_db.as_object().count("properties"), 0u);
  // The command was given the target as a database ID, but the relation has to name the data
  // source. That is why the create case starts with two reads.
  EXPECT_EQ(created_db.at("initial_data_source").at("properties").at("Project").at("relation"),
            json::parse(std::string(R"({"data_source_id":")") + kOneSource +
                        R"(","type":"single_property","single_property":{}})"));
  // The check against the SDK's types needs them installed. Elsewhere it is skipped, and the
  // comparisons above are what remains.
  if (SdkTypesInstalled()) EXPECT_EQ(SdkTypeErrors(fake_.Requests()), "");
}

// Several sources: --source picks one by name (any letter case) or ID, a source's own ID
// works without it, and without either the command fails before any write, listing them.
TEST_F(DataSourcesTest, SeveralSourcesArePickedOrListed) {
  const std::string archive = std::string("/v1/data_sources/") + kTwoArchive;
  // The four ways to reach the Archive source: its name, the name in lower case, its ID, and a
  // link that ends in the source's own ID, where no --source is needed.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"db", "add", kTwoDb, "Name=X", "--source", "Archive"},
        std::vector<std::string>{"db", "add", kTwoDb, "Name=X", "--source", "archive"},
        std::vector<std::string>{"db", "add", kTwoDb, "Name=X", "--source", kTwoArchive},
        std::vector<std::string>{"db", "add",
                                 "https://www.notion.so/Library-05000000000040008000"
                                 "00000000002b",
                                 "Name=X"}}) {
    auto r = Latest(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // The last request of a successful add is the page POST, so its parent shows which source was
    // picked.
    EXPECT_EQ(Last().Json().at("parent").at("data_source_id"), kTwoArchive) << args.back();
  }
  // These are the calls of the last run, the one with the link. The ID is first asked for as a
  // database, then as a data source, and the row is written once the second lookup has found it.
  EXPECT_EQ(Calls(fake_.Requests().size() - 3),
            (std::vector<std::string>{"GET /v1/databases/" + std::string(kTwoArchive),
                                      "GET " + archive, "POST /v1/pages"}));

  // The four successful adds have already written, so the count is compared with this value and
  // not with zero.
  const std::size_t writes = Writes();
  const std::string listed = std::string("database \"Library\" has 2 data sources: \"Current\" (") +
                             kTwoCurrent + "), \"Archive\" (" + kTwoArchive + ")";
  // The update case asks for a title as well as a property. The title could go to the container
  // without any source, but it must not be written either while the choice of source is open, or
  // half of the change would be made.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"db", "add", kTwoDb, "Name=X"},
        std::vector<std::string>{"db", "add-bulk", kTwoDb, "--file",
                                 dir_.Write("r.json", R"([{"Name":"A"}])")},
        std::vector<std::string>{"db", "query", kTwoDb},
        std::vector<std::string>{"db", "export", kTwoDb},
        std::vector<std::string>{"db", "update", kTwoDb, "--add-prop", "Due:date", "--title", "T"},
        std::vector<std::string>{"page", "create", kTwoDb, "--db", "Name=X"}}) {
    auto r = Latest(args);
    EXPECT_EQ(r.status, 1) << args[1];
    EXPECT_EQ(r.err, "Error: " + listed + "\n  → choose one with --source NAME|ID\n") << args[1];
  }
  // An unknown name gets its own error, which lists the sources there are but leaves out the hint
  // about --source.
  auto wrong = Latest({"db", "query", kTwoDb, "--source", "Drafts"});
  EXPECT_EQ(wrong.err, std::string("Error: database \"Library\" has no data source \"Drafts\": its "
                                   "sources are \"Current\" (") +
                           kTwoCurrent + "), \"Archive\" (" + kTwoArchive + ")\n");
  EXPECT_EQ(Writes(), writes);

  // db view shows the sources; with --source, that one's schema.
  auto view = Latest({"db", "view", kTwoDb});
  // Viewing a database with several sources needs no choice: it succeeds, lists them and mentions
  // --source.
  EXPECT_EQ(view.status, 0) << view.err;
  EXPECT_NE(view.out.find(std::string("Current  ") + kTwoCurrent), std::string::npos) << view.out;
  EXPECT_NE(view.out.find(std::string("Archive  ") + kTwoArchive), std::string::npos) << view.out;
  EXPECT_NE(view.out.find("--source"), std::string::npos) << view.out;
  // With a source named, the list marks the one in use as "(shown)", and that source's properties
  // appear.
  auto one = Latest({"db", "view", kTwoDb, "--source", "Current"});
  EXPECT_NE(one.out.find("(shown)"), std::string::npos) << one.out;
  EXPECT_NE(one.out.find("Status"), std::string::npos) << one.out;
}

// The default version meets the wall once, says so once, and goes on under 2026-03-11.
TEST_F(DataSourcesTest, TheWallBecomesADoor) {
  // The note goes to standard error. It is compared as the whole of that stream below, so printing
  // it twice would fail.
  const std::string note =
      "this database has 2 data sources; using Notion-Version 2026-03-11 for it; set "
      "--notion-version to choose\n";
  auto view = RunCli(fake_, {"db", "view", kTwoDb});
  EXPECT_EQ(view.status, 0) << view.err;
  EXPECT_EQ(view.err, note);
  auto requests = fake_.Requests();
  // Two requests in all: the refused one under the old version, and the same database read again
  // under the new one.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("notion-version"), "2022-06-28");
  EXPECT_EQ(requests[1].Header("notion-version"), kLatest);
  EXPECT_EQ(requests[1].path, std::string("/v1/databases/") + kTwoDb);

  // A write the service refused is not a write: the title goes once, under the new version.
  Reset();
  auto update = RunCli(fake_, {"db", "update", kTwoDb, "--title", "Shelf"});
  EXPECT_EQ(update.status, 0) << update.err;
  EXPECT_EQ(update.err, note);
  // The first PATCH is the refused one. The container is then read under the new version before
  // the title is sent again, so Writes() would give 2 here although the title changed once.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"PATCH /v1/databases/" + std::string(kTwoDb),
                                               "GET /v1/databases/" + std::string(kTwoDb),
                                               "PATCH /v1/databases/" + std::string(kTwoDb)}));
  EXPECT_EQ(fake_.Requests()[0].Header("notion-version"), "2022-06-28");
  EXPECT_EQ(fake_.Requests()[2].Header("notion-version"), kLatest);

  // Several sources and no --source: the choice is the user's, and nothing is written.
  Reset();
  auto add = RunCli(fake_, {"db", "add", kTwoDb, "Name=X"});
  EXPECT_EQ(add.status, 1);
  // The note comes first, because the change of version happens before the command finds that it
  // has to ask for a source.
  EXPECT_TRUE(add.err.starts_with(note + "Error: database \"Library\" has 2 data sources"))
      << add.err;
  EXPECT_EQ(Writes(), 0u);
  auto picked = RunCli(fake_, {"db", "add", kTwoDb, "Name=X", "--source", "Current"});
  EXPECT_EQ(picked.status, 0) << picked.err;
  // Here the reason given is the --source flag and not the number of sources, as the flag alone
  // calls for the newer version.
  EXPECT_EQ(picked.err,
            "--source picks a data source; using Notion-Version 2026-03-11 for it; set "
            "--notion-version to choose\n");
  // No Reset() since the refused add, so the count of 1 covers both runs: nothing from the first,
  // one row from the second.
  EXPECT_EQ(Writes(), 1u);
  EXPECT_EQ(Last().Json().at("parent").at("data_source_id"), kTwoCurrent);

  // A database of one source stays on the default version, byte for byte.
  Reset();
  auto old = RunCli(fake_, {"db", "add", kOneDb, "Name=X"});
  EXPECT_EQ(old.status, 0) << old.err;
  EXPECT_EQ(old.err, "");
  // Compared as text and not as parsed JSON, so the order of members counts as well. The parent is
  // the bare database_id of the default version.
  EXPECT_EQ(Last().body, std::string(R"({"parent":{"database_id":")") + kOneDb +
                             R"("},"properties":{"Name":{"title":[{"text":{"content":"X"}}]}}})");
}

// A version the user chose is kept: the service's error, and how to choose the other.
TEST_F(DataSourcesTest, AChosenVersionKeepsTheWall) {
  // The version counts as chosen whether it comes from the flag or from the profile in use.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"db", "query", kTwoDb, "--notion-version", "2022-06-28"},
        std::vector<std::string>{"db", "query", kTwoDb, "--profile", "old"}}) {
    // At the start of each turn, so that the single request expected below belongs to this run.
    Reset();
    CliOptions options;
    options.env["XDG_CONFIG_HOME"] = dir_.path();
    options.env["NOTION_TOKEN"] = "<unset>";
    // The current profile "new" names no version, so in the first run only the flag sets one. The
    // second run selects "old", where the version is stored with the profile.
    dir_.Write("quillet/config.json",
               R"({"current_profile":"new","profiles":{"new":{"token":"t"},)"
               R"("old":{"token":"t","notion_version":"2022-06-28"}}})",
               0600);
    auto r = RunCli(fake_, args, options);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(
        r.err,
        "Error: get database schema: validation_error: Databases with multiple data sources "
        "are not supported in this API version.\n  → this database has 2 data sources, "
        "which Notion-Version 2022-06-28 cannot reach: choose 2026-03-11 with "
        "--notion-version, QUILLET_NOTION_VERSION or 'quillet auth login --notion-version'\n");
    // One request means that the command did not try again under the newer version.
    EXPECT_EQ(fake_.Requests().size(), 1u);
  }
}

// db open of a data source opens its database; the MCP tools pick sources as the commands do.
TEST_F(DataSourcesTest, OpenAndTheMcpToolsFollowTheSameRules) {
  // The ID given is a data source's, yet the printed link is its database's.
  auto open = Latest({"db", "open", kTwoArchive, "--print"});
  EXPECT_EQ(open.status, 0) << open.err;
  EXPECT_EQ(open.out, "https://www.notion.so/0e000000000040008000000000000002\n");

  // Builds one request and ends it with a newline, as the server reads one message a line. `args`
  // is put in as it stands, so it must already be valid JSON without line breaks.
  auto call = [](int id, const std::string& tool, const std::string& args) {
    return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
           R"(,"method":"tools/call","params":{"name":")" + tool + R"(","arguments":)" + args +
           "}}\n";
  };
  const std::string input =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-11-25","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})"
      "\n" +
      call(2, "query_database", std::string(R"({"database":")") + kOneDb + R"("})") +
      call(3, "add_rows",
           std::string(R"({"database":")") + kTwoDb +
               R"(","source":"Archive","rows":[{"Name":"X"}]})") +
      call(4, "add_rows",
           std::string(R"({"database":")") + kTwoDb + R"(","rows":[{"Name":"X"}]})") +
      call(5, "create_database",
           std::string(R"({"parent":")") + kParentPage +
               R"(","title":"T","properties":{"Status":"select"}})") +
      call(6, "fetch", std::string(R"({"id":")") + kTwoArchive + R"("})") +
      call(7, "fetch", std::string(R"({"id":")") + kTwoDb + R"("})");
  auto r = RunCli(fake_, {"mcp", "--notion-version", kLatest}, {.stdin_text = input});
  ASSERT_EQ(r.status, 0) << r.err;
  // Keyed by request ID, since the calls run side by side and their replies need not come in the
  // order of the input.
  std::map<std::int64_t, json::object> replies;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    json::value v = json::parse(line);
    replies[v.at("id").to_number<std::int64_t>()] = v.as_object();
  }
  // Must be an ASSERT: operator[] on the map would otherwise add an empty object for a missing
  // reply, and the failures below would hide the cause.
  ASSERT_EQ(replies.size(), 7u) << r.out;
  // fetch: a data source's rows; a database of several lists its sources.
  EXPECT_EQ(replies[6].at("result").at("structuredContent").at("rows").as_array().size(), 2u)
      << json::serialize(replies[6]);
  EXPECT_EQ(replies[7].at("result").at("structuredContent").at("data_sources").as_array().size(),
            2u)
      << json::serialize(replies[7]);
  EXPECT_FALSE(replies[2].at("result").as_object().contains("isError"))
      << json::serialize(replies[2]);
  EXPECT_EQ(replies[2].at("result").at("structuredContent").at("rows").as_array().size(), 2u);
  EXPECT_EQ(replies[3].at("result").at("structuredContent").at("written"), 1);
  // Call 4 names no source. It is answered with a tool result marked isError, and its hint speaks
  // of the source argument, not of the command line's flag.
  EXPECT_EQ(replies[4].at("result").at("isError"), true);
  EXPECT_NE(json::serialize(replies[4]).find("choose one with the source argument"),
            std::string::npos)
      << json::serialize(replies[4]);
  EXPECT_FALSE(replies[5].at("result").as_object().contains("isError"))
      << json::serialize(replies[5]);
  std::vector<RecordedRequest> writes;
  for (const auto& req : fake_.Requests())
    if (req.method == "POST" && !req.path.ends_with("/query")) writes.push_back(req);
  // Tool calls run side by side: in the path's order.
  std::sort(writes.begin(), writes.end(),
            [](const auto& a, const auto& b) { return a.path > b.path; });
  // Sorted by path downwards, "/v1/pages" comes before "/v1/databases". The two writes are
  // therefore the row of call 3 and the database of call 5, and call 4 has sent nothing.
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0].Json().at("parent").at("data_source_id"), kTwoArchive);
  EXPECT_TRUE(writes[1].Json().as_object().contains("initial_data_source"));
  for (const auto& req : fake_.Requests()) EXPECT_EQ(req.Header("notion-version"), kLatest);
  if (SdkTypesInstalled()) EXPECT_EQ(SdkTypeErrors(fake_.Requests()), "");
}

// The MCP server's door: under the default version a call that meets the wall, or names a
// source, is made once more under 2026-03-11, with a note on stderr.
TEST_F(DataSourcesTest, TheMcpCallsGoThroughTheDoorToo) {
  const std::string input =
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"add_rows","arguments":{"database":")" +
      std::string(kTwoDb) +
      R"(","source":"Archive","rows":[{"Name":"X"}]}}})"
      "\n";
  auto r = RunCli(fake_, {"mcp"}, {.stdin_text = input});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find(R"("written":1)"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("using Notion-Version 2026-03-11 for this call"), std::string::npos)
      << r.err;
  // The row is written once, even though the call may be made a second time under the newer
  // version.
  EXPECT_EQ(Writes(), 1u);
  EXPECT_EQ(Last().Header("notion-version"), kLatest);

  Reset();
  // Two calls in one session: the first on a database with one source, the second naming a source.
  // The newer version must be used for the second call only, without changing the version of the
  // other.
  const std::string wall =
      R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"query_database","arguments":{"database":")" +
      std::string(kOneDb) +
      R"("}}})"
      "\n" +
      R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"query_database","arguments":{"database":")" +
      std::string(kTwoDb) +
      R"(","source":"Current"}}})"
      "\n";
  auto q = RunCli(fake_, {"mcp"}, {.stdin_text = wall});
  ASSERT_EQ(q.status, 0) << q.err;
  EXPECT_EQ(q.out.find("isError"), std::string::npos) << q.out;
  // Rows are queried under the database's path only in the old version; the newer one uses the
  // source's path. Finding exactly one such request shows that the first call was neither moved to
  // the newer version nor repeated.
  std::size_t old = 0;
  for (const auto& req : fake_.Requests())
    if (req.path == std::string("/v1/databases/") + kOneDb + "/query") {
      ++old;
      EXPECT_EQ(req.Header("notion-version"), "2022-06-28");
    }
  EXPECT_EQ(old, 1u);  // a database of one source stays on the default version
}

}  // namespace
}  // namespace quillet::testing
