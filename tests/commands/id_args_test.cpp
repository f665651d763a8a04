// Every argument that names a page, database, block, user or comment is checked before any
// request: neither an ID (32 hex digits, dashed or not) nor a link is refused, empty and
// blank ones too.
#include <gtest/gtest.h>

#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

constexpr const char* kId = "1429989fe8ac4effbc8f57f56486db54";

TEST(IdArguments, RefusedBeforeAnyRequest) {
  TempDir dir;
  const std::string file = dir.Write("a.txt", "x");
  const std::string rows = dir.Write("rows.json", R"([{"Name":"a"}])");
  // "@" stands for the bad argument.
  const std::vector<std::vector<std::string>> lines = {
      {"page", "view", "@"},
      {"page", "set", "@", "Name=x"},
      {"page", "props", "@"},
      {"page", "create", "@", "--title", "T"},
      {"page", "edit", "@"},
      {"page", "delete", "@"},
      {"page", "restore", "@"},
      {"page", "move", "@", "--to", kId},
      {"page", "move", kId, "--to", "@"},
      {"page", "link", "@", "--prop", "R", "--to", kId},
      {"page", "link", kId, "--prop", "R", "--to", "@"},
      {"page", "unlink", "@", "--prop", "R", "--from", kId},
      {"page", "open", "@", "--print"},
      {"block", "get", "@"},
      {"block", "list", "@"},
      {"block", "append", "@", "text"},
      {"block", "insert", "@", "text"},
      {"block", "insert", kId, "text", "--after", "@"},
      {"block", "update", "@", "--text", "x"},
      {"block", "delete", kId, "@"},
      {"block", "move", "@", "--parent", kId},
      {"block", "move", kId, "--parent", "@"},
      {"db", "view", "@"},
      {"db", "query", "@"},
      {"db", "export", "@"},
      {"db", "add", "@", "Name=x"},
      {"db", "add-bulk", "@", "--file", rows},
      {"db", "create", "@", "--title", "T"},
      {"db", "update", "@", "--title", "T"},
      {"db", "open", "@", "--print"},
      {"comment", "list", "@"},
      {"comment", "add", "@", "hello"},
      {"comment", "get", "@"},
      {"comment", "reply", "@", "hello"},
      {"user", "get", "@"},
      {"file", "upload", file, "--to", "@"},
  };
  for (const std::string bad : {"not-an-id", "", "   ", "1429989fe8ac4effbc8f57f56486db5",
                                "https://www.notion.so/acme/Plan", "../users/me"}) {
    for (auto args : lines) {
      bool after_flag = false;  // an empty flag value means the flag was not given
      for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "@") continue;
        after_flag = args[i - 1].starts_with("--");
        args[i] = bad;
      }
      if (after_flag && bad.empty()) continue;
      FakeNotion fake;
      auto r = RunCli(fake, args);
      const std::string what = ::testing::PrintToString(args);
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(r.out, "") << what;
      // Users and comments never come from links.
      const bool plain =
          args[0] == "user" || (args[0] == "comment" && (args[1] == "get" || args[1] == "reply"));
      EXPECT_EQ(r.err, std::string("Error: not a Notion ID") + (plain ? "" : " or link") + ": \"" +
                           bad + "\"\n")
          << what;
      EXPECT_TRUE(fake.Requests().empty()) << what;
    }
  }
}

}  // namespace
}  // namespace quillet::testing
