// What the user commands' command lines give their run functions, with no service at all.
#include <gtest/gtest.h>

#include "commands/user/verbs.h"
#include "support/parse_options.h"

namespace quillet::testing {
namespace {

TEST(UserOptions, ListAndGet) {
  auto list = ParseOptions(commands::NewUserListCmd, {"--cursor", "c9", "--all=false"});
  ASSERT_TRUE(list.ran) << list.error;
  EXPECT_EQ(list.opts.cursor, "c9");
  EXPECT_FALSE(list.opts.all);

  auto get = ParseOptions(commands::NewUserGetCmd, {"u1"});
  ASSERT_TRUE(get.ran) << get.error;
  EXPECT_EQ(get.opts.user, "u1");
}

}  // namespace
}  // namespace quillet::testing
