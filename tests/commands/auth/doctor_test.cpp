/*
 * Runs "auth doctor" against the fake service and compares its report, which goes through the
 * checks in the order Config, Auth, Workspace, API. The first check that fails ends the report, is
 * named in the error on stderr and gives status 1. Replies and the configuration file have to be
 * set up before Run, and the requests recorded afterwards show how far the checks got: none
 * without a token, one when the token is rejected, two when all pass.
 */
#include <gtest/gtest.h>

#include "commands/auth/auth_fixture.h"

namespace quillet::testing {
namespace {

using DoctorTest = AuthTest;

// The report up to the API line, the part that differs between tests. The current profile in
// kTwoProfiles has no workspace name, so Northwind Studio here has to come from the /v1/users/me
// reply.
constexpr const char* kHealthyStart =
    "Quillet Health Check\n"
    "\n"
    "  ✓ Config: token found\n"
    "  ✓ Auth: Workspace Helper\n"
    "  ✓ Workspace: Northwind Studio\n";

TEST_F(DoctorTest, NoTokenFound) {
  // No file must come first, since the directory is shared by all three rounds and later ones
  // leave a file behind. The cast gives the list one element type. In the last row a profile
  // exists but no current_profile names it, so its token does not count.
  for (const char* file :
       {static_cast<const char*>(nullptr), "{}", R"({"profiles":{"a":{"token":"x"}}})"}) {
    if (file != nullptr) WriteConfig(file);
    auto r = Run({"auth", "doctor"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "Quillet Health Check\n\n"
              "  ✗ Config: no token found\n"
              "    Run: quillet auth login, or set NOTION_TOKEN\n");
    EXPECT_EQ(r.err, "Error: the Config check failed\n");
  }
  EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(DoctorTest, InvalidTokenEndsTheReport) {
  RejectToken();
  WriteConfig(kTwoProfiles);
  auto r = Run({"auth", "doctor"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: the Auth check failed\n");
  EXPECT_TRUE(
      r.out.starts_with("Quillet Health Check\n\n  ✓ Config: token found\n"
                        "  ✗ Auth: token is invalid (unauthorized: API token is invalid."))
      << r.out;
  // Our hint stands on a line of its own, never as an escaped "\x0a".
  EXPECT_TRUE(r.out.ends_with(
      "API token is invalid.)\n    → Run 'quillet auth login' to authenticate, or check your token\n"))
      << r.out;
  EXPECT_EQ(r.out.find("\\x0a"), std::string::npos) << r.out;
  // One request means the search was not tried after the token was refused.
  EXPECT_EQ(fake_.Requests().size(), 1u);
}

TEST_F(DoctorTest, SearchFailureEndsTheReport) {
  // The token check has to succeed, or the report would end at Auth before reaching the search.
  ServeMe();
  fake_.OnJson("POST", "/v1/search", FixtureJson("errors.json").at("internal_server_error"), 500)
      .Repeatedly();  // a search is sent again after a server error
  WriteConfig(kTwoProfiles);
  auto r = Run({"auth", "doctor"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: the API check failed\n");
  EXPECT_TRUE(r.out.starts_with(std::string(kHealthyStart) + "  ✗ API: search failed (")) << r.out;
  EXPECT_TRUE(
      r.out.ends_with("occurred.)\n    → Notion's servers are having issues. Try again in a "
                      "few minutes\n"))
      << r.out;
}

// The count is what one search with page size 1 returns: 0 or 1.
void ServeHealthyService(FakeNotion& fake, int items) {
  // With 1 item, has_more is true as well, like a workspace holding more than the page shows; with
  // 0 the list is empty and complete.
  boost::json::array results;
  if (items == 1) results.push_back(FixtureJson("page_in_page.json"));
  fake.OnFixture("GET", "/v1/users/me", "user_me.json");
  fake.OnJson("POST", "/v1/search",
              {{"object", "list"},
               {"results", results},
               {"next_cursor", nullptr},
               {"has_more", items == 1}});
}

TEST_F(DoctorTest, AllChecksPassedWithNoItem) {
  ServeHealthyService(fake_, 0);
  WriteConfig(kTwoProfiles);
  auto r = Run({"auth", "doctor", "--debug"});
  EXPECT_EQ(r.status, 0);
  // An exact match although --debug is given, so no trace line may reach standard output.
  EXPECT_EQ(r.out, std::string(kHealthyStart) +
                       "  ✓ API: search works (0+ items accessible)\n\nAll checks passed ✓\n");
  auto requests = fake_.Requests();
  // Must stop the test on a mismatch, because requests[1] is read below.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Header("authorization"), "Bearer tok_work");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].path, "/v1/search");
  EXPECT_EQ(requests[1].Json(), (boost::json::value{{"page_size", 1}}));
}

// NOTION_TOKEN counts as the token it is for every other command, and wins over profiles.
TEST_F(DoctorTest, TokenFromTheEnvironment) {
  ServeHealthyService(fake_, 0);
  WriteConfig(kTwoProfiles);
  auto r = Run({"auth", "doctor"}, "", "secret_from_env");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with(
      "Quillet Health Check\n\n"
      "  ✓ Config: token found in NOTION_TOKEN (used instead of the saved profiles)\n"
      "  ✓ Auth: Workspace Helper\n"))
      << r.out;
  EXPECT_EQ(fake_.Requests()[0].Header("authorization"), "Bearer secret_from_env");
}

TEST_F(DoctorTest, AllChecksPassedWithOneItem) {
  ServeHealthyService(fake_, 1);
  // The older layout, with the token at the top level and no profiles, still counts as a token
  // found.
  WriteConfig(R"({"token":"tok_old"})");
  auto r = Run({"auth", "doctor"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kHealthyStart) +
                       "  ✓ API: search works (1+ items accessible)\n\nAll checks passed ✓\n");
  EXPECT_EQ(fake_.Requests()[0].Header("authorization"), "Bearer tok_old");
}

}  // namespace
}  // namespace quillet::testing
