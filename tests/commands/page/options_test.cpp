// What the page commands' command lines give their run functions, with no service at all.
#include <gtest/gtest.h>

#include "commands/page/verbs.h"
#include "support/parse_options.h"

namespace quillet::testing {
namespace {

TEST(PageOptions, CreateTakesTheParentThenAssignments) {
  // --db stands between the parent and the first assignment, so this also shows that the flag
  // takes no value: otherwise it would swallow Name=X.
  auto p = MustParse(commands::NewPageCreateCmd,
                     {"parent1", "--db", "Name=X", "Tags=a,b", "--title", "T", "--body", "B"});
  EXPECT_EQ(p.opts.parent, "parent1");
  // The comma in Tags=a,b does not split the argument at this stage; it stays one assignment.
  EXPECT_EQ(p.opts.assignments, (std::vector<std::string>{"Name=X", "Tags=a,b"}));
  EXPECT_TRUE(p.opts.db);
  EXPECT_EQ(p.opts.title, "T");
  EXPECT_EQ(p.opts.body, "B");
}

TEST(PageOptions, LinkAndUnlinkReadTheirOwnTargetFlag) {
  auto link = MustParse(commands::NewPageLinkCmd, {"p1", "--prop", "Project", "--to", "t1"});
  EXPECT_EQ(link.opts.page, "p1");
  EXPECT_EQ(link.opts.prop, "Project");
  EXPECT_EQ(link.opts.to, "t1");

  auto unlink = MustParse(commands::NewPageUnlinkCmd, {"p1", "--prop", "P", "--from", "t2"});
  EXPECT_EQ(unlink.opts.from, "t2");

  // This command line is meant to be refused, so it goes through ParseOptions, whose result
  // carries the error and whether the command ran.
  auto wrong = ParseOptions(commands::NewPageUnlinkCmd, {"p1", "--to", "t2"});
  EXPECT_FALSE(wrong.ran);
  EXPECT_EQ(wrong.error, "unknown flag: --to");
}

TEST(PageOptions, PropsTellsAnEmptyPropertyArgumentFromNone) {
  struct Case {
    std::vector<std::string> args;
    // nullopt means that no argument was given, which has to stay distinct from an argument that
    // is an empty string.
    std::optional<std::string> property;
  };
  for (const Case& c : std::vector<Case>{
           {{"p1"}, std::nullopt},
           {{"p1", ""}, ""},
           {{"p1", "title"}, "title"},
       }) {
    auto p = MustParse(commands::NewPagePropsCmd, c.args);
    EXPECT_EQ(p.opts.page, "p1");
    EXPECT_EQ(p.opts.property, c.property);
  }
}

TEST(PageOptions, EditTakesAnEditedFileAndForce) {
  auto p = MustParse(commands::NewPageEditCmd, {"pg", "--file", "kept.md", "--force"});
  EXPECT_EQ(p.opts.page, "pg");
  EXPECT_EQ(p.opts.file, "kept.md");
  EXPECT_TRUE(p.opts.force);
  // Without the flag, force has to stay false.
  EXPECT_FALSE(MustParse(commands::NewPageEditCmd, {"pg"}).opts.force);
}

}  // namespace
}  // namespace quillet::testing
