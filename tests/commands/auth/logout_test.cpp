#include <gtest/gtest.h>

#include "commands/auth/auth_fixture.h"

namespace quillet::testing {
namespace {

using LogoutTest = AuthTest;

TEST_F(LogoutTest, RemovingTheCurrentProfileMakesTheSmallestRemainingCurrent) {
  WriteConfig(R"({"current_profile":"work","profiles":{
    "zeta":{"token":"z"},"work":{"token":"w"},"default":{"token":"d"}}})");
  auto r = Run({"auth", "logout", "work"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Logged out from profile \"work\"\n");
  EXPECT_EQ(ConfigText(), R"({
  "current_profile": "default",
  "profiles": {
    "default": {
      "token": "d"
    },
    "zeta": {
      "token": "z"
    }
  }
})");
  EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(LogoutTest, RemovingAnotherProfileKeepsTheCurrentOne) {
  WriteConfig(kTwoProfiles);
  auto r = Run({"auth", "logout", "default"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ConfigText(), R"({
  "current_profile": "work",
  "profiles": {
    "work": {
      "token": "tok_work"
    }
  }
})");
}

TEST_F(LogoutTest, RemovingTheOnlyProfileLeavesAnEmptyFile) {
  WriteConfig(R"({"current_profile":"default","profiles":{"default":{"token":"d"}}})");
  auto r = Run({"auth", "logout", "default"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ConfigText(), "{}");
}

TEST_F(LogoutTest, UnknownProfileFailsAndChangesNothing) {
  // The older layout has no profile table, so not even "default" is found there.
  for (const char* file : {R"({"token":"old"})", kTwoProfiles}) {
    WriteConfig(file);
    auto r = Run({"auth", "logout", "default\"x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: profile \"default\\\"x\" not found\n");
    EXPECT_EQ(ConfigText(), file);
  }
  WriteConfig(R"({"token":"old"})");
  EXPECT_EQ(Run({"auth", "logout", "default"}).err, "Error: profile \"default\" not found\n");
}

TEST_F(LogoutTest, NamedLogoutNeedsAReadableFile) {
  auto r = Run({"auth", "logout", "work"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: load config: ")) << r.err;
  EXPECT_FALSE(ConfigExists());
}

TEST_F(LogoutTest, LogoutWithoutNameClearsEverythingEvenAnUnreadableFile) {
  for (const char* file : {kTwoProfiles, R"({"token":"old"})", "{broken"}) {
    WriteConfig(file);
    auto r = Run({"auth", "logout"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "✓ Logged out (all profiles)\n");
    EXPECT_EQ(ConfigText(), "{}");
  }
}

}  // namespace
}  // namespace quillet::testing
