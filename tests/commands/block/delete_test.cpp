/*
 * Drives `block delete` through RunCli against a scripted service and checks exit status, both
 * output streams and the requests recorded. Replies are scripted before a run, because the command
 * asks for them while it runs. One test mixes deletes that succeed with one that fails; the other
 * passes an argument that is no id and expects no request.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using testing::FakeNotion;
using testing::RunCli;

constexpr const char* kDeletedA =
    R"({"object":"block","id":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","archived":true})";

// The failing id stands between two that succeed, so a command that stopped at the first failure
// would leave c unasked and be caught.
void Script(FakeNotion& fake) {
  const std::string missing =
      json::serialize(testing::FixtureJson("errors.json").at("object_not_found"));
  fake.On("DELETE", "/v1/blocks/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 200, kDeletedA);
  fake.On("DELETE", "/v1/blocks/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", 404, missing);
  fake.On("DELETE", "/v1/blocks/cccccccccccccccccccccccccccccccc", 200,
          R"({"object":"block","id":"cccccccccccccccccccccccccccccccc","archived":true})");
}

TEST(BlockDelete, EveryIdTriedAndFailuresCounted) {
  FakeNotion fake;
  Script(fake);
  auto r = RunCli(fake, {"block", "delete", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                         "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", "cccccccccccccccccccccccccccccccc"});
  // One failure among three sets the status to 1, although stdout still reports the 3 - 1 = 2
  // deletions that worked.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "✓ 2 block(s) deleted\n");
  // rfind with position 0 can match only at the start, so this is a prefix check; what follows the
  // message is left open.
  EXPECT_EQ(
      r.err.rfind(
          "✗ Failed to delete bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb: object_not_found: Could not find page",
          0),
      0u)
      << r.err;
  EXPECT_NE(r.err.find("\nError: 1 of 3 blocks could not be deleted\n"), std::string::npos)
      << r.err;
  std::vector<std::string> paths;
  for (const auto& q : fake.Requests()) paths.push_back(q.method + " " + q.path);
  EXPECT_EQ(paths,
            (std::vector<std::string>{"DELETE /v1/blocks/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                                      "DELETE /v1/blocks/bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb",
                                      "DELETE /v1/blocks/cccccccccccccccccccccccccccccccc"}));

  FakeNotion again;
  Script(again);
  auto j = RunCli(again, {"block", "delete", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                          "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", "--format", "json"});
  // In JSON form a partial failure leaves stdout empty, even though a was deleted.
  EXPECT_EQ(j.out, "");
  EXPECT_EQ(j.status, 1);

  // The run before has used up the reply for a, so it is scripted again; c was not asked for
  // there, and its reply from Script still stands.
  again.On("DELETE", "/v1/blocks/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", 200, kDeletedA);
  auto ok = RunCli(again, {"block", "delete", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                           "cccccccccccccccccccccccccccccccc"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.out, "✓ 2 block(s) deleted\n");
  EXPECT_EQ(ok.err, "");
}

// A crafted argument never reaches another endpoint: it is not an ID, so nothing is sent,
// not even for the valid ID before it.
TEST(BlockDelete, ArgumentsThatAreNoIdsSendNothing) {
  FakeNotion fake;
  auto r = RunCli(fake, {"block", "delete", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "../pages/x"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: not a Notion ID or link: \"../pages/x\"\n");
  EXPECT_TRUE(fake.Requests().empty());
}

}  // namespace
}  // namespace quillet::commands
