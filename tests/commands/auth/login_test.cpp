#include <gtest/gtest.h>
#include <thread>

#include "commands/auth/auth_fixture.h"

namespace quillet::testing {
namespace {

using LoginTest = AuthTest;

constexpr const char* kNorthwindDefault = R"({
  "current_profile": "default",
  "profiles": {
    "default": {
      "token": "tok_piped",
      "workspace_name": "Northwind Studio",
      "workspace_id": "33ade9b5-2f24-42cc-8f8e-373ca02378c0",
      "bot_id": "6704e624-9338-4232-a2d6-9f4495c1376f"
    }
  }
})";

TEST_F(LoginTest, PipedTokenIsTrimmedCheckedAndSavedAsDefault) {
  ServeMe();
  // --format and --debug change nothing here: no JSON, no trace lines.
  auto r = Run({"auth", "login", "--with-token", "--format", "json", "--debug"},
               "  tok_piped \t\nignored second line\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Logged in to Northwind Studio\n");
  EXPECT_EQ(r.err, "");
  auto requests = fake_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/v1/users/me");
  // The piped token, not NOTION_TOKEN from the environment.
  EXPECT_EQ(requests[0].Header("authorization"), "Bearer tok_piped");
  EXPECT_EQ(ConfigText(), kNorthwindDefault);
}

TEST_F(LoginTest, PromptWithoutWithTokenAndSecondProfileBecomesCurrent) {
  ServeMe();
  WriteConfig(kNorthwindDefault);
  auto r = Run({"auth", "login", "-p", "work"}, "tok_work");
  EXPECT_EQ(r.status, 0) << r.err;
  // Piped input: the prompt, no extra newline, then the result.
  EXPECT_EQ(r.out,
            "Paste your integration token: ✓ Logged in to Northwind Studio\n"
            "Profile:        work\n");
  EXPECT_EQ(ConfigText(), R"({
  "current_profile": "work",
  "profiles": {
    "default": {
      "token": "tok_piped",
      "workspace_name": "Northwind Studio",
      "workspace_id": "33ade9b5-2f24-42cc-8f8e-373ca02378c0",
      "bot_id": "6704e624-9338-4232-a2d6-9f4495c1376f"
    },
    "work": {
      "token": "tok_work",
      "workspace_name": "Northwind Studio",
      "workspace_id": "33ade9b5-2f24-42cc-8f8e-373ca02378c0",
      "bot_id": "6704e624-9338-4232-a2d6-9f4495c1376f"
    }
  }
})");
}

TEST_F(LoginTest, OlderLayoutMovesToDefaultProfile) {
  fake_.OnJson("GET", "/v1/users/me",
               {{"id", "bot-2"}, {"name", "B"}, {"bot", {{"workspace_name", "Acme"}}}});
  WriteConfig(R"({"token":"tok_old","workspace_name":"Old","bot_id":"bot-1"})");
  auto r = Run({"auth", "login", "--with-token", "--profile", "work"}, "tok_new\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Logged in to Acme\nProfile:        work\n");
  EXPECT_EQ(ConfigText(), R"({
  "current_profile": "work",
  "profiles": {
    "default": {
      "token": "tok_old",
      "workspace_name": "Old",
      "bot_id": "bot-1"
    },
    "work": {
      "token": "tok_new",
      "workspace_name": "Acme",
      "bot_id": "bot-2"
    }
  }
})");
}

TEST_F(LoginTest, HiddenInputAtATerminalIsFollowedByANewline) {
  // Typed at a terminal, the user's Enter is not echoed; with --with-token the prompt that
  // says the input is read (and hidden) goes to stderr.
  struct Case {
    std::vector<std::string> args;
    const char* out;
    const char* err;
  };
  const Case cases[] = {
      {{"auth", "login"}, "Paste your integration token: \n✓ Logged in to Northwind Studio\n", ""},
      {{"auth", "login", "--with-token"},
       "✓ Logged in to Northwind Studio\n",
       "Reading the token from standard input (it is not shown as you type): \n"},
  };
  for (const Case& c : cases) {
    ServeMe();
    CliOptions options;
    options.env["XDG_CONFIG_HOME"] = dir_.path();
    options.stdin_text = "tok_typed\n";
    options.stdin_is_terminal = true;
    options.stdin_is_char_device = true;
    auto r = RunCli(fake_, c.args, options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(LoginTest, NoTokenFailsBeforeAnyRequest) {
  // Empty input, a blank first line, and a line too long for the 64 KiB buffer.
  for (const std::string& input :
       {std::string(), std::string(" \t \nsecond\n"), std::string(64 * 1024, 'x') + "\n"}) {
    auto r = Run({"auth", "login", "--with-token"}, input);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Error: no token provided\n");
  }
  EXPECT_TRUE(fake_.Requests().empty());
  EXPECT_FALSE(ConfigExists());
}

TEST_F(LoginTest, RejectedTokenLeavesTheFileUntouched) {
  RejectToken();
  WriteConfig(kTwoProfiles);
  auto r = Run({"auth", "login", "--with-token"}, "tok_bad\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(
      r.err.starts_with("Error: authentication failed: unauthorized: API token is invalid."))
      << r.err;
  EXPECT_EQ(ConfigText(), kTwoProfiles);
}

TEST_F(LoginTest, UnreadableFileIsNotOverwritten) {
  ServeMe();
  WriteConfig("{not json");
  auto r = Run({"auth", "login", "--with-token"}, "tok\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: load config: ")) << r.err;
  EXPECT_EQ(ConfigText(), "{not json");
}

}  // namespace
}  // namespace quillet::testing

namespace quillet::testing {
namespace {

// Twelve logins at once, each with a profile of its own: every one of them is in the file
// afterwards (the load, change and save of each run under one lock).
TEST_F(AuthTest, ConcurrentLoginsKeepEveryProfile) {
  fake_.OnFixture("GET", "/v1/users/me", "user_me.json").Repeatedly();
  constexpr int kRuns = 12;
  std::vector<std::thread> runs;
  std::vector<int> status(kRuns, -1);
  for (int i = 0; i < kRuns; ++i) {
    runs.emplace_back([&, i] {
      status[i] = Run({"auth", "login", "--with-token", "--profile", "p" + std::to_string(i)},
                      "tok_" + std::to_string(i) + "\n")
                      .status;
    });
  }
  for (auto& t : runs) t.join();
  const std::string text = ConfigText();
  for (int i = 0; i < kRuns; ++i) {
    EXPECT_EQ(status[i], 0) << i;
    EXPECT_NE(text.find("\"tok_" + std::to_string(i) + "\""), std::string::npos) << i;
  }
}

// A token file others may read keeps its mode (it may be meant so) but says so, with the fix.
TEST_F(AuthTest, ConfigReadableByOthersIsKeptWithAWarning) {
  ServeMe();
  dir_.Write("quillet/config.json", kTwoProfiles, 0644);
  auto r = Run({"auth", "login", "--with-token", "--profile", "third"}, "tok_third\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "Warning: " + ConfigFile() + " holds tokens and can be read by other users; " +
                       "fix it with: chmod 600 " + ConfigFile() + "\n");
  EXPECT_EQ(std::filesystem::status(ConfigFile()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0644));
  WriteConfig(kTwoProfiles);  // 0600: no warning
  ServeMe();
  EXPECT_EQ(Run({"auth", "status"}).err, "");
}

}  // namespace
}  // namespace quillet::testing
