// The Notion-Version setting: --notion-version over QUILLET_NOTION_VERSION over the profile's
// over the default, in the header every request carries and in what version/status show.
#include <gtest/gtest.h>

#include "commands/auth/auth_fixture.h"

namespace quillet::testing {
namespace {

class NotionVersionTest : public AuthTest {
 protected:
  // "work" speaks 2026-03-11; "default" has no version saved.
  static constexpr const char* kProfiles = R"({
  "current_profile": "work",
  "profiles": {
    "default": {
      "token": "tok_default"
    },
    "work": {
      "token": "tok_work",
      "notion_version": "2026-03-11"
    }
  }
})";

  CliResult RunWith(const std::vector<std::string>& args, const std::string& env_version) {
    CliOptions options;
    options.env["XDG_CONFIG_HOME"] = dir_.path();
    options.env["NOTION_TOKEN"] = "<unset>";
    options.env["QUILLET_NOTION_VERSION"] = env_version;
    return RunCli(fake_, args, options);
  }
};

TEST_F(NotionVersionTest, PrecedenceReachesTheHeader) {
  struct Case {
    std::vector<std::string> args;
    std::string env;
    std::string header;
    std::string source;
  };
  const std::vector<Case> cases = {
      {{}, "<unset>", "2026-03-11", "profile"},
      {{"--profile", "default"}, "<unset>", "2022-06-28", "default"},
      {{"--profile", "default"}, "2026-03-11", "2026-03-11", "QUILLET_NOTION_VERSION"},
      {{}, "2022-06-28", "2022-06-28", "QUILLET_NOTION_VERSION"},
      {{"--notion-version", "2022-06-28"}, "2026-03-11", "2022-06-28", "--notion-version"},
      {{"--notion-version", "2026-03-11", "--profile", "default"},
       "<unset>",
       "2026-03-11",
       "--notion-version"},
  };
  WriteConfig(kProfiles);
  for (const Case& c : cases) {
    fake_.OnFixture("GET", "/v1/users/me", "user_me.json");
    std::vector<std::string> args = {"user", "me", "-f", "json"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunWith(args, c.env);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(fake_.Requests().size(), 1u);
    EXPECT_EQ(fake_.Requests()[0].Header("notion-version"), c.header) << c.env;
    fake_.Clear();

    std::vector<std::string> version = {"version", "--jq",
                                        ".notion_version + \" \" + .notion_version_source"};
    version.insert(version.end(), c.args.begin(), c.args.end());
    auto v = RunWith(version, c.env);
    EXPECT_EQ(v.out, c.header + " " + c.source + "\n") << v.err;
  }
  // The text forms say where a chosen version came from; the default goes unsaid in status.
  auto v = RunWith({"version"}, "<unset>");
  EXPECT_NE(v.out.find("\nNotion-Version 2026-03-11 (from profile)\n"), std::string::npos) << v.out;
  ServeMe();
  auto st = RunWith({"auth", "status"}, "<unset>");
  EXPECT_NE(st.out.find("Notion-Version: 2026-03-11 (from profile)\n"), std::string::npos)
      << st.out;
  EXPECT_EQ(fake_.Requests().back().Header("notion-version"), "2026-03-11");
  ServeMe();
  st = RunWith({"auth", "status", "--profile", "default"}, "<unset>");
  EXPECT_EQ(st.out.find("Notion-Version"), std::string::npos) << st.out;
}

// An unknown value is a usage error before any request, wherever it was set.
TEST_F(NotionVersionTest, UnknownValueIsAUsageError) {
  auto flag = RunWith({"user", "me", "--notion-version", "2025-09-03"}, "<unset>");
  EXPECT_EQ(flag.status, 1);
  EXPECT_NE(flag.err.find("--notion-version"), std::string::npos) << flag.err;
  WriteConfig(kProfiles);
  auto env = RunWith({"user", "me"}, "2025-09-03");
  EXPECT_EQ(env.status, 1);
  EXPECT_EQ(env.err,
            "Error: invalid Notion-Version \"2025-09-03\" from QUILLET_NOTION_VERSION: use "
            "2022-06-28 or 2026-03-11\n");
  WriteConfig(R"({"current_profile":"a","profiles":{"a":{"token":"t","notion_version":"1999"}}})");
  auto profile = RunWith({"user", "me"}, "<unset>");
  EXPECT_EQ(profile.status, 1);
  EXPECT_NE(profile.err.find("\"1999\" from profile"), std::string::npos) << profile.err;
  EXPECT_TRUE(fake_.Requests().empty());
}

// Saved with the profile as an optional key: a file written without it is byte for byte what
// it was; a login again without the flag keeps what was saved.
TEST_F(NotionVersionTest, LoginSavesTheVersionWithTheProfile) {
  ServeMe();
  auto r =
      Run({"auth", "login", "--with-token", "--profile", "work", "--notion-version", "2026-03-11"},
          "tok_work\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ConfigText().ends_with(R"(
      "bot_id": "6704e624-9338-4232-a2d6-9f4495c1376f",
      "notion_version": "2026-03-11"
    }
  }
})")) << ConfigText();
  EXPECT_EQ(fake_.Requests()[0].Header("notion-version"), "2022-06-28");  // the token's check
  ServeMe();
  r = Run({"auth", "login", "--with-token", "--profile", "work"}, "tok_new\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ConfigText().find("\"notion_version\": \"2026-03-11\""), std::string::npos);
  ServeMe();
  r = Run({"auth", "login", "--with-token", "--profile", "other"}, "tok_other\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ConfigText().find(R"("bot_id": "6704e624-9338-4232-a2d6-9f4495c1376f"
    },)"),
            std::string::npos)
      << ConfigText();
}

}  // namespace
}  // namespace quillet::testing
