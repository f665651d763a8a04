// The --jq paths of the built program under valgrind's memcheck. libjq is not built with the
// sanitizers, so only valgrind sees its memory: a halted jq started again (libjq 1.6 frees
// the halt's values twice) shows here as an invalid read or write.
#include <gtest/gtest.h>

#include <unistd.h>

#include <boost/json.hpp>
#include <string>

#include "commands/db/db_fixtures.h"
#include "support/fake_notion.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(JqMemcheck, HaltsErrorsAndDebugAreClean) {
  if (kSanitized) GTEST_SKIP() << "sanitizer build: the program cannot run under valgrind";
  if (access("/usr/bin/valgrind", X_OK) != 0) GTEST_SKIP() << "valgrind is not installed";
  TempDir home;
  FakeNotion fake(QUILLET_LOOPBACK_PORT);
  fake.OnFixture("GET", "/v1/users/me", "user_me.json").Repeatedly();
  fake.OnJson("GET", std::string("/v1/databases/") + kTasksId, TasksDatabase()).Repeatedly();
  // Two pages of three rows, each export asking for both.
  fake.OnCall("POST", QueryPath(kTasksId),
              [](const RecordedRequest& request) {
                const bool second = request.body.find("start_cursor") != std::string::npos;
                Reply reply;
                reply.body =
                    json::serialize(QueryPage(NumberedRows(second ? 4 : 1, 3), !second, "c2"));
                return reply;
              })
      .Repeatedly();
  fake.SkipVerify();  // how far ahead an export fetches is not this test's business

  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const std::vector<Case> cases = {
      // A halt on a row that has rows after it, on its page and the next.
      {{"db", "export", kTasksId, "--format", "ndjson", "--jq",
        "if .id == \"row-2\" then halt_error else .id end"},
       5},
      {{"db", "export", kTasksId, "--format", "ndjson", "--jq", "halt"}, 0},
      {{"db", "export", kTasksId, "--jq", ".[0] | halt_error(3)"}, 3},
      {{"user", "me", "--jq", ".name | debug | halt_error"}, 5},
      {{"user", "me", "--jq", "error(null)"}, 1},
      {{"user", "me", "--jq", "[., inputs] | length, input"}, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {"valgrind", "--quiet", "--error-exitcode=99",
                                     QUILLET_LOOPBACK_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ProcessOptions opts;
    opts.env = {{"HOME", home.path()},
                {"XDG_CONFIG_HOME", home.path()},
                {"NOTION_TOKEN", "secret_memcheck"},
                {"NO_COLOR", "1"}};
    opts.timeout_ms = 120000;
    auto r = RunProcess(argv, opts);
    EXPECT_EQ(r.status, c.status) << c.args.back() << "\n" << r.err;
    EXPECT_EQ(r.err.find("=="), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace quillet::testing
