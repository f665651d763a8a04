// What the comment commands' command lines give their run functions, with no service at all.
#include <gtest/gtest.h>

#include "commands/comment/verbs.h"
#include "support/parse_options.h"

namespace quillet::testing {
namespace {

TEST(CommentOptions, ArgumentsLandInOrder) {
  auto add = MustParse(commands::NewCommentAddCmd, {"page1", "--", "-1 looks fine"});
  EXPECT_EQ(add.opts.page, "page1");
  EXPECT_EQ(add.opts.text, "-1 looks fine");

  auto reply = MustParse(commands::NewCommentReplyCmd, {"c1", "Thanks", "-f", "json"});
  EXPECT_EQ(reply.opts.comment, "c1");
  EXPECT_EQ(reply.opts.text, "Thanks");
  EXPECT_EQ(reply.globals.output_format, "json");

  auto list = MustParse(commands::NewCommentListCmd, {"b1", "--all", "--cursor", "k"});
  EXPECT_EQ(list.opts.block, "b1");
  EXPECT_TRUE(list.opts.all);
  EXPECT_EQ(list.opts.cursor, "k");
}

}  // namespace
}  // namespace quillet::testing
