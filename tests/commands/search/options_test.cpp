// What search's command line gives its run function, with no service at all.
#include <gtest/gtest.h>

#include "commands/search/verbs.h"
#include "support/parse_options.h"

namespace quillet::testing {
namespace {

TEST(SearchOptions, WordsFlagsAndGlobals) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> words;
    std::string type;
    std::int64_t limit;
    std::string format;
    bool debug;
  };
  // The first row pins the defaults, with a limit of 10. Flags may stand before or after the
  // words: "-l +3 x" leaves only x as a word and reads +3 as 3, and -fjson carries its value
  // joined to the short flag.
  for (const Case& c : std::vector<Case>{
           {{}, {}, "", 10, "", false},
           {{"road", "map", "-t", "page"}, {"road", "map"}, "page", 10, "", false},
           {{"-l", "+3", "x", "--format", "json", "--debug"}, {"x"}, "", 3, "json", true},
           {{"-fjson", "a"}, {"a"}, "", 10, "json", false},
       }) {
    auto p = MustParse(commands::NewSearchCmd, c.args);
    EXPECT_EQ(p.opts.words, c.words);
    EXPECT_EQ(p.opts.type, c.type);
    EXPECT_EQ(p.opts.limit, c.limit);
    EXPECT_EQ(p.globals.output_format, c.format);
    EXPECT_EQ(p.globals.debug_mode, c.debug);
  }
  auto bad = ParseOptions(commands::NewSearchCmd, {"-l", "many"});
  // The value is rejected while the flags are parsed, so the run function is not reached.
  EXPECT_FALSE(bad.ran);
  EXPECT_EQ(bad.error, "invalid argument \"many\" for \"-l, --limit\" flag: not an integer");
}

}  // namespace
}  // namespace quillet::testing
