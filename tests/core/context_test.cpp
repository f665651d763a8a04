#include "core/context.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(Context, ColourDecision) {
  struct Case {
    std::map<std::string, std::string, std::less<>> env;
    bool terminal;
    bool color;
  };
  const Case cases[] = {
      {{}, true, true},
      {{}, false, false},
      {{{"NO_COLOR", "1"}}, true, false},
      {{{"NO_COLOR", ""}}, true, true},  // set but empty: no preference
      {{{"TERM", "dumb"}}, true, false},
      {{{"CLICOLOR_FORCE", "1"}}, false, true},  // a pipe coloured on request
      {{{"CLICOLOR_FORCE", "0"}}, false, false},
      {{{"CLICOLOR_FORCE", "1"}, {"NO_COLOR", "1"}}, false, true},
  };
  for (const auto& c : cases) {
    Context ctx;
    ctx.env = c.env;
    ctx.stdout_is_terminal = c.terminal;
    EXPECT_EQ(DecideColor(ctx), c.color) << ::testing::PrintToString(c.env) << c.terminal;
  }
}

TEST(Context, TerminalDimensionPrefersAUsableEnvironmentValue) {
  EXPECT_EQ(TerminalDimension("120", 80), 120u);
  for (const char* unusable : {"", "0", "-5", "80x", "wide"})
    EXPECT_EQ(TerminalDimension(unusable, 80), 80u) << unusable;
  EXPECT_EQ(TerminalDimension("", 0), 0u);
}

}  // namespace
}  // namespace quillet
