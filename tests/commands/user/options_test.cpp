// What the user commands' command lines give their run functions, with no service at all.
#include <gtest/gtest.h>

#include "commands/user/verbs.h"
#include "support/parse_options.h"

namespace quillet::testing {
namespace {

TEST(UserOptions, ListAndGet) {
  auto list = MustParse(commands::NewUserListCmd, {"--cursor", "c9", "--all=false"});
  EXPECT_EQ(list.opts.cursor, "c9");
  EXPECT_FALSE(list.opts.all);

  auto get = MustParse(commands::NewUserGetCmd, {"u1"});
  EXPECT_EQ(get.opts.user, "u1");
}

}  // namespace
}  // namespace quillet::testing
