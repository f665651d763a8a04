#pragma once
// Shared set-up of the auth command tests: one configuration directory per test, written
// and read back byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::testing {

class AuthTest : public ::testing::Test {
 protected:
  std::string ConfigFile() const { return dir_.path() + "/quillet/config.json"; }
  bool ConfigExists() const { return std::filesystem::exists(ConfigFile()); }
  std::string ConfigText() const { return ReadFile(ConfigFile()); }
  void WriteConfig(const std::string& text) const { dir_.Write("quillet/config.json", text, 0600); }

  // The profiles alone, unless a test sets NOTION_TOKEN (which wins over them).
  CliResult Run(const std::vector<std::string>& args, const std::string& stdin_text = "",
                const std::string& env_token = "<unset>") {
    CliOptions options;
    options.env["XDG_CONFIG_HOME"] = dir_.path();
    options.env["NOTION_TOKEN"] = env_token;
    options.stdin_text = stdin_text;
    options.stdin_is_terminal = terminal_;
    return RunCli(fake_, args, options);
  }

  // The reply of GET /v1/users/me for a bot in the workspace `workspace`.
  void ServeMe() { fake_.OnFixture("GET", "/v1/users/me", "user_me.json"); }
  void RejectToken() {
    fake_.OnJson("GET", "/v1/users/me", FixtureJson("errors.json").at("unauthorized"), 401);
  }

  FakeNotion fake_;
  TempDir dir_;
  bool terminal_ = false;  // standard input a terminal (the prompts)
};

// Two profiles as login writes them: "default" (Northwind Studio) and "work" (no workspace).
inline const char* kTwoProfiles = R"({
  "current_profile": "work",
  "profiles": {
    "default": {
      "token": "tok_default",
      "workspace_name": "Northwind Studio"
    },
    "work": {
      "token": "tok_work"
    }
  }
})";

}  // namespace quillet::testing
