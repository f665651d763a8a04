// What the block commands' command lines give their run functions, with no service at all.
#include <gtest/gtest.h>

#include "commands/block/verbs.h"
#include "support/parse_options.h"

namespace quillet::testing {
namespace {

// The rows also pin the defaults, "paragraph" for the type and "plain text" for the language, and
// show that flags may stand before or after the parent. After `--` a text starting with a dash is
// taken as text.
TEST(BlockOptions, AppendTakesTheTextAfterTheParentAndTheContentFlags) {
  struct Case {
    std::vector<std::string> args;
    std::string text, type, lang, file;
  };
  for (const Case& c : std::vector<Case>{
           {{"p1"}, "", "paragraph", "plain text", ""},
           {{"p1", "Hello", "-t", "code", "--lang", "go"}, "Hello", "code", "go", ""},
           {{"--file", "notes.md", "p1"}, "", "paragraph", "plain text", "notes.md"},
           {{"p1", "--", "-not a flag"}, "-not a flag", "paragraph", "plain text", ""},
       }) {
    auto p = MustParse(commands::NewBlockAppendCmd, c.args);
    EXPECT_EQ(p.opts.parent, "p1");
    EXPECT_EQ(p.opts.text, c.text);
    EXPECT_EQ(p.opts.type, c.type);
    EXPECT_EQ(p.opts.lang, c.lang);
    EXPECT_EQ(p.opts.file, c.file);
  }
}

TEST(BlockOptions, DeleteTakesEveryArgument) {
  auto p = MustParse(commands::NewBlockDeleteCmd, {"a", "b", "c"});
  EXPECT_EQ(p.opts.blocks, (std::vector<std::string>{"a", "b", "c"}));
}

// Three different values expose a mix-up between the flags. Parsing accepts --after and --before
// together; refusing the pair is left to the command when it runs.
TEST(BlockOptions, MovePositionFlagsLandApart) {
  auto p = MustParse(commands::NewBlockMoveCmd,
                     {"b1", "--after", "x", "--before", "y", "--parent", "z"});
  EXPECT_EQ(p.opts.block, "b1");
  EXPECT_EQ(p.opts.after, "x");
  EXPECT_EQ(p.opts.before, "y");
  EXPECT_EQ(p.opts.parent, "z");
}

// The language is kept as typed; turning a short name into the service's own happens later.
TEST(BlockOptions, UpdateTakesTheLanguage) {
  auto p = MustParse(commands::NewBlockUpdateCmd, {"c1", "--lang", "sh", "--text", "ls"});
  EXPECT_EQ(p.opts.block, "c1");
  EXPECT_EQ(p.opts.lang, "sh");
  EXPECT_EQ(p.opts.text, "ls");
}

}  // namespace
}  // namespace quillet::testing
