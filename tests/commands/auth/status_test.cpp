#include <gtest/gtest.h>

#include "commands/auth/auth_fixture.h"

namespace quillet::testing {
namespace {

using StatusTest = AuthTest;

TEST_F(StatusTest, NotAuthenticatedIsAnAnswerNotAnError) {
  // No file; a current profile with an empty token (the older token does not stand in);
  // a file that is not JSON. NOTION_TOKEN is set throughout and never consulted.
  for (const char* file : {static_cast<const char*>(nullptr),
                           R"({"current_profile":"a","profiles":{"a":{"token":""}},"token":"old"})",
                           "[1,"}) {
    if (file != nullptr) WriteConfig(file);
    auto r = Run({"auth", "status"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "✗ Not authenticated\n");
    EXPECT_EQ(r.err, "");
  }
  EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(StatusTest, SingleProfileShowsWorkspaceAndBotOnly) {
  ServeMe();
  WriteConfig(R"({"current_profile":"default","profiles":{"default":{"token":"tok_a"}}})");
  auto r = Run({"auth", "status", "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "✓ Authenticated\n"
            "Workspace:      Northwind Studio\n"
            "Bot:            Workspace Helper\n");
  ASSERT_EQ(fake_.Requests().size(), 1u);
  EXPECT_EQ(fake_.Requests()[0].Header("authorization"), "Bearer tok_a");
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
  EXPECT_EQ(r.out, "✓ Authenticated\nWorkspace:      Northwind Studio\nBot:            Workspace Helper\n");
  EXPECT_EQ(fake_.Requests()[0].Header("authorization"), "Bearer tok_old");
}

TEST_F(StatusTest, RejectedTokenIsAnError) {
  RejectToken();
  WriteConfig(kTwoProfiles);
  auto r = Run({"auth", "status"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("Error: token is invalid: unauthorized: API token is invalid."))
      << r.err;
}

}  // namespace
}  // namespace quillet::testing
