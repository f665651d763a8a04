// What api's command line gives its run function, with nothing read or sent.
#include <gtest/gtest.h>

#include "commands/api/verbs.h"
#include "support/parse_options.h"

namespace quillet::testing {
namespace {

TEST(ApiOptions, MethodPathAndBody) {
  auto p = MustParse(commands::NewApiCmd, {"post", "v1/search", "--body", R"({"query":"x"})"});
  EXPECT_EQ(p.opts.method, "post");
  EXPECT_EQ(p.opts.path, "v1/search");
  EXPECT_EQ(p.opts.body, R"({"query":"x"})");
}

}  // namespace
}  // namespace quillet::testing
