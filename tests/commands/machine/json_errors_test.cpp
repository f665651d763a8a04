// Failed runs that asked for JSON end with one JSON object on stderr, status 1.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

namespace json = boost::json;

TEST(JsonErrors, TheServicesCodeStatusAndRequestId) {
  FakeNotion fake;
  // Both lookups have to fail: after the page's 404 the same ID is tried as a database, and a
  // reply there would turn the run into a success or a different error.
  fake.OnJson("GET", "/v1/pages/4ebc4eca2a7448cbaafc5b287e473d7f",
              FixtureJson("errors.json").at("object_not_found"), 404);
  fake.OnJson("GET", "/v1/databases/4ebc4eca2a7448cbaafc5b287e473d7f",
              FixtureJson("errors.json").at("object_not_found"), 404);  // nor a database
  auto r = RunCli(fake, {"page", "view", "4ebc4eca2a7448cbaafc5b287e473d7f", "--format", "json"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The first newline is also the last character, so the object takes a single line that a script
  // can read whole.
  ASSERT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  const json::value err = json::parse(r.err).at("error");
  EXPECT_EQ(err.at("code"), "object_not_found");
  EXPECT_EQ(err.at("status"), 404);
  EXPECT_EQ(err.at("request_id"), "7501cd38-9802-4036-bfaf-e29791b18416");
  EXPECT_EQ(err.at("hint"),
            "Check the ID is correct and the page/database is shared with your integration");
  const std::string message(err.at("message").as_string());
  EXPECT_NE(message.find("object_not_found: Could not find page with ID"), std::string::npos);
  // The arrow must not appear in the message, so a reader of the JSON gets the hint once, from
  // `hint`.
  EXPECT_EQ(message.find("→"), std::string::npos) << "the hint has its own member";
}

TEST(JsonErrors, OurOwnFailuresCarryOurCode) {
  struct Case {
    std::vector<std::string> args;
    const char* code;
  };
  // The page and block moves lack their destination flag. The `.id` filter on the page move is not
  // applied to the error: the object still comes out whole.
  const Case cases[] = {
      {{"user", "get", "--format", "json"}, "usage_error"},      // argument missing
      {{"--jq", ".", "user", "me", "--nosuch"}, "usage_error"},  // before flags are parsed
      {{"page", "move", "4ebc4eca2a7448cbaafc5b287e473d7f", "--jq", ".id"}, "usage_error"},
      {{"block", "move", "4ebc4eca2a7448cbaafc5b287e473d7f", "-f", "json"}, "usage_error"},
      {{"comment", "get", "a/..?x", "-f", "json"}, "usage_error"},  // no ID
      {{"user", "me", "-f", "ndjson"}, "network_error"},            // no service listening
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // No fake service is passed to these runs. The short timeout keeps the one case that gets as
    // far as connecting from holding up the test.
    CliOptions options;
    options.timeout_ms = 2000;
    auto r = RunCli(c.args, options);
    EXPECT_EQ(r.status, 1);
    const json::value err = json::parse(r.err).at("error");
    EXPECT_EQ(err.at("code"), c.code) << r.err;
    // `at` throws on a missing key, so these two members must be present and null when no reply
    // came from the service. Scripts can read the same keys for either kind of failure.
    EXPECT_TRUE(err.at("status").is_null());
    EXPECT_TRUE(err.at("request_id").is_null());
    EXPECT_FALSE(err.at("message").as_string().empty());
  }
}

}  // namespace
}  // namespace quillet::testing
