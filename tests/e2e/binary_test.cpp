// The built program run as a process: exit status and the separation of the two streams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/client.h"
#include "support/process.h"
#include "support/root_help.h"
#include "support/temp_dir.h"

namespace quillet {
namespace {

using testing::ProcessOptions;
using testing::ProcessResult;
using testing::RunProcess;

ProcessResult Quillet(const std::vector<std::string>& args) {
  static testing::TempDir home;
  ProcessOptions o;
  o.env["HOME"] = home.path();
  o.env["XDG_CONFIG_HOME"] = home.path() + "/config";
  o.env["NOTION_TOKEN"] = "<unset>";
  o.timeout_ms = 20000;
  std::vector<std::string> argv = {QUILLET_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProcess(argv, o);
}

TEST(Binary, RootAloneAndRootHelpPrintTheHelp) {
  for (const auto& args : {std::vector<std::string>{}, {"--help"}, {"help"}}) {
    ProcessResult r = Quillet(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, testing::kRootHelp);
    EXPECT_EQ(r.err, "");
  }
}

TEST(Binary, ExitStatusAndStreams) {
  // The libcurl release the program runs with, and the API version it speaks.
  const std::string kVersionText =
      "quillet version dev\nlibcurl " + client::LibcurlVersion() + "\nNotion-Version 2022-06-28\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  // The lines that follow a usage error.
  auto hint = [](const std::string& use, const std::string& path) {
    return "\nUsage: " + use + "\nRun '" + path + " --help' for more.\n";
  };
  const Case cases[] = {
      {{"--version"}, 0, kVersionText, ""},
      {{"-v"}, 0, kVersionText, ""},
      {{"version"}, 0, kVersionText, ""},
      {{"page", "view"},
       1,
       "",
       "Error: accepts 1 arg(s), received 0\n" +
           hint("quillet page view <page-id|url> [flags]", "quillet page view")},
      {{"api", "GET"},
       1,
       "",
       "Error: requires at least 2 arg(s), only received 1\n" +
           hint("quillet api <method> <path> [--body <json>] [flags]", "quillet api")},
      {{"page", "props", "a", "b", "c"},
       1,
       "",
       "Error: accepts between 1 and 2 arg(s), received 3\n" +
           hint("quillet page props <page-id|url> [property-id] [flags]", "quillet page props")},
      {{"auth", "logout", "a", "b"},
       1,
       "",
       "Error: accepts at most 1 arg(s), received 2\n" +
           hint("quillet auth logout [profile] [flags]", "quillet auth logout")},
      {{"pgae"},
       1,
       "",
       "Error: unknown command \"pgae\" for \"quillet\"\n\nDid you mean this?\n\tpage\n\n"},
      {{"page", "--version"},
       1,
       "",
       "Error: unknown flag: --version\n" + hint("quillet page [command]", "quillet page")},
      {{"db", "export", "x", "-f", "xml"},
       1,
       "",
       "Error: invalid argument \"xml\" for \"-f, --format\" flag: must be one of csv, json, md, ndjson\n" +
           hint("quillet db export <db-id|url> [flags]", "quillet db export")},
  };
  for (const auto& c : cases) {
    ProcessResult r = Quillet(c.args);
    std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.status, c.status) << what << r.err;
    EXPECT_EQ(r.out, c.out) << what;
    EXPECT_EQ(r.err, c.err) << what;
  }
}

TEST(Binary, GroupTypoFailsAndAGroupAlonePrintsItsHelp) {
  ProcessResult typo = Quillet({"page", "veiw", "x"});
  EXPECT_EQ(typo.status, 1);
  EXPECT_EQ(typo.out, "");
  EXPECT_EQ(
      typo.err,
      "Error: unknown command \"veiw\" for \"quillet page\"\n\nDid you mean this?\n\tview\n\n");
  ProcessResult plain = Quillet({"page"});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out.substr(0, 46), "Work with Notion pages\n\nUsage:\n  quillet page ");
  EXPECT_NE(plain.out.find("\nGlobal Flags:\n      --color string    "), std::string::npos);
}

TEST(Binary, UsageErrorsShowTheWayForward) {
  ProcessResult missing = Quillet({"page", "view"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err,
            "Error: accepts 1 arg(s), received 0\n\n"
            "Usage: quillet page view <page-id|url> [flags]\n"
            "Run 'quillet page view --help' for more.\n");
  ProcessResult flag = Quillet({"search", "--limt", "5"});
  EXPECT_EQ(flag.status, 1);
  EXPECT_TRUE(flag.err.starts_with(
      "Error: unknown flag: --limt\nDid you mean --limit?\n\nUsage: quillet search "))
      << flag.err;
  EXPECT_TRUE(flag.err.ends_with("\nRun 'quillet search --help' for more.\n")) << flag.err;
}

}  // namespace
}  // namespace quillet
