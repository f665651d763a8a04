/*
 * Checks where the config lives, how it is encoded and decoded, which profile is current, how an
 * older single token becomes a profile, and how saving behaves when interrupted or run in
 * parallel. The fixture points HOME and XDG_CONFIG_HOME into a temporary directory, so Save and
 * Load work on files there. Tests of Config, Encode and Decode stay in memory, while the save
 * tests compare the file's text with Encode. The one state shared between tests is the global hook
 * internal::before_rename, which the fixture clears after each test.
 */
#include "config/config.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "config/save_seam.h"
#include "support/temp_dir.h"

namespace quillet::config {
namespace {

using quillet::testing::ReadFile;
using quillet::testing::TempDir;

class ConfigStore : public ::testing::Test {
 protected:
  ConfigStore() {
    ctx.env["HOME"] = home.path();
    ctx.env["XDG_CONFIG_HOME"] = home.File("xdg");
  }
  // The hook is global and would outlive its test: a later Save would then fail with "disk full".
  // The destructor also runs when an ASSERT has ended the test early.
  ~ConfigStore() override { internal::before_rename = nullptr; }
  std::string Path() const { return home.File("xdg/quillet/config.json"); }
  void WriteConfig(const std::string& text, int mode = 0600) {
    home.Write("xdg/quillet/config.json", text, mode);
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    // Drops the file type bits and keeps the permission bits, so the result compares directly with
    // values such as 0600.
    return st.st_mode & 07777;
  }

  TempDir home;
  Context ctx;
};

TEST_F(ConfigStore, PathRules) {
  EXPECT_EQ(ConfigPath(ctx), home.File("xdg/quillet/config.json"));
  ctx.env["XDG_CONFIG_HOME"] = "";  // empty counts as unset
  EXPECT_EQ(ConfigDir(ctx), home.File(".config/quillet"));
  // With neither variable set, the path is relative to the working directory.
  ctx.env.erase("XDG_CONFIG_HOME");
  ctx.env.erase("HOME");
  EXPECT_EQ(ConfigPath(ctx), ".config/quillet/config.json");
}

TEST_F(ConfigStore, EncodeKeyOrderAndLayout) {
  EXPECT_EQ(Encode(Config{}), "{}");
  Config cfg;
  cfg.current_profile = "work";
  cfg.SetProfile("work", {"tok<w>", "Acme \"HQ\"", "ws-1", "bot-1"});
  cfg.SetProfile("Alpha", {"", "", "", ""});
  cfg.token = "legacy";
  EXPECT_EQ(Encode(cfg),
            "{\n"
            "  \"current_profile\": \"work\",\n"
            "  \"profiles\": {\n"
            "    \"Alpha\": {\n"
            "      \"token\": \"\"\n"
            "    },\n"
            "    \"work\": {\n"
            "      \"token\": \"tok\\u003cw\\u003e\",\n"
            "      \"workspace_name\": \"Acme \\\"HQ\\\"\",\n"
            "      \"workspace_id\": \"ws-1\",\n"
            "      \"bot_id\": \"bot-1\"\n"
            "    }\n"
            "  },\n"
            "  \"token\": \"legacy\"\n"
            "}");
  auto back = Decode(Encode(cfg));
  ASSERT_TRUE(back);
  EXPECT_EQ(Encode(*back), Encode(cfg));
}

TEST_F(ConfigStore, DecodeBothLayoutsNullsAndBadInput) {
  // The older layout keeps one token at the top level. It is listed as a profile named "default",
  // and unknown members are skipped even when they hold nested values.
  auto old = Decode(R"({"token": "t1", "workspace_name": "W", "extra": [1, {"x": 2}]})");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->token, "t1");
  EXPECT_EQ(old->ListProfiles(), std::vector<std::string>{"default"});
  ASSERT_NE(old->GetCurrentProfile(), nullptr);
  EXPECT_EQ(old->GetCurrentProfile()->workspace_name, "W");

  // A null counts as not given: "b" still becomes a profile, with an empty token.
  auto nulls =
      Decode(R"({"current_profile": null, "profiles": {"b": null, "a": {"token": "ta"}}})");
  ASSERT_TRUE(nulls);
  EXPECT_EQ(nulls->ListProfiles(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(nulls->profiles.at("b").token, "");

  EXPECT_TRUE(Decode("null"));
  // Refused inputs: empty text, an object cut short, a wrong outer type, members of the wrong
  // type, and text after the closing brace.
  for (const char* bad : {"", "{", "[]", R"({"token": 5})", R"({"profiles": []})",
                          R"({"profiles": {"a": {"token": true}}})", "{} x"})
    EXPECT_FALSE(Decode(bad)) << bad;
}

TEST_F(ConfigStore, CurrentProfileRules) {
  Config cfg;
  cfg.SetProfile("a", {"ta", "", "", ""});
  cfg.SetProfile("b", {"tb", "", "", ""});
  EXPECT_EQ(cfg.GetCurrentProfile(), nullptr);  // no "default", no older token
  cfg.token = "old";
  ASSERT_NE(cfg.GetCurrentProfile(), nullptr);
  EXPECT_EQ(cfg.GetCurrentProfile()->token, "old");  // falls back to the older token only
  cfg.SetProfile("default", {"td", "", "", ""});
  EXPECT_EQ(cfg.GetCurrentProfile()->token, "td");
  cfg.current_profile = "b";
  EXPECT_EQ(cfg.GetCurrentProfile(), &cfg.profiles.at("b"));  // the stored one
  // "B" names no profile. The result is the older token, not the "default" profile stored above:
  // "default" is used only while current_profile is empty.
  cfg.current_profile = "B";                                  // names are case-sensitive
  EXPECT_EQ(cfg.GetCurrentProfile()->token, "old");
  EXPECT_EQ(Config{}.ListProfiles(), std::vector<std::string>{});
}

TEST_F(ConfigStore, MigrationMovesOlderTokenIntoDefault) {
  Config cfg;
  cfg.token = "t";
  cfg.workspace_name = "W";
  cfg.bot_id = "b";
  // Moves the top-level members into "default" and makes it current. The encoding below has no
  // top-level token left.
  cfg.MigrateToProfiles();
  EXPECT_EQ(Encode(cfg),
            "{\n  \"current_profile\": \"default\",\n  \"profiles\": {\n    \"default\": {\n"
            "      \"token\": \"t\",\n      \"workspace_name\": \"W\",\n      \"bot_id\": \"b\"\n"
            "    }\n  }\n}");
  // With a profile already present, migration changes nothing: the older token stays and no
  // current profile is chosen.
  Config with_profiles;
  with_profiles.token = "t";
  with_profiles.SetProfile("x", {"tx", "", "", ""});
  with_profiles.MigrateToProfiles();
  EXPECT_EQ(with_profiles.token, "t");
  EXPECT_EQ(with_profiles.current_profile, "");
}

TEST_F(ConfigStore, SaveCreatesPrivateDirectoryAndFile) {
  // Under this mask, ordinary creation modes would end as 0755 and 0644, so the stricter modes
  // expected below must come from Save itself.
  const mode_t old_umask = umask(022);
  Config cfg;
  cfg.SetProfile("default", {"secret", "", "", ""});
  ASSERT_TRUE(Save(ctx, cfg));
  umask(old_umask);
  EXPECT_EQ(Mode(home.File("xdg")), 0700u);
  EXPECT_EQ(Mode(home.File("xdg/quillet")), 0700u);
  EXPECT_EQ(Mode(Path()), 0600u);
  EXPECT_EQ(ReadFile(Path()), Encode(cfg));
  auto loaded = Load(ctx);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->profiles.at("default").token, "secret");

  // A much shorter config over a longer one: bytes left from the first save would show after "{}".
  ASSERT_TRUE(Save(ctx, Config{}));
  EXPECT_EQ(ReadFile(Path()), "{}");
}

TEST_F(ConfigStore, SaveKeepsExistingPermissionBits) {
  WriteConfig(R"({"token": "x"})", 0640);
  // Sets the exact mode whatever the umask is. 0640 differs from the 0600 that a new file gets, so
  // the check shows that the old mode is carried over.
  chmod(Path().c_str(), 0640);
  ASSERT_TRUE(Save(ctx, Config{}));
  EXPECT_EQ(Mode(Path()), 0640u);
}

TEST_F(ConfigStore, InterruptedSaveLeavesOldFileWhole) {
  const std::string old_text = R"({"profiles": {"default": {"token": "keep-me"}}})";
  WriteConfig(old_text);
  // Fails the save just before the rename that would put the new text in place. The error must
  // reach the caller unchanged.
  internal::before_rename = [](const std::string&) -> Result<void> { return Fail("disk full"); };
  Config cfg;
  cfg.SetProfile("default", {"new", "", "", ""});
  auto r = Save(ctx, cfg);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message(), "disk full");
  EXPECT_EQ(ReadFile(Path()), old_text);
  // No temporary file is left behind.
  int entries = 0;
  std::string listing;
  if (DIR* d = opendir(home.File("xdg/quillet").c_str())) {
    // Counts what is in the directory apart from "." and "..". One entry is the config itself; the
    // names are collected for the failure message.
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") {
        ++entries;
        listing += e->d_name;
      }
    closedir(d);
  }
  EXPECT_EQ(entries, 1) << listing;
}

TEST_F(ConfigStore, ConcurrentSavesEndWithOneWholeFile) {
  // Tokens of 50,000 characters make the files long and different throughout, so a mix of two
  // writers would match neither encoding.
  Config a, b;
  a.SetProfile("a", {std::string(50000, 'a'), "", "", ""});
  b.SetProfile("b", {std::string(50000, 'b'), "", "", ""});
  auto loop = [this](const Config& cfg) {
    // ASSERT_TRUE returns from the lambda only, and it needs a function returning void. A failure
    // in one thread leaves the other running.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(Save(ctx, cfg));
  };
  std::thread t1(loop, std::cref(a)), t2(loop, std::cref(b));
  t1.join();
  t2.join();
  // Read only after both joins. Either thread may save last, so both texts are accepted.
  const std::string text = ReadFile(Path());
  EXPECT_TRUE(text == Encode(a) || text == Encode(b));
}

TEST_F(ConfigStore, LoadFailsOnMissingUnreadableOrInvalidFile) {
  auto missing = Load(ctx);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "open " + Path() + ": no such file or directory");
  WriteConfig("{not json");
  EXPECT_FALSE(Load(ctx));
  // Root can read a file whatever its mode, so the unreadable case is checked only for other
  // users.
  if (geteuid() != 0) {
    WriteConfig("{}", 0000);
    chmod(Path().c_str(), 0000);
    EXPECT_FALSE(Load(ctx));
  }
}

}  // namespace
}  // namespace quillet::config
