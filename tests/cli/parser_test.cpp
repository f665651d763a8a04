#include <gtest/gtest.h>

#include "cli/tree_fixture.h"

namespace quillet::cli::cli_test {
namespace {

using Args = std::vector<std::string>;

// Command lines the parser must refuse, with the exact message.
TEST(ParserErrors, MessagesAreExact) {
  struct Case {
    Args argv;
    std::string error;
  };
  const Case cases[] = {
      {{"page", "view"}, "accepts 1 arg(s), received 0"},
      {{"page", "view", "a", "b"}, "accepts 1 arg(s), received 2"},
      {{"page", "set", "x"}, "requires at least 2 arg(s), only received 1"},
      {{"page", "props", "a", "b", "c"}, "accepts between 1 and 2 arg(s), received 3"},
      {{"logout", "a", "b"}, "accepts at most 1 arg(s), received 2"},
      {{"page", "list", "--bogus"}, "unknown flag: --bogus"},
      {{"page", "list", "--bogus=1"}, "unknown flag: --bogus"},
      {{"page", "--version"}, "unknown flag: --version"},
      {{"page", "list", "-x"}, "unknown shorthand flag: \"x\" in -x"},
      // The rest of the cluster from the unknown letter on.
      {{"db", "add", "-abz", "id"}, "unknown shorthand flag: \"z\" in -z"},
      {{"db", "add", "-azb", "id"}, "unknown shorthand flag: \"z\" in -zb"},
      {{"page", "list", "--limit"}, "flag needs an argument: --limit"},
      {{"page", "list", "-l"}, "flag needs an argument: \"l\" in -l"},
      {{"db", "add", "-abn"}, "flag needs an argument: \"n\" in -n"},
      {{"page", "list", "--limit", "abc"},
       "invalid argument \"abc\" for \"-l, --limit\" flag: not an integer"},
      {{"page", "list", "-l12x"},
       "invalid argument \"12x\" for \"-l, --limit\" flag: not an integer"},
      {{"page", "list", "--limit="},
       "invalid argument \"\" for \"-l, --limit\" flag: not an integer"},
      {{"page", "list", "--limit", "99999999999999999999"},
       "invalid argument \"99999999999999999999\" for \"-l, --limit\" flag: out of range"},
      {{"page", "list", "--all=maybe"},
       "invalid argument \"maybe\" for \"--all\" flag: not a boolean"},
      // A local flag of the same name hides the inherited one, shorthand included.
      {{"db", "export", "id", "-f", "json"}, "unknown shorthand flag: \"f\" in -f"},
      {{"page", "list", "---x"}, "bad flag syntax: ---x"},
      // A group refuses a word that names none of its commands as the root does, suggestions
      // included; `help` refuses such a topic the same way.
      {{"page", "veiw", "x"},
       "unknown command \"veiw\" for \"tool page\"\n\nDid you mean this?\n\tview\n"},
      {{"page", "--limit", "5", "lst"},
       "unknown command \"lst\" for \"tool page\"\n\nDid you mean this?\n\tlist\n\tset\n"},
      {{"db", "zzzzzz"}, "unknown command \"zzzzzz\" for \"tool db\""},
      {{"completion", "bsh"},
       "unknown command \"bsh\" for \"tool completion\"\n\nDid you mean this?\n\tbash\n\tzsh\n\tfish\n"},
      {{"help", "nope"}, "unknown command \"nope\" for \"tool\""},
      {{"help", "pgae"}, "unknown command \"pgae\" for \"tool\"\n\nDid you mean this?\n\tpage\n"},
      {{"help", "page", "veiw"},
       "unknown command \"veiw\" for \"tool page\"\n\nDid you mean this?\n\tview\n"},
  };
  for (const auto& c : cases) {
    TreeFixture t;
    Outcome o = t.Run(c.argv);
    EXPECT_FALSE(o.ok) << ::testing::PrintToString(c.argv);
    EXPECT_EQ(o.err, c.error) << ::testing::PrintToString(c.argv);
    EXPECT_EQ(o.out, "") << ::testing::PrintToString(c.argv);
    EXPECT_EQ(t.seen().calls, 0);
  }
}

// Matching ignores case and takes a near spelling or a prefix. "pgae" is two edits from page,
// while "compl" is five from completion and is found as its prefix. "hel" is only one letter short
// of help and still has to give no suggestion.
TEST(ParserErrors, UnknownRootWordSuggestsNearNames) {
  struct Case {
    std::string word;
    std::string error;
  };
  const Case cases[] = {
      {"pgae", "unknown command \"pgae\" for \"tool\"\n\nDid you mean this?\n\tpage\n"},
      {"PAGE", "unknown command \"PAGE\" for \"tool\"\n\nDid you mean this?\n\tpage\n"},
      // Prefixes suggest every match; help and hidden commands never appear.
      {"d", "unknown command \"d\" for \"tool\"\n\nDid you mean this?\n\tdb\n"},
      {"hel", "unknown command \"hel\" for \"tool\""},
      {"secre", "unknown command \"secre\" for \"tool\""},
      {"zzzzzz", "unknown command \"zzzzzz\" for \"tool\""},
      {"compl", "unknown command \"compl\" for \"tool\"\n\nDid you mean this?\n\tcompletion\n"},
  };
  for (const auto& c : cases) {
    TreeFixture t;
    Outcome o = t.Run({c.word});
    EXPECT_EQ(o.err, c.error) << c.word;
  }
  // The unknown word is found before any flag is looked at.
  TreeFixture t;
  // The first 31 characters end inside "tool", so this compares the kind of error and the word but
  // not the suggestions. The undeclared flag is written with "=", which leaves no doubt that
  // "pgae" is a word and not its value.
  EXPECT_EQ(t.Run({"--bogus=1", "pgae"}).err.substr(0, 31), "unknown command \"pgae\" for \"too");
}

// An unknown long flag names the nearest flag the command accepts, its own or inherited.
TEST(ParserErrors, UnknownFlagSuggestsTheNearestOne) {
  // The same three ways to match as for commands: "limt" is one edit from limit, "LIMIT" differs
  // in case, and "lim" is a prefix. The suggestion stands on a line of its own, and "bogus", with
  // no flag near it, keeps the plain message.
  struct Case {
    Args argv;
    std::string error;
  };
  const Case cases[] = {
      {{"page", "list", "--limt", "5"}, "unknown flag: --limt\nDid you mean --limit?"},
      {{"page", "list", "--LIMIT=5"}, "unknown flag: --LIMIT\nDid you mean --limit?"},
      {{"page", "list", "--lim", "5"}, "unknown flag: --lim\nDid you mean --limit?"},
      {{"page", "list", "--formt", "json"}, "unknown flag: --formt\nDid you mean --format?"},
      {{"page", "view", "x", "--debgu"}, "unknown flag: --debgu\nDid you mean --debug?"},
      // db export's own --format stands in for the inherited one.
      {{"db", "export", "x", "--fromat", "csv"}, "unknown flag: --fromat\nDid you mean --format?"},
      {{"page", "list", "--bogus"}, "unknown flag: --bogus"},
  };
  for (const auto& c : cases) {
    TreeFixture t;
    Outcome o = t.Run(c.argv);
    EXPECT_EQ(o.err, c.error) << ::testing::PrintToString(c.argv);
  }
}

// After a flag or argument error the command's usage line and the way to its help follow;
// other failures carry no such hint.
TEST(ParserErrors, UsageHintFollowsCommandLineErrors) {
  struct Case {
    Args argv;
    bool usage;
    std::string hint;
  };
  const Case cases[] = {
      {{"page", "view"},
       true,
       "\nUsage: tool page view <id> [flags]\nRun 'tool page view --help' for more.\n"},
      {{"page", "list", "--limt"},
       true,
       "\nUsage: tool page list [parent] [flags]\nRun 'tool page list --help' for more.\n"},
      {{"page", "--bogus"},
       true,
       "\nUsage: tool page [command]\nRun 'tool page --help' for more.\n"},
      {{"page", "veiw"}, false, ""},
      {{"pgae"}, false, ""},
  };
  for (const auto& c : cases) {
    TreeFixture t;
    RunFailure failure;
    std::ostringstream out, err;
    std::istringstream in;
    Context ctx;
    ctx.out = &out;
    ctx.err = &err;
    ctx.in = &in;
    EXPECT_FALSE(cli::Run(t.root(), c.argv, ctx, &failure)) << ::testing::PrintToString(c.argv);
    EXPECT_EQ(failure.usage, c.usage) << ::testing::PrintToString(c.argv);
    if (c.usage) {
      ASSERT_NE(failure.command, nullptr);
      EXPECT_EQ(UsageHint(*failure.command), c.hint) << ::testing::PrintToString(c.argv);
    }
  }
}

TEST(ParserValues, FlagsAnywhereAmongPositionals) {
  TreeFixture t;
  ASSERT_TRUE(t.Run({"-f", "json", "page", "--limit", "5", "list", "a", "--all", "b", "--cursor=c1",
                     "--debug"})
                  .ok);
  const Seen& s = t.seen();
  EXPECT_EQ(s.path, "tool page list");
  EXPECT_EQ(s.args, (Args{"a", "b"}));
  EXPECT_EQ(s.flags.String("format"), "json");
  EXPECT_FALSE(s.flags.IsLocal("format"));
  EXPECT_EQ(s.flags.Int("limit"), 5);
  EXPECT_TRUE(s.flags.Bool("all"));
  EXPECT_TRUE(s.flags.Bool("debug"));
  EXPECT_EQ(s.flags.String("cursor"), "c1");
  EXPECT_TRUE(s.flags.Changed("limit"));
}

TEST(ParserValues, DefaultsWhenNotGiven) {
  TreeFixture t;
  ASSERT_TRUE(t.Run({"page", "list"}).ok);
  const Seen& s = t.seen();
  // list declares 10 as its default; the next check makes sure that filling it in does not count
  // as the user giving the flag.
  EXPECT_EQ(s.flags.Int("limit"), 10);
  EXPECT_FALSE(s.flags.Changed("limit"));
  EXPECT_EQ(s.flags.String("format"), "");
  EXPECT_FALSE(s.flags.Bool("all"));
  // Reading a name that no command declares yields "" and does not fail.
  EXPECT_EQ(s.flags.String("undeclared"), "");
}

TEST(ParserValues, ShorthandForms) {
  struct Case {
    Args argv;
    Args positionals;
    std::string name;
    std::vector<std::string> props;
    bool all, big;
  };
  const Case cases[] = {
      {{"db", "add", "-n", "x", "id"}, {"id"}, "x", {}, false, false},
      {{"db", "add", "-nx", "id"}, {"id"}, "x", {}, false, false},
      {{"db", "add", "-n=x", "id"}, {"id"}, "x", {}, false, false},
      {{"db", "add", "-ab", "id"}, {"id"}, "", {}, true, true},
      {{"db", "add", "-abnvalue", "id"}, {"id"}, "value", {}, true, true},
      {{"db", "add", "-ban", "v"}, {}, "v", {}, true, true},
      {{"db", "add", "-a=false", "id"}, {"id"}, "", {}, false, false},
      // One value per occurrence, never split at commas.
      {{"db", "add", "-p", "a=1,2", "--prop", "b=3", "--prop=c"},
       {},
       "",
       {"a=1,2", "b=3", "c"},
       false,
       false},
      // "--" ends flags; a lone "-" is an argument.
      {{"db", "add", "--", "-a", "--prop"}, {"-a", "--prop"}, "", {}, false, false},
      {{"db", "add", "-"}, {"-"}, "", {}, false, false},
      // A boolean takes its value only after "=".
      {{"db", "add", "--all", "false"}, {"false"}, "", {}, true, false},
      {{"db", "add", "--all=false"}, {}, "", {}, false, false},
      {{"db", "add", "--big=1", "--all=T"}, {}, "", {}, true, true},
      // The last value of a scalar wins; a value may itself start with "-".
      {{"db", "add", "-n", "a", "--name", "-b"}, {}, "-b", {}, false, false},
  };
  for (const auto& c : cases) {
    TreeFixture t;
    Outcome o = t.Run(c.argv);
    ASSERT_TRUE(o.ok) << ::testing::PrintToString(c.argv) << ": " << o.err;
    const Seen& s = t.seen();
    EXPECT_EQ(s.args, c.positionals) << ::testing::PrintToString(c.argv);
    EXPECT_EQ(s.flags.String("name"), c.name) << ::testing::PrintToString(c.argv);
    EXPECT_EQ(s.flags.List("prop"), c.props) << ::testing::PrintToString(c.argv);
    EXPECT_EQ(s.flags.Bool("all"), c.all) << ::testing::PrintToString(c.argv);
    EXPECT_EQ(s.flags.Bool("big"), c.big) << ::testing::PrintToString(c.argv);
  }
}

// The name --format exists twice, on the root and on db export. Two runs are needed: the first
// shows that a typed value lands in the local flag, the second that the default is the local "csv"
// and not the root's empty string.
TEST(ParserValues, LocalFlagShadowsPersistentOne) {
  TreeFixture t;
  ASSERT_TRUE(t.Run({"db", "export", "id", "--format", "json"}).ok);
  EXPECT_EQ(t.seen().flags.String("format"), "json");
  EXPECT_TRUE(t.seen().flags.IsLocal("format"));

  TreeFixture d;
  ASSERT_TRUE(d.Run({"db", "export", "id"}).ok);
  EXPECT_EQ(d.seen().flags.String("format"), "csv");
}

TEST(ParserValues, NamesMatchExactlyAndExtraWordsAreArguments) {
  TreeFixture t;
  // "view" after a positional is a positional, not a command.
  ASSERT_TRUE(t.Run({"logout", "view"}).ok);
  EXPECT_EQ(t.seen().path, "tool logout");
  EXPECT_EQ(t.seen().args, (Args{"view"}));
  // A flag value equal to a command name is not taken for the command.
  TreeFixture u;
  ASSERT_TRUE(u.Run({"page", "list", "--cursor", "view"}).ok);
  EXPECT_EQ(u.seen().path, "tool page list");
  EXPECT_EQ(u.seen().flags.String("cursor"), "view");
  EXPECT_TRUE(u.seen().args.empty());
}

TEST(ParserRun, HelpVersionAndGroups) {
  struct Case {
    Args argv;
    std::string out_starts;
  };
  const Case cases[] = {
      {{}, "A tool for tests.\n\nIt does things.\n\nUsage:\n  tool [command]\n"},
      {{"--version"}, "tool version 1.2.3\n"},
      {{"-v"}, "tool version 1.2.3\n"},
      {{"page"}, "Work with pages\n\nUsage:\n  tool page [command]\n"},
      {{"page", "view", "--help"}, "View a page\n\nUsage:\n  tool page view <id> [flags]\n"},
      // Help wins over a broken argument count, and is asked for before the version.
      {{"page", "view", "a", "b", "-h"}, "View a page\n\nUsage:\n"},
      {{"--help", "--version"}, "A tool for tests."},
      {{"help", "page", "view"}, "View a page\n\nUsage:\n  tool page view <id> [flags]\n"},
      {{"help"}, "A tool for tests."},
  };
  for (const auto& c : cases) {
    TreeFixture t;
    Outcome o = t.Run(c.argv);
    EXPECT_TRUE(o.ok) << ::testing::PrintToString(c.argv) << ": " << o.err;
    EXPECT_EQ(o.out.substr(0, c.out_starts.size()), c.out_starts)
        << ::testing::PrintToString(c.argv);
    EXPECT_EQ(t.seen().calls, 0);
  }
}

TEST(ParserRun, HandlerErrorIsReturned) {
  TreeFixture t;
  // Replaces the handler in this fixture's own tree before the run. The message must arrive
  // unchanged, with no prefix and no usage text.
  t.root().Child("logout")->run = [](Invocation&) -> Result<void> { return Fail("boom"); };
  Outcome o = t.Run({"logout"});
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.err, "boom");
  EXPECT_EQ(o.out, "");
}

TEST(ParserRun, NonAsciiWordsAreQuotedSafely) {
  TreeFixture t;
  // Four kinds of character in one word: the byte ff is not valid UTF-8 and becomes the four
  // characters \xff, the newline becomes \n, and the double quote gets a backslash. C3 A9 is a
  // valid, printable character and stays as it is. The letter g right after \xff ends the escape
  // in the C++ literal, as it is not a hex digit.
  Outcome o = t.Run({std::string("p\xffg\n\"\xc3\xa9")});
  EXPECT_EQ(o.err, "unknown command \"p\\xffg\\n\\\"\xc3\xa9\" for \"tool\"");
}

}  // namespace
}  // namespace quillet::cli::cli_test
