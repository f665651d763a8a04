// What long commands say on a terminal's standard error: the progress line while they work
// (here while a 429 is waited out, on the run's fake clock), and the hint under a list cut
// short. Neither ever reaches a pipe.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "commands/db/db_fixtures.h"
#include "support/fake_notion.h"
#include "support/list_output.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

// The run sends a GET for the database, then a POST that is refused with 429, then the POST again.
// The terminal pass checks the drawn text; the other pass checks that a pipe gets none of it, and
// then that --debug silences the line even on a terminal.
TEST(ProgressLine, ShowsTheWaitForTheServiceAndIsErasedBeforeTheOutput) {
  for (bool terminal : {true, false}) {
    FakeNotion fake;
    fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, TasksDatabase());
    fake.On("POST", QueryPath(kTasksId),
            Reply{429, R"({"code":"rate_limited","message":"Slow down"})", {{"Retry-After", "2"}}});
    fake.OnJson("POST", QueryPath(kTasksId), QueryPage(NumberedRows(0, 3), false));
    CliOptions options;
    options.stderr_is_terminal = terminal;
    options.env["NO_COLOR"] = "1";
    auto r = RunCli(fake, {"db", "query", kTasksId, "--all"}, options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("3 row(s)"), std::string::npos);
    if (!terminal) {
      EXPECT_EQ(r.err, "");
      // Nor beside the --debug trace, whose lines it would overwrite.
      fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, TasksDatabase());
      // The run above has already gone through the 429, so the exchange is scripted again for the
      // traced run to meet a wait too.
      fake.On(
          "POST", QueryPath(kTasksId),
          Reply{429, R"({"code":"rate_limited","message":"Slow down"})", {{"Retry-After", "2"}}});
      fake.OnJson("POST", QueryPath(kTasksId), QueryPage(NumberedRows(0, 3), false));
      // Set to true so that --debug alone can be what keeps the progress line away.
      options.stderr_is_terminal = true;
      auto traced = RunCli(fake, {"--debug", "db", "query", kTasksId, "--all"}, options);
      ASSERT_EQ(traced.status, 0) << traced.err;
      EXPECT_EQ(traced.err.find("Querying database"), std::string::npos) << traced.err;
      continue;
    }
    // The wait is redrawn as it runs down: 0.5s gone and 1.5s left make up the 2 seconds of
    // Retry-After. The 2 requests are the GET and the refused POST, and no rows have arrived yet.
    EXPECT_NE(
        r.err.find("\rQuerying database: 0 rows, 2 requests, 0.5s, rate limited: waiting 1.5s"),
        std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("rate limited: waiting 0.1s"), std::string::npos) << r.err;
    // Ends erased: the last line drawn is blanked out, and nothing follows.
    const std::string last = "\rQuerying database: 0 rows, 2 requests, 2.0s";
    const auto at = r.err.rfind(last);
    ASSERT_NE(at, std::string::npos) << r.err;
    // The string begins with a carriage return, which takes no column, so size() - 1 spaces cover
    // its text exactly. It is all ASCII, so bytes and columns agree.
    EXPECT_TRUE(r.err.ends_with("\r" + std::string(last.size() - 1, ' ') + "\r")) << r.err;
  }
}

TEST(MoreExistHint, UnderAListCutShortOnATerminalOnly) {
  struct Case {
    std::vector<std::string> args;
    bool terminal;
    bool has_more;
    std::string err;
  };
  const std::string hint = "Showing 2 results; more exist: use --all or --cursor c2\n";
  // The hint needs three things at once: a terminal on standard error, more results, and text
  // output. The JSON row has the first two and still expects nothing.
  for (const Case& c : std::vector<Case>{
           {{"search"}, true, true, hint},
           {{"search"}, false, true, ""},
           {{"search"}, true, false, ""},
           {{"search", "--format", "json"}, true, true, ""},
           {{"db", "query", kTasksId}, true, true, hint},
           {{"db", "query", kTasksId}, false, true, ""},
       }) {
    FakeNotion fake;
    if (c.args[0] == "search") {
      // Both arms are json::value because a bare "c2" : nullptr would have type const char*,
      // giving a null pointer rather than JSON null.
      fake.OnJson("POST", "/v1/search",
                  SearchPage({FixtureJson("search_results.json").at("results").at(0),
                              FixtureJson("search_results.json").at("results").at(1)},
                             c.has_more, c.has_more ? json::value("c2") : json::value(nullptr)));
    } else {
      fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, TasksDatabase());
      fake.OnJson("POST", QueryPath(kTasksId),
                  QueryPage(NumberedRows(0, 2), c.has_more, c.has_more ? "c2" : ""));
    }
    CliOptions options;
    options.stderr_is_terminal = c.terminal;
    auto r = RunCli(fake, c.args, options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.err) << c.args[0] << " terminal=" << c.terminal << " more=" << c.has_more;
  }
}

}  // namespace
}  // namespace quillet::testing
