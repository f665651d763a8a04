// What the auth commands' command lines give their run functions, with nothing read or saved.
#include <gtest/gtest.h>

#include "commands/auth/verbs.h"
#include "support/parse_options.h"

namespace quillet::testing {
namespace {

TEST(AuthOptions, LoginFlags) {
  auto p = MustParse(commands::NewAuthLoginCmd, {"--with-token", "-p", "work"});
  EXPECT_TRUE(p.opts.with_token);
  EXPECT_EQ(p.opts.profile, "work");
}

// "logout ''" names a profile (and fails on it); "logout" clears them all.
TEST(AuthOptions, LogoutAndSwitchTellAnEmptyProfileFromNone) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> profile;
  };
  for (const Case& c : std::vector<Case>{{{}, std::nullopt}, {{""}, ""}, {{"work"}, "work"}}) {
    auto logout = MustParse(commands::NewAuthLogoutCmd, c.args);
    EXPECT_EQ(logout.opts.profile, c.profile);
    auto change = MustParse(commands::NewAuthSwitchCmd, c.args);
    EXPECT_EQ(change.opts.profile, c.profile);
  }
}

}  // namespace
}  // namespace quillet::testing
