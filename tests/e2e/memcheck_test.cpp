// The built program under valgrind's memcheck: no invalid access and no definite leak on the
// main paths (success, service error, parser error, help).
#include <gtest/gtest.h>

#include <unistd.h>

#include <boost/json.hpp>
#include <string>

#include "support/fake_notion.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

bool HaveValgrind() { return access("/usr/bin/valgrind", X_OK) == 0; }

// A sanitizer build's program cannot run under valgrind; that build checks memory itself.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(Memcheck, MainPathsAreClean) {
  if (kSanitized) GTEST_SKIP() << "sanitizer build: memory is checked by the sanitizers";
  if (!HaveValgrind()) GTEST_SKIP() << "valgrind is not installed";
  TempDir home;
  FakeNotion fake(QUILLET_LOOPBACK_PORT);
  fake.OnFixture("GET", "/v1/users/me", "user_me.json");
  fake.OnFixture("POST", "/v1/search", "search_results.json");
  fake.OnFixture("GET", "/v1/pages/953f8bdd-3f60-4000-8de5-65ba24a56ee9", "page.json");
  fake.OnFixture("GET", "/v1/blocks/953f8bdd-3f60-4000-8de5-65ba24a56ee9/children", "blocks.json");
  fake.OnFixture("GET", "/v1/pages/missing", "errors.json", 404);
  // The Markdown view reads the tree: each block with children is asked for them once.
  const boost::json::value listing = FixtureJson("blocks.json");
  for (const auto& block : listing.at("results").as_array()) {
    if (block.at("has_children").as_bool()) {
      fake.On("GET", "/v1/blocks/" + std::string(block.at("id").as_string()) + "/children", 200,
              R"({"object":"list","results":[],"has_more":false,"next_cursor":null})");
    }
  }

  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const std::vector<Case> cases = {
      {{"user", "me"}, 0},
      {{"search", "--format", "json"}, 0},
      {{"page", "view", "953f8bdd-3f60-4000-8de5-65ba24a56ee9", "--format", "md"}, 0},
      {{"api", "GET", "/v1/pages/missing"}, 1},
      {{"page", "view"}, 1},
      {{"db", "--help"}, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {"valgrind",
                                     "--quiet",
                                     "--error-exitcode=99",
                                     "--leak-check=full",
                                     "--errors-for-leak-kinds=definite",
                                     QUILLET_LOOPBACK_BINARY};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    ProcessOptions opts;
    opts.env = {{"HOME", home.path()},
                {"XDG_CONFIG_HOME", home.path()},
                {"NOTION_TOKEN", "secret_memcheck"},
                {"NO_COLOR", "1"}};
    opts.timeout_ms = 120000;
    auto r = RunProcess(argv, opts);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args.back() << "\n" << r.err;
    EXPECT_EQ(r.err.find("=="), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace quillet::testing
