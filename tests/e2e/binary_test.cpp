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
  const std::string kVersionText = "quillet version dev\nlibcurl " + client::LibcurlVersion() +
                                   "\nNotion-Version 2022-06-28\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"--version"}, 0, kVersionText, ""},
      {{"-v"}, 0, kVersionText, ""},
      {{"version"}, 0, kVersionText, ""},
      {{"page", "view"}, 1, "", "Error: accepts 1 arg(s), received 0\n"},
      {{"api", "GET"}, 1, "", "Error: requires at least 2 arg(s), only received 1\n"},
      {{"page", "props", "a", "b", "c"}, 1, "", "Error: accepts between 1 and 2 arg(s), received 3\n"},
      {{"auth", "logout", "a", "b"}, 1, "", "Error: accepts at most 1 arg(s), received 2\n"},
      {{"pgae"}, 1, "", "Error: unknown command \"pgae\" for \"quillet\"\n\nDid you mean this?\n\tpage\n\n"},
      {{"page", "--version"}, 1, "", "Error: unknown flag: --version\n"},
      {{"db", "export", "x", "-f", "json"}, 1, "", "Error: unknown shorthand flag: \"f\" in -f\n"},
  };
  for (const auto& c : cases) {
    ProcessResult r = Quillet(c.args);
    std::string what = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.status, c.status) << what << r.err;
    EXPECT_EQ(r.out, c.out) << what;
    EXPECT_EQ(r.err, c.err) << what;
  }
}

TEST(Binary, GroupWithStrayWordPrintsItsOwnHelp) {
  ProcessResult stray = Quillet({"page", "bogus"});
  ProcessResult plain = Quillet({"page"});
  EXPECT_EQ(stray.status, 0);
  EXPECT_EQ(stray.out, plain.out);
  EXPECT_EQ(stray.out.substr(0, 46), "Work with Notion pages\n\nUsage:\n  quillet page ");
  EXPECT_NE(stray.out.find("\nGlobal Flags:\n      --color string    "), std::string::npos);
}

}  // namespace
}  // namespace quillet
