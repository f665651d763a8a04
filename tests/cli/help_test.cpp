#include <gtest/gtest.h>

#include "cli/help_topics.h"
#include "cli/tree_fixture.h"
#include "commands/help_topics.h"
#include "commands/output_setup.h"
#include "commands/version.h"
#include "support/root_help.h"

namespace quillet::cli::cli_test {
namespace {

// The handler does nothing but must be set: a childless command without one is listed under help
// topics, as "mid" is in the topics test, and not under the commands.
std::unique_ptr<Command> Stub(std::string use, std::string short_help) {
  auto c = std::make_unique<Command>();
  c->use = std::move(use);
  c->short_help = std::move(short_help);
  c->run = [](Invocation&) -> Result<void> { return {}; };
  return c;
}

// Clears the handler, so that the command is a pure group, and adds one child. Without the child
// it would count as a help topic.
std::unique_ptr<Command> Group(std::string use, std::string short_help) {
  auto g = Stub(std::move(use), std::move(short_help));
  g->run = nullptr;
  g->Add(Stub("x", "x"));
  return g;
}

// The program's real root layout, built here from the same records.
TEST(Help, RootLayoutIsByteExact) {
  Command root;
  root.use = "quillet";
  root.short_help = "Work seamlessly with Notion from the command line";
  root.long_help =
      "Work seamlessly with Notion from the command line.\n\n"
      "Quillet lets you manage pages, databases, blocks, and more\n"
      "without leaving your terminal. Built for developers and AI agents.";
  root.version = "dev";
  root.persistent_flags.String("format", 'f', "",
                               "Output format: json, ndjson, md, table, text (default: auto)");
  root.persistent_flags.String("jq", 0, "",
                               "Filter JSON output with a jq expression (implies --format json)");
  root.persistent_flags.Bool("debug", 0, false, "Show HTTP request/response details");
  root.persistent_flags.String("profile", 0, "", "Use this saved profile for this command only");
  root.persistent_flags.String("notion-version", 0, "",
                               "Notion API version to speak: 2022-06-28 (default) or 2026-03-11");
  root.Add(Group("auth", "Authenticate with Notion"));
  root.Add(Stub("search [query]", "Search pages and databases"));
  root.Add(Group("page", "Work with Notion pages"));
  root.Add(Group("db", "Work with databases"));
  root.Add(Group("block", "Work with content blocks"));
  root.Add(Group("user", "User information"));
  root.Add(Stub("api <method> <path> [--body <json>]", "Make a raw API request"));
  root.Add(Group("comment", "Work with comments"));
  root.Add(Group("file", "Work with file uploads"));
  root.Add(Stub("mcp", "Serve Notion to AI agents (an MCP server on stdio)"));
  commands::AddOutputFlags(root);
  root.Add(commands::NewVersionCmd());
  AddBuiltinCommands(root);
  commands::AddHelpTopics(root);

  EXPECT_EQ(HelpText(root), quillet::testing::kRootHelp);

  // The Use line keeps the argument text and gains " [flags]".
  EXPECT_NE(HelpText(*root.Child("api"))
                .find("\n  quillet api <method> <path> [--body <json>] [flags]\n"),
            std::string::npos);
}

// Each section sets its own description column, three spaces after its widest flag. In Flags that
// is "  -t, --tag stringArray", 23 characters, so descriptions start after 26; under Global Flags
// "  -f, --format string" has 21, which gives 24. Defaults appear for --limit and --sort, while
// false and empty ones are left out.
TEST(Help, LeafWithEveryFlagKindAndGlobalFlags) {
  TreeFixture t;
  Command& list = *t.root().Child("page")->Child("list");
  // Ends in two newlines on purpose: the expected text still has just one blank line before
  // "Usage:".
  list.long_help = "List pages.\n\nExamples:\n  tool page list --limit 5\n\n";
  list.flags.StringList("tag", 't', "Tag to match (repeatable)");
  // The word in backquotes replaces the type name after the flag and loses its quotes in the
  // description, giving "--sort key   Sort key". The second line is indented to the description
  // column, and the default follows the last line.
  list.flags.String("sort", 's', "name", "Sort `key`\nsecond line");
  EXPECT_EQ(HelpText(list),
            "List pages.\n"
            "\n"
            "Examples:\n"
            "  tool page list --limit 5\n"
            "\n"
            "Usage:\n"
            "  tool page list [parent] [flags]\n"
            "\n"
            "Flags:\n"
            "      --all               Fetch all pages\n"
            "      --cursor string     Pagination cursor\n"
            "  -h, --help              help for list\n"
            "  -l, --limit int         Maximum results (default 10)\n"
            "  -s, --sort key          Sort key\n"
            "                          second line (default \"name\")\n"
            "  -t, --tag stringArray   Tag to match (repeatable)\n"
            "\n"
            "Global Flags:\n"
            "      --debug           Show details\n"
            "  -f, --format string   Output format\n");
}

// A group's usage ends in [command] and its help closes with a pointer to the commands' own help;
// a leaf has neither. Names in the command list are padded so that descriptions start after 14
// characters, here with "export" as the longest name and also in the completion list with the
// longer "powershell".
TEST(Help, GroupAndShadowedGlobalFlag) {
  TreeFixture t;
  EXPECT_EQ(HelpText(*t.root().Child("db")),
            "Work with databases\n"
            "\n"
            "Usage:\n"
            "  tool db [command]\n"
            "\n"
            "Available Commands:\n"
            "  add         Add a row\n"
            "  export      Export rows\n"
            "\n"
            "Flags:\n"
            "  -h, --help   help for db\n"
            "\n"
            "Global Flags:\n"
            "      --debug           Show details\n"
            "  -f, --format string   Output format\n"
            "\n"
            "Use \"tool db [command] --help\" for more information about a command.\n");
  // db export's own --format replaces the global one in its help too.
  EXPECT_EQ(HelpText(*t.root().Child("db")->Child("export")),
            "Export rows\n"
            "\n"
            "Usage:\n"
            "  tool db export <id> [flags]\n"
            "\n"
            "Flags:\n"
            "      --format string   Export format: csv, json, md (default \"csv\")\n"
            "  -h, --help            help for export\n"
            "\n"
            "Global Flags:\n"
            "      --debug   Show details\n");
}

// The two built-in commands differ in kind: help is a leaf that takes a command path, completion
// is a group with one child per shell.
TEST(Help, BuiltinCommands) {
  TreeFixture t;
  EXPECT_EQ(HelpText(*t.root().Child("help")),
            "Help provides help for any command in the application.\n"
            "Simply type tool help [path to command] for full details.\n"
            "\n"
            "Usage:\n"
            "  tool help [command] [flags]\n"
            "\n"
            "Flags:\n"
            "  -h, --help   help for help\n"
            "\n"
            "Global Flags:\n"
            "      --debug           Show details\n"
            "  -f, --format string   Output format\n");
  std::string completion = HelpText(*t.root().Child("completion"));
  // Only the part before "Flags:" is compared; the flag sections of a group are covered by the db
  // test.
  EXPECT_EQ(completion.substr(0, completion.find("Flags:")),
            "Generate the autocompletion script for tool for the specified shell.\n"
            "See each sub-command's help for details on how to use the generated script.\n"
            "\n"
            "Usage:\n"
            "  tool completion [command]\n"
            "\n"
            "Available Commands:\n"
            "  bash        Generate the autocompletion script for bash\n"
            "  fish        Generate the autocompletion script for fish\n"
            "  powershell  Generate the autocompletion script for powershell\n"
            "  zsh         Generate the autocompletion script for zsh\n"
            "\n");
  // The usage line of bash carries no " [flags]", although the command has a flag of its own. The
  // leading newline in the pattern makes sure that "Usage:" starts a line.
  std::string bash = HelpText(*t.root().Child("completion")->Child("bash"));
  EXPECT_NE(bash.find("\nUsage:\n  tool completion bash\n\nFlags:\n"
                      "  -h, --help              help for bash\n"
                      "      --no-descriptions   disable completion descriptions\n"),
            std::string::npos)
      << bash;
}

TEST(Help, TopicsArePrintedByHelpAndListedAtTheRootOnly) {
  TreeFixture t;
  // zeta is added before alpha, and its text ends in a newline while alpha's does not. The checks
  // below thus cover both the sorting and the single final newline.
  AddHelpTopic(t.root(), {"zeta", "Last topic", "Zeta text.\n"});
  AddHelpTopic(t.root(), {"alpha", "First topic", "Alpha text."});
  auto topic_command = std::make_unique<Command>();  // a child with nothing to run: a topic too
  topic_command->use = "mid";
  topic_command->short_help = "Middle topic";
  t.root().Add(std::move(topic_command));
  // The text on both sides of the list pins its place: a blank line before it, then the closing
  // "Use" line. "mid" is a command and not a topic record, yet it is sorted in among the topics.
  EXPECT_NE(HelpText(t.root()).find("\n\nHelp Topics:\n  alpha       First topic\n"
                                    "  mid         Middle topic\n  zeta        Last topic\n\n"
                                    "Use \"tool [command] --help\""),
            std::string::npos)
      << HelpText(t.root());
  // "page" belongs to the same tree that just got three topics, so this shows that they stay out
  // of a child's help.
  EXPECT_EQ(HelpText(*t.root().Child("page")).find("Help Topics"), std::string::npos);
  // A topic prints its text with one final newline; a word that is no topic nor command fails.
  EXPECT_EQ(t.Run({"help", "alpha"}).out, "Alpha text.\n");
  EXPECT_EQ(t.Run({"help", "zeta"}).out, "Zeta text.\n");
  EXPECT_FALSE(t.Run({"help", "nope"}).ok);
}

}  // namespace
}  // namespace quillet::cli::cli_test
