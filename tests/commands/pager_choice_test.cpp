// Which pager runs, and how: the command is shell text for /bin/sh, which searches only the
// absolute entries of PATH; a plain program name that is not there means no pager.
#include "commands/pager.h"

#include <gtest/gtest.h>

namespace quillet::commands {
namespace {

TEST(ChoosePager, TheShellRunsTheCommandOnAbsolutePathEntries) {
  struct Case {
    std::map<std::string, std::string, std::less<>> env;
    const char* command;  // run by the shell; null: no pager
  };
  const Case cases[] = {
      {{{"PAGER", "cat \"-v\""}}, "cat \"-v\""},
      {{{"QUILLET_PAGER", "cat -v | cat"}, {"PAGER", "more"}}, "cat -v | cat"},
      {{{"PAGER", "  "}}, "less"},
      {{{"QUILLET_PAGER", ""}, {"PAGER", "cat"}}, nullptr},
      {{{"PAGER", "no-such-pager-here -R"}}, nullptr},
      {{{"PAGER", "/no/such/pager"}}, nullptr},
      {{{"PAGER", "/bin/cat -v"}}, "/bin/cat -v"},
      // Not a plain name: the shell is the judge.
      {{{"PAGER", "\"$MY_PAGER\" -R"}}, "\"$MY_PAGER\" -R"},
  };
  for (const auto& c : cases) {
    Context ctx;
    ctx.env = c.env;
    ctx.env["PATH"] = ".:/usr/bin:relative/bin::/bin";
    auto choice = ChoosePager(ctx);
    const std::string what = c.env.begin()->second;
    if (c.command == nullptr) {
      EXPECT_FALSE(choice) << what;
      continue;
    }
    ASSERT_TRUE(choice) << what;
    EXPECT_EQ(choice->argv, (std::vector<std::string>{"/bin/sh", "-c", c.command})) << what;
    EXPECT_EQ(choice->env.at("PATH"), "/usr/bin:/bin") << what;
    EXPECT_EQ(choice->env.at("LESS"), "FRX") << what;
  }
}

}  // namespace
}  // namespace quillet::commands
