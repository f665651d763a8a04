// What the db commands' command lines give their run functions, with no service at all.
#include <gtest/gtest.h>

#include "commands/db/verbs.h"
#include "support/parse_options.h"

namespace quillet::testing {
namespace {

using commands::DbExportOptions;

// `db export` has a --format of its own that shadows the global one, so the value lands in
// opts.format. Without the flag the format is csv.
TEST(DbOptions, ExportHasItsOwnFormatWithItsShorthand) {
  struct Case {
    std::vector<std::string> args;
    std::string format, output;
  };
  for (const Case& c : std::vector<Case>{
           {{"abc"}, "csv", ""},
           {{"abc", "--format", "json", "-o", "out.json"}, "json", "out.json"},
           {{"--format=md", "abc", "--output=r.md"}, "md", "r.md"},
       }) {
    auto p = MustParse(commands::NewDbExportCmd, c.args);
    EXPECT_EQ(p.opts.database, "abc");
    EXPECT_EQ(p.opts.format, c.format);
    EXPECT_EQ(p.opts.output, c.output);
    EXPECT_EQ(p.globals.output_format, "") << "the global --format does not apply to export";
  }
  // The shorthand sets the same local flag, and the value is lowercased.
  auto p = MustParse(commands::NewDbExportCmd, {"abc", "-f", "JSON"});
  EXPECT_EQ(p.opts.format, "json");
  EXPECT_EQ(p.globals.output_format, "");
}

TEST(DbOptions, QueryKeepsEachFilterAndSortWhole) {
  auto p = MustParse(commands::NewDbQueryCmd,
                     {"db1", "-F", "Status=Done,Open", "--filter", "Tags~a", "-s", "Date:desc",
                      "-l", "5", "--all", "--cursor", "c1", "-f", "json"});
  EXPECT_EQ(p.opts.database, "db1");
  // Repeated flags append in command-line order, short and long spellings to one list. The comma
  // inside "Status=Done,Open" does not split it into two filters.
  EXPECT_EQ(p.opts.filter, (std::vector<std::string>{"Status=Done,Open", "Tags~a"}));
  EXPECT_EQ(p.opts.sort, (std::vector<std::string>{"Date:desc"}));
  EXPECT_EQ(p.opts.limit, 5);
  EXPECT_TRUE(p.opts.all);
  EXPECT_EQ(p.opts.cursor, "c1");
  EXPECT_EQ(p.opts.filter_json, "");
  // Unlike export, query leaves -f to the global format flag.
  EXPECT_EQ(p.globals.output_format, "json");
}

TEST(DbOptions, AddTakesTheDatabaseThenEveryAssignment) {
  auto p = MustParse(commands::NewDbAddCmd, {"db1", "Name=A=B", "Done=", "--debug"});
  EXPECT_EQ(p.opts.database, "db1");
  // Assignments are passed on unsplit, so a second = and an empty value both survive.
  EXPECT_EQ(p.opts.assignments, (std::vector<std::string>{"Name=A=B", "Done="}));
  EXPECT_TRUE(p.globals.debug_mode);

  // ParseOptions replaces MustParse because this parse has to fail; the run function is not
  // reached and the message is left in p.error.
  p = ParseOptions(commands::NewDbAddCmd, {"db1"});
  EXPECT_FALSE(p.ran);
  EXPECT_EQ(p.error, "requires at least 2 arg(s), only received 1");
}

}  // namespace
}  // namespace quillet::testing
