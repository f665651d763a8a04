#include <gtest/gtest.h>

#include "commands/auth/auth_fixture.h"

namespace quillet::testing {
namespace {

using StatusTest = AuthTest;

// The answer, and exit status 1 with the way to a token, as scripts expect.
TEST_F(StatusTest, NotAuthenticatedExitsOne) {
  // No file; a current profile with an empty token (the older token does not stand in);
  // a file that is not JSON.
  for (const char* file :
       {static_cast<const char*>(nullptr),
        R"({"current_profile":"a","profiles":{"a":{"token":""}},"token":"old"})", "[1,"}) {
    if (file != nullptr) WriteConfig(file);
    auto r = Run({"auth", "status"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "✗ Not authenticated\n");
    EXPECT_EQ(r.err, "Error: not authenticated. Run 'quillet auth login' or set NOTION_TOKEN\n");
  }
  EXPECT_TRUE(fake_.Requests().empty());
}

// NOTION_TOKEN is what every other command uses, so status reports it, and that it wins over
// the saved profiles.
TEST_F(StatusTest, TokenFromTheEnvironment) {
  for (bool profiles : {false, true}) {
    if (profiles) WriteConfig(kTwoProfiles);
    ServeMe();
    auto r = Run({"auth", "status"}, "", "secret_from_env");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        std::string("✓ Authenticated\n") +
            (profiles ? "Token:          from NOTION_TOKEN (used instead of the saved profiles)\n"
                      : "Token:          from NOTION_TOKEN\n") +
            "Workspace:      Northwind Studio\nBot:            Workspace Helper\n");
  }
  for (const auto& r : fake_.Requests())
    EXPECT_EQ(r.Header("authorization"), "Bearer secret_from_env");
}

// Without a reply the token is not judged: the service could not be reached.
TEST_F(StatusTest, ServiceOutOfReach) {
  WriteConfig(kTwoProfiles);
  CliOptions options;  // no fake: an unreachable port
  options.env["XDG_CONFIG_HOME"] = dir_.path();
  options.env["NOTION_TOKEN"] = "<unset>";
  options.timeout_ms = 2000;
  auto r = RunCli({"auth", "status"}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: could not reach the service: request failed: ")) << r.err;
  auto d = RunCli({"auth", "doctor"}, options);
  EXPECT_EQ(d.status, 1);
  EXPECT_NE(d.out.find("\n  ✗ Auth: could not reach the service (request failed: "),
            std::string::npos)
      << d.out;
  EXPECT_EQ(d.err, "Error: the Auth check failed\n");
}

TEST_F(StatusTest, SingleProfileShowsWorkspaceAndBotOnly) {
  ServeMe();
  WriteConfig(R"({"current_profile":"default","profiles":{"default":{"token":"tok_a"}}})");
  auto r = Run({"auth", "status"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "✓ Authenticated\n"
            "Workspace:      Northwind Studio\n"
            "Bot:            Workspace Helper\n");
  ASSERT_EQ(fake_.Requests().size(), 1u);
  EXPECT_EQ(fake_.Requests()[0].Header("authorization"), "Bearer tok_a");
}

// JSON and --jq for scripts; --profile picks another profile for the one run.
TEST_F(StatusTest, JsonAndProfileFlag) {
  fake_.OnFixture("GET", "/v1/users/me", "user_me.json").Repeatedly();
  WriteConfig(kTwoProfiles);
  auto r = Run({"auth", "status", "-f", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\n  \"authenticated\": true,\n  \"bot\": \"Workspace Helper\",\n  "
            "\"notion_version\": \"2022-06-28\",\n  \"profile\": "
            "\"work\",\n  \"profiles\": [\n    \"default\",\n    \"work\"\n  ],\n  "
            "\"token_source\": \"profile\",\n  \"workspace\": \"Northwind Studio\"\n}\n");
  r = Run({"auth", "status", "--profile", "default", "--jq", ".profile"});
  EXPECT_EQ(r.out, "default\n");
  EXPECT_EQ(fake_.Requests().back().Header("authorization"), "Bearer tok_default");
  // --profile wins over NOTION_TOKEN: it was asked for on this command line.
  r = Run({"user", "me", "--profile", "default"}, "", "secret_env");
  EXPECT_EQ(fake_.Requests().back().Header("authorization"), "Bearer tok_default");
  r = Run({"auth", "status", "--profile", "nope"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: profile \"nope\" not found")) << r.err;
}

TEST_F(StatusTest, SeveralProfilesNameTheOthers) {
  ServeMe();
  WriteConfig(R"({"current_profile":"work","profiles":{
    "zeta":{"token":"z"},"work":{"token":"tok_work"},"default":{"token":"d"}}})");
  auto r = Run({"auth", "status"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "✓ Authenticated\n"
            "Profile:        work\n"
            "Workspace:      Northwind Studio\n"
            "Bot:            Workspace Helper\n"
            "Other profiles: default, zeta\n");
  EXPECT_EQ(fake_.Requests()[0].Header("authorization"), "Bearer tok_work");
}

TEST_F(StatusTest, OlderLayoutTokenIsUsed) {
  ServeMe();
  WriteConfig(R"({"token":"tok_old"})");
  auto r = Run({"auth", "status"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      r.out,
      "✓ Authenticated\nWorkspace:      Northwind Studio\nBot:            Workspace Helper\n");
  EXPECT_EQ(fake_.Requests()[0].Header("authorization"), "Bearer tok_old");
}

TEST_F(StatusTest, RejectedTokenIsAnError) {
  RejectToken();
  WriteConfig(kTwoProfiles);
  auto r = Run({"auth", "status"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with(
      "Error: the token of profile \"work\" is invalid: unauthorized: API token is invalid."))
      << r.err;
}

}  // namespace
}  // namespace quillet::testing
