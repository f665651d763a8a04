#include <gtest/gtest.h>

#include "cli/completion.h"
#include "cli/tree_fixture.h"

namespace quillet::cli::cli_test {
namespace {

using Args = std::vector<std::string>;

TEST(CompletionReply, CandidatesForTheWordsTyped) {
  struct Case {
    Args words;
    std::string reply;
  };
  const Case cases[] = {
      {{""},
       "completion\tGenerate the autocompletion script for the specified shell\n"
       "db\tWork with databases\n"
       "help\tHelp about any command\n"
       "logout\tLog out\n"
       "page\tWork with pages\n"
       ":4\n"},
      {{"pa"}, "page\tWork with pages\n:4\n"},
      {{"page", ""},
       "list\tList pages\nprops\tShow properties\nset\tSet properties\nview\tView a page\n:4\n"},
      // Flags and their values before the word do not hide the command reached.
      {{"-f", "json", "--debug", "page", "v"}, "view\tView a page\n:4\n"},
      {{"secre"}, ":4\n"},
      {{"page", "list", "--"},
       "--all\tFetch all pages\n--cursor\tPagination cursor\n--debug\tShow details\n"
       "--format\tOutput format\n--help\thelp for list\n--limit\tMaximum results\n:4\n"},
      {{"page", "list", "-"},
       "--all\tFetch all pages\n--cursor\tPagination cursor\n--debug\tShow details\n"
       "--format\tOutput format\n-f\tOutput format\n--help\thelp for list\n-h\thelp for list\n"
       "--limit\tMaximum results\n-l\tMaximum results\n:4\n"},
      {{"db", "export", "--f"}, "--format\tExport format: csv, json, md\n:4\n"},
      // A flag waiting for its value, and a leaf's arguments, leave it to the shell's files.
      {{"page", "list", "--cursor", ""}, ":0\n"},
      {{"db", "add", "-ap", ""}, ":0\n"},
      {{"page", "view", ""}, ":0\n"},
      {{"page", "view", "--", "-"}, ":0\n"},
      // A group followed by a word that names none of its commands is an error, as at the root.
      {{"page", "bogus", ""}, ":1\n"},
      {{"nope", ""}, ":1\n"},
      {{},
       "completion\tGenerate the autocompletion script for the specified shell\n"
       "db\tWork with databases\nhelp\tHelp about any command\nlogout\tLog out\n"
       "page\tWork with pages\n:4\n"},
  };
  for (const auto& c : cases) {
    TreeFixture t;
    EXPECT_EQ(CompletionReply(t.root(), Context{}, c.words, true), c.reply)
        << ::testing::PrintToString(c.words);
  }
}

TEST(CompletionReply, ValuesFromTheCompletersCommandsRegister) {
  TreeFixture t;
  Command& root = t.root();
  Command& exp = *root.Child("db")->Child("export");
  Command& list = *root.Child("page")->Child("list");
  root.flag_completers["format"] = FixedValues({{"json", "JSON"}, {"md", ""}, {"text", ""}});
  exp.flag_completers["format"] = FixedValues({{"csv", ""}, {"json", ""}, {"md", ""}});
  root.help_topics.push_back({"env", "Topic", "Text."});
  std::vector<std::vector<std::string>> seen_args;
  list.flag_completers["cursor"] = [&](const CompletionQuery& q) {
    seen_args.push_back(q.args);
    return Completions{{{"Name", "title"}, {"Name2", ""}, {"Other", ""}}, true, false};
  };
  root.Child("logout")->args_completer = [](const CompletionQuery& q) {
    if (!q.args.empty()) return Completions{};
    return Completions{{{"id-1", "Roadmap"}, {"id-2", "Road trip"}}, false, true};
  };
  struct Case {
    Args words;
    std::string reply;
  };
  const Case cases[] = {
      {{"page", "view", "-f", ""}, "json\tJSON\nmd\ntext\n:4\n"},
      {{"page", "view", "--format", "j"}, "json\tJSON\n:4\n"},
      {{"page", "view", "--format=m"}, "--format=md\n:4\n"},
      // db export's own --format shadows the root's, and so do its values.
      {{"db", "export", "x", "--format", ""}, "csv\njson\nmd\n:4\n"},
      {{"db", "export", "--format=c"}, "--format=csv\n:4\n"},
      // No space after a value that goes on; the positionals before the word reach the completer.
      {{"page", "list", "parent", "-l", "3", "--cursor", "Na"}, "Name\ttitle\nName2\n:6\n"},
      // Candidates that replace the word are not matched against it.
      {{"logout", "Road"}, "id-1\tRoadmap\nid-2\tRoad trip\n:68\n"},
      {{"logout", "a", ""}, ":4\n"},
      // help: commands, then topics.
      {{"help", "e"}, "env\tTopic\n:4\n"},
      {{"help", "l"}, "logout\tLog out\n:4\n"},
      // Without a completer a flag's value stays a file name.
      {{"db", "add", "--name", ""}, ":0\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompletionReply(root, Context{}, c.words, true), c.reply)
        << ::testing::PrintToString(c.words);
  ASSERT_EQ(seen_args.size(), 1u);
  EXPECT_EQ(seen_args[0], Args{"parent"});
}

TEST(CompletionReply, RequestCommandsThroughTheParser) {
  TreeFixture t;
  // Flag-like words reach the request untouched, and nothing of the typed line runs.
  Outcome o = t.Run({"__complete", "page", "list", "--li"});
  ASSERT_TRUE(o.ok) << o.err;
  EXPECT_EQ(o.out, "--limit\tMaximum results\n:4\n");
  EXPECT_EQ(t.seen().calls, 0);
  EXPECT_EQ(t.Run({"__completeNoDesc", "pa"}).out, "page\n:4\n");
  EXPECT_EQ(t.Run({"__complete", "--help", ""}).out.substr(0, 11), "completion\t");
}

TEST(CompletionScripts, PrintedForEachShell) {
  for (std::string shell : {"bash", "zsh", "fish", "powershell"}) {
    TreeFixture t;
    Outcome o = t.Run({"completion", shell});
    ASSERT_TRUE(o.ok) << shell << ": " << o.err;
    EXPECT_NE(o.out.find("__complete "), std::string::npos) << shell;
    EXPECT_EQ(o.out.find("__completeNoDesc"), std::string::npos) << shell;
    Outcome n = t.Run({"completion", shell, "--no-descriptions"});
    EXPECT_NE(n.out.find("__completeNoDesc "), std::string::npos) << shell;
    EXPECT_EQ(t.Run({"completion", shell, "extra"}).err,
              "unknown command \"extra\" for \"tool completion " + shell + "\"");
  }
}

}  // namespace
}  // namespace quillet::cli::cli_test
