/*
 * Runs the page move command against a scripted fake service and checks the exit status, the
 * printed text and the request that went out. A reply is registered on a FakeNotion before RunCli,
 * and the recorded requests are read back afterwards. Refused command lines and service errors are
 * checked beside the successful moves.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

constexpr const char* kPage = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";

TEST(PageMoveTest, TargetIsSentAsResolvedAndPrinted) {
  struct Case {
    const char* to;
    const char* sent;
  };
  const Case cases[] = {
      // An undashed ID goes as typed; one taken from a link comes out dashed.
      {"54420374595b43639818b5b58448aeeb", "54420374595b43639818b5b58448aeeb"},
      {"https://www.notion.so/Pricing-research-54420374595b43639818b5b58448aeeb?pvs=4",
       "54420374-595b-4363-9818-b5b58448aeeb"},
  };
  for (const Case& c : cases) {
    // A new fake for each case keeps its request list to this run, so requests[0] is the move
    // under test.
    FakeNotion fake;
    fake.OnFixture("POST", std::string("/v1/pages/") + kPage + "/move", "page.json");
    auto r = RunCli(fake, {"page", "move", kPage, "--to", c.to});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("✓ Page moved to ") + c.sent + "\n");
    auto requests = fake.Requests();
    // This has to stop the test on failure, because the next lines index requests[0].
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].Json(), (json::value{{"parent", {{"page_id", c.sent}}}}));
  }
}

TEST(PageMoveTest, JsonModeAndErrors) {
  FakeNotion fake;
  fake.OnFixture("POST", std::string("/v1/pages/") + kPage + "/move", "page.json");
  auto r = RunCli(
      fake, {"page", "move", kPage, "--to", "900150983cd24fb0d6963f7d28e17f72", "-f", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json::parse(r.out), FixtureJson("page.json"));

  // No reply is registered here: the missing flag has to be noticed before anything is sent.
  FakeNotion unused;
  r = RunCli(unused, {"page", "move", kPage});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: --to flag is required\n");
  EXPECT_TRUE(unused.Requests().empty());

  FakeNotion failing;
  failing.OnJson("POST", std::string("/v1/pages/") + kPage + "/move",
                 FixtureJson("errors.json").at("validation_error_unknown_member"), 400);
  r = RunCli(failing, {"page", "move", kPage, "--to", "900150983cd24fb0d6963f7d28e17f72"});
  EXPECT_EQ(r.status, 1);
  // A prefix is enough: the step that failed, then the service's error code.
  EXPECT_TRUE(r.err.starts_with("Error: move page: validation_error: ")) << r.err;
}

}  // namespace
}  // namespace quillet::testing
