#include "util/json_surrogates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet::util {
namespace {

TEST(MendLoneSurrogates, ReplacesOnlyLoneOnes) {
  struct Case {
    std::string text, want;
    std::vector<std::size_t> at;
  } cases[] = {
      {R"("a\ud800b")", R"("a\ufffdb")", {2}},                      // high, then a letter
      {R"("\udc00")", R"("\ufffd")", {1}},                          // low alone
      {R"("\uD83D\uDE00")", R"("\uD83D\uDE00")", {}},               // a pair stays
      {R"("\ud800\ud800\udc00")", R"("\ufffd\ud800\udc00")", {1}},  // high, then a pair
      {R"("\ud800")", R"("\ufffd")", {1}},                          // at the end
      {R"("\\ud800")", R"("\\ud800")", {}},                         // an escaped backslash
      {R"("\"\ud800\n")", R"("\"\ufffd\n")", {3}},
      {R"("\u00e9\uZZZZ")", R"("\u00e9\uZZZZ")", {}},  // not ours to judge
  };
  for (auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(MendLoneSurrogates(text), c.at) << c.text;
    EXPECT_EQ(text, c.want) << c.text;
  }
}

}  // namespace
}  // namespace quillet::util
