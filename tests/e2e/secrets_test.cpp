// The token never leaves the profile file: not on stdout or stderr of any command, with
// --debug and in either output mode, in-process and from the built binary; never in a
// request line or body; and the profile directory and file stay private.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "cli/command.h"
#include "commands/root.h"
#include "faults/spawn.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

constexpr const char* kEnvToken = "secret_ENVTOKEN_4f2a9c81d7e0";
constexpr const char* kProfileToken = "ntn_PROFILETOKEN_77b1e3aa90";
constexpr const char* kId = "59833787-2cf9-4fdf-8782-e53db20768a5";

// Every command with a handler, as its words ("page view"), the built-ins left out.
std::vector<std::vector<std::string>> AllCommands() {
  auto root = NewRootCmd();
  std::vector<std::vector<std::string>> found;
  std::function<void(const cli::Command&, std::vector<std::string>)> walk =
      [&](const cli::Command& cmd, std::vector<std::string> words) {
        for (const auto& child : cmd.children()) {
          auto name = child->Name();
          if (name == "help" || name == "completion" || child->hidden) continue;
          auto next = words;
          next.push_back(name);
          if (child->run) found.push_back(next);
          walk(*child, next);
        }
      };
  walk(*root, {});
  return found;
}

// Answers for a sweep over every command: each as often as asked, the rest (writes among
// them) with the fake's 404, whose text must not quote the token either.
void ScriptService(FakeNotion& fake) {
  fake.SkipVerify();
  fake.OnFixture("GET", "/v1/users/me", "user_me.json").Repeatedly();
  fake.OnFixture("GET", "/v1/users", "users.json").Repeatedly();
  fake.OnFixture("POST", "/v1/search", "search_results.json").Repeatedly();
  fake.OnFixture("GET", std::string("/v1/pages/") + kId, "page.json").Repeatedly();
  fake.OnFixture("GET", std::string("/v1/databases/") + kId, "database.json").Repeatedly();
  fake.OnFixture("POST", std::string("/v1/databases/") + kId + "/query", "query_results.json")
      .Repeatedly();
  fake.OnFixture("GET", std::string("/v1/blocks/") + kId + "/children", "blocks.json").Repeatedly();
  fake.OnFixture("GET", std::string("/v1/blocks/") + kId, "blocks.json").Repeatedly();
  fake.OnFixture("GET", "/v1/comments", "comments.json").Repeatedly();
  fake.OnFixture("GET", "/v1/file_uploads", "file_uploads.json").Repeatedly();
  // A refused token: the error text must not quote it back.
  fake.On("GET", "/v1/users/" + std::string(kId), 401,
          R"({"object":"error","status":401,"code":"unauthorized","message":"API token is invalid."})")
      .Repeatedly();
}

// Argument lists that pass every kind of argument rule at least once.
std::vector<std::vector<std::string>> Variants(const std::vector<std::string>& words) {
  std::vector<std::vector<std::string>> out;
  for (int extra = 0; extra <= 2; ++extra) {
    for (bool json : {false, true}) {
      auto args = words;
      if (words[0] == "api") {
        args.insert(args.end(), {"GET", "/v1/users/me"});
      } else {
        if (extra >= 1) args.push_back(kId);
        if (extra >= 2) args.push_back("Name=x");
      }
      args.push_back("--debug");
      if (json) args.insert(args.end(), {"--format", "json"});
      out.push_back(args);
    }
  }
  return out;
}

std::string Joined(const std::vector<std::string>& args) {
  std::string s;
  for (const auto& a : args) s += a + " ";
  return s;
}

void ExpectNoToken(const std::string& text, const std::string& where) {
  for (const char* token : {kEnvToken, kProfileToken}) {
    EXPECT_EQ(text.find(token), std::string::npos) << where << " shows the token:\n" << text;
    // Part of it is a leak too (a "masked" token that keeps most of it).
    EXPECT_EQ(text.find(std::string(token).substr(7, 12)), std::string::npos) << where;
  }
}

void ExpectNoTokenInRequests(const FakeNotion& fake) {
  for (const auto& r : fake.Requests()) {
    ExpectNoToken(r.target, "request target");
    ExpectNoToken(r.body, "request body");
  }
}

TEST(Secrets, NoCommandShowsTheEnvironmentToken) {
  FakeNotion fake;
  ScriptService(fake);
  TempDir empty_path;  // no editor or URL opener to start
  for (const auto& words : AllCommands()) {
    for (const auto& args : Variants(words)) {
      CliOptions options;
      options.env = {{"NOTION_TOKEN", kEnvToken},
                     {"PATH", empty_path.path()},
                     {"EDITOR", "true"},
                     {"VISUAL", "true"}};
      options.stdin_text = std::string(kEnvToken) + "\n";
      auto r = RunCli(fake, args, options);
      ExpectNoToken(r.out + r.err, Joined(args));
    }
  }
  ExpectNoTokenInRequests(fake);
}

// A profile file holding the token, in a fresh home.
std::map<std::string, std::string> ProfileHome(const TempDir& home, const TempDir& empty_path) {
  home.Write(".config/quillet/config.json",
             std::string(R"({"current_profile":"work","profiles":{"work":{"token":")") +
                 kProfileToken + R"(","workspace_name":"Acme"}}})",
             0600);
  return {{"HOME", home.path()},
          {"XDG_CONFIG_HOME", home.path() + "/.config"},
          {"PATH", empty_path.path()},
          {"EDITOR", "true"}};
}

TEST(Secrets, NoCommandShowsTheProfileToken) {
  FakeNotion fake;
  ScriptService(fake);
  TempDir home, empty_path;
  auto env = ProfileHome(home, empty_path);
  for (const auto& words : AllCommands()) {
    for (const auto& args : Variants(words)) {
      CliOptions options;
      options.env = env;
      options.env["NOTION_TOKEN"] = "<unset>";
      options.home = home.path();
      auto r = RunCli(fake, args, options);
      ExpectNoToken(r.out + r.err, Joined(args));
    }
  }
  ExpectNoTokenInRequests(fake);
}

TEST(Secrets, TheBuiltProgramShowsNoToken) {
  // The fixed port is shared with every other test of the binary: hold it briefly, one run
  // per command and argument count.
  FakeNotion fake(QUILLET_LOOPBACK_PORT);
  ScriptService(fake);
  TempDir home, empty_path;
  auto env = ProfileHome(home, empty_path);
  for (const auto& words : AllCommands()) {
    auto variants = Variants(words);
    for (size_t i = 2; i < variants.size(); i += 2) {  // one and two arguments, text mode
      const auto& args = variants[i];
      SpawnOptions spawn;
      spawn.env = env;
      spawn.timeout_ms = 10000;
      std::vector<std::string> argv = {QUILLET_LOOPBACK_BINARY};
      argv.insert(argv.end(), args.begin(), args.end());
      auto p = Spawn(argv, spawn);
      EXPECT_FALSE(p.timed_out) << Joined(args);
      EXPECT_EQ(p.signal, 0) << Joined(args);
      ExpectNoToken(p.out + p.err, "binary " + Joined(args));
    }
  }
  ExpectNoTokenInRequests(fake);
}

mode_t Mode(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

TEST(Secrets, LoginKeepsTheProfilePrivate) {
  FakeNotion fake;
  fake.OnFixture("GET", "/v1/users/me", "user_me.json").Repeatedly();  // each login and check
  fake.OnFixture("POST", "/v1/search", "search_results.json");         // what doctor can see
  TempDir home;
  CliOptions options;
  options.home = home.path();
  options.env = {{"NOTION_TOKEN", "<unset>"}};
  options.stdin_text = std::string(kProfileToken) + "\n";
  auto r = RunCli(fake, {"auth", "login", "--with-token", "--debug"}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  ExpectNoToken(r.out + r.err, "auth login");
  std::string dir = home.path() + "/.config/quillet";
  EXPECT_EQ(Mode(dir), 0700u);
  EXPECT_EQ(Mode(dir + "/config.json"), 0600u);
  // A second login under another name rewrites the file: still private.
  r = RunCli(fake, {"auth", "login", "--with-token", "--profile", "work"}, options);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Mode(dir), 0700u);
  EXPECT_EQ(Mode(dir + "/config.json"), 0600u);
  for (const auto& args : std::vector<std::vector<std::string>>{{"auth", "status", "--debug"},
                                                                {"auth", "doctor", "--debug"},
                                                                {"auth", "switch", "work"}}) {
    r = RunCli(fake, args, options);
    ExpectNoToken(r.out + r.err, Joined(args));
  }
  ExpectNoTokenInRequests(fake);
}

}  // namespace
}  // namespace quillet::testing
