/*
 * Checks what "auth logout" removes, what it leaves in the configuration file and when it wants a
 * yes first. With a name it takes out that one profile and needs a file it can load; without a
 * name it resets the whole file to {}, even one that cannot be parsed. Most tests write a file,
 * run the command and compare the file's full text, so key order and indentation count too.
 */
#include <gtest/gtest.h>

#include "commands/auth/auth_fixture.h"

namespace quillet::testing {
namespace {

using LogoutTest = AuthTest;

// The file lists zeta before default, yet default becomes current: the choice goes by name, not by
// position in the file.
TEST_F(LogoutTest, RemovingTheCurrentProfileMakesTheSmallestRemainingCurrent) {
  WriteConfig(R"({"current_profile":"work","profiles":{
    "zeta":{"token":"z"},"work":{"token":"w"},"default":{"token":"d"}}})");
  auto r = Run({"auth", "logout", "work"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Logged out from profile \"work\"\n");
  EXPECT_EQ(ConfigText(), R"({
  "current_profile": "default",
  "profiles": {
    "default": {
      "token": "d"
    },
    "zeta": {
      "token": "z"
    }
  }
})");
  // Logging out is local: the service is not told.
  EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(LogoutTest, RemovingAnotherProfileKeepsTheCurrentOne) {
  WriteConfig(kTwoProfiles);
  auto r = Run({"auth", "logout", "default"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ConfigText(), R"({
  "current_profile": "work",
  "profiles": {
    "work": {
      "token": "tok_work"
    }
  }
})");
}

// current_profile has to go along with the last profile, or it would name one that is no longer
// there.
TEST_F(LogoutTest, RemovingTheOnlyProfileLeavesAnEmptyFile) {
  WriteConfig(R"({"current_profile":"default","profiles":{"default":{"token":"d"}}})");
  auto r = Run({"auth", "logout", "default"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ConfigText(), "{}");
}

TEST_F(LogoutTest, UnknownProfileFailsAndChangesNothing) {
  // The older layout has no profile table, so not even "default" is found there.
  for (const char* file : {R"({"token":"old"})", kTwoProfiles}) {
    WriteConfig(file);
    // The quote is part of the name, and the message shows it escaped as \".
    auto r = Run({"auth", "logout", "default\"x"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Error: profile \"default\\\"x\" not found\n");
    EXPECT_EQ(ConfigText(), file);
  }
  WriteConfig(R"({"token":"old"})");
  EXPECT_EQ(Run({"auth", "logout", "default"}).err, "Error: profile \"default\" not found\n");
}

// No file is written beforehand, so a missing file is a load error for a named logout, and the
// failed run must not create one.
TEST_F(LogoutTest, NamedLogoutNeedsAReadableFile) {
  auto r = Run({"auth", "logout", "work"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.starts_with("Error: load config: ")) << r.err;
  EXPECT_FALSE(ConfigExists());
}

TEST_F(LogoutTest, LogoutWithoutNameClearsEverythingEvenAnUnreadableFile) {
  for (const char* file : {kTwoProfiles, R"({"token":"old"})", "{broken"}) {
    WriteConfig(file);
    // --yes is needed for the first file, as Run gives no terminal and two profiles would
    // otherwise be refused.
    auto r = Run({"auth", "logout", "--yes"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "✓ Logged out (all profiles)\n");
    EXPECT_EQ(ConfigText(), "{}");
  }
}

// At a terminal, several profiles go only after a yes; --yes, a single profile and a run
// without a terminal (above) are not asked.
TEST_F(LogoutTest, AtATerminalRemovingSeveralProfilesIsAskedFirst) {
  // asked says whether the question opens the output, removed whether the file ends up as {}. For
  // "n" that is true and false: the question appears, the status is 1 and the file stays as it
  // was. End of input counts as a no.
  struct Case {
    std::vector<std::string> args;
    const char* file;
    std::string answer;
    bool asked, removed;
  } cases[] = {
      {{"auth", "logout"}, kTwoProfiles, "y\n", true, true},
      {{"auth", "logout"}, kTwoProfiles, "YES\n", true, true},
      {{"auth", "logout"}, kTwoProfiles, "n\n", true, false},
      {{"auth", "logout"}, kTwoProfiles, "", true, false},  // end of input
      {{"auth", "logout", "--yes"}, kTwoProfiles, "", false, true},
      {{"auth", "logout", "-y"}, kTwoProfiles, "", false, true},
      {{"auth", "logout"}, R"({"profiles":{"a":{"token":"x"}}})", "", false, true},
  };
  for (const auto& c : cases) {
    WriteConfig(c.file);
    // Options are built here because Run does not set stdin_is_char_device, which goes together
    // with a terminal.
    CliOptions options;
    options.env["XDG_CONFIG_HOME"] = dir_.path();
    options.stdin_text = c.answer;
    options.stdin_is_terminal = true;
    options.stdin_is_char_device = true;
    auto r = RunCli(fake_, c.args, options);
    const std::string what = ::testing::PrintToString(c.args) + " " + c.answer;
    const std::string question = "Remove all 2 profiles (default, work)? [y/N] ";
    // Compared with asked in both directions, so a question that appears where none is expected
    // fails too.
    EXPECT_EQ(r.out.starts_with(question), c.asked) << what << r.out;
    if (c.removed) {
      EXPECT_EQ(r.status, 0) << what << r.err;
      EXPECT_EQ(ConfigText(), "{}") << what;
    } else {
      EXPECT_EQ(r.status, 1) << what;
      EXPECT_EQ(r.err, "Error: logout cancelled: no profile was removed\n") << what;
      EXPECT_EQ(ConfigText(), c.file) << what;
    }
  }
}

// A script that runs a bare logout by mistake keeps its profiles unless it says --yes; one
// profile, or one named, goes as before.
TEST_F(LogoutTest, WithoutATerminalSeveralProfilesNeedYes) {
  WriteConfig(kTwoProfiles);
  auto r = Run({"auth", "logout"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: removing all 2 profiles needs --yes when standard input is not a terminal "
            "(or name one profile)\n");
  EXPECT_EQ(ConfigText(), kTwoProfiles);

  // --profile names the profile just as the bare argument does, so no --yes is needed.
  r = Run({"auth", "logout", "--profile", "work"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Logged out from profile \"work\"\n");

  // Depends on the step before: with work gone only default is left, and a bare logout goes
  // through without --yes.
  r = Run({"auth", "logout"});  // one profile left
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Logged out (all profiles)\n");
}

}  // namespace
}  // namespace quillet::testing
