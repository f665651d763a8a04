// What the file commands' command lines give their run functions, with nothing read or sent.
#include <gtest/gtest.h>

#include "commands/file/verbs.h"
#include "support/parse_options.h"

namespace quillet::testing {
namespace {

TEST(FileOptions, UploadTakesThePathAndTarget) {
  auto p = MustParse(commands::NewFileUploadCmd, {"./a b.png", "--to", "page1"});
  EXPECT_EQ(p.opts.path, "./a b.png");
  EXPECT_EQ(p.opts.to, "page1");
}

}  // namespace
}  // namespace quillet::testing
