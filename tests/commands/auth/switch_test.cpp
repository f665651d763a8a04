/*
 * Runs auth switch over a saved config file and compares the printed text, the exit status and the
 * file left behind. The name comes either from an argument or from an answer to a numbered menu. A
 * test writes the config, calls Run, then reads the file back with ConfigText, so several runs
 * within one test build on each other's saved state.
 */
#include <gtest/gtest.h>

#include "commands/auth/auth_fixture.h"

namespace quillet::testing {
namespace {

// The menu is for a person: standard input is a terminal unless a test says otherwise.
class SwitchTest : public AuthTest {
 protected:
  // gtest builds a new fixture for each test, so a test that clears terminal_ does not affect the
  // next one.
  SwitchTest() { terminal_ = true; }
};

// The prompt ends without a newline, so whatever the command prints next follows on the same line.
// The doubled parentheses arise because the placeholder "(unknown workspace)" is put in
// parentheses just as a real workspace name is.
constexpr const char* kListing =
    "Available profiles:\n"
    "\n"
    "  1. default (Northwind Studio)\n"
    "→ 2. work ((unknown workspace))\n"
    "\n"
    "Select profile (number or name): ";

TEST_F(SwitchTest, PromptListsProfilesAndANumberPicksByPosition) {
  WriteConfig(kTwoProfiles);
  auto r = Run({"auth", "switch"}, " 1 \n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kListing) +
                       "✓ Switched to profile \"default\"\n"
                       "Workspace:      Northwind Studio\n");
  EXPECT_NE(ConfigText().find("\"current_profile\": \"default\""), std::string::npos);
  EXPECT_TRUE(fake_.Requests().empty());
}

TEST_F(SwitchTest, AnswersThatChangeNothing) {
  struct Case {
    const char* answer;
    int status;
    const char* after_listing;
    const char* err;
  };
  // An answer that reads as a number is a position, sign included: "+2" is entry 2, while 0, -1, 3
  // and a number too large to hold are refused with the text as typed. Other text is looked up as
  // a name. A blank line or the end of input leaves quietly with status 0.
  const Case cases[] = {
      {"3\n", 1, "", "Error: invalid selection: 3\n"},
      {"0\n", 1, "", "Error: invalid selection: 0\n"},
      {"-1\n", 1, "", "Error: invalid selection: -1\n"},
      {"99999999999999999999999\n", 1, "", "Error: invalid selection: 99999999999999999999999\n"},
      {"nobody\n", 1, "", "Error: profile \"nobody\" not found\n"},
      {"work\n", 0, "Already using profile \"work\"\n", ""},
      {"+2\n", 0, "Already using profile \"work\"\n", ""},
      {"\n", 0, "", ""},
      {"", 0, "", ""},
  };
  for (const Case& c : cases) {
    WriteConfig(kTwoProfiles);
    auto r = Run({"auth", "switch"}, c.answer);
    EXPECT_EQ(r.status, c.status) << c.answer;
    EXPECT_EQ(r.out, std::string(kListing) + c.after_listing) << c.answer;
    EXPECT_EQ(r.err, c.err) << c.answer;
    EXPECT_EQ(ConfigText(), kTwoProfiles) << c.answer;
  }
}

TEST_F(SwitchTest, NumericNamesAreReadAsPositions) {
  WriteConfig(R"({"profiles":{"10":{"token":"a"},"20":{"token":"b","workspace_name":"B"}}})");
  // Without a current profile no line is marked.
  auto r = Run({"auth", "switch"}, "2\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "Available profiles:\n\n  1. 10 ((unknown workspace))\n  2. 20 (B)\n\n"
            "Select profile (number or name): ✓ Switched to profile \"20\"\n"
            "Workspace:      B\n");
  // A profile named "10" exists, but the answer is taken as position 10 of a list of two.
  EXPECT_EQ(Run({"auth", "switch"}, "10\n").err, "Error: invalid selection: 10\n");
}

TEST_F(SwitchTest, ByArgument) {
  WriteConfig(kTwoProfiles);
  auto r = Run({"auth", "switch", "nope"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: profile \"nope\" not found. Available: default, work\n");

  r = Run({"auth", "switch", "work"});
  EXPECT_EQ(r.out, "Already using profile \"work\"\n");
  EXPECT_EQ(ConfigText(), kTwoProfiles);

  r = Run({"auth", "switch", "default"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Switched to profile \"default\"\nWorkspace:      Northwind Studio\n");

  r = Run({"auth", "switch", "work"});
  EXPECT_EQ(r.out, "✓ Switched to profile \"work\"\nWorkspace:      (unknown)\n");
  // Going to default and back restores the exact bytes, so a switch changes nothing in the file
  // beyond the current profile.
  EXPECT_EQ(ConfigText(), kTwoProfiles);
}

TEST_F(SwitchTest, NothingToSwitchTo) {
  auto r = Run({"auth", "switch"});
  EXPECT_EQ(r.err, "Error: not authenticated. Run 'quillet auth login' first\n");

  WriteConfig("{}");
  r = Run({"auth", "switch"});
  EXPECT_EQ(r.err, "Error: no profiles found. Run 'quillet auth login' first\n");

  // The older layout counts as one profile; the migration is not saved.
  WriteConfig(R"({"token":"old"})");
  // The answer "1" is on offer, yet the output holds no menu: with a single profile the command
  // stops before asking.
  r = Run({"auth", "switch"}, "1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Only one profile available.\n");
  EXPECT_EQ(ConfigText(), R"({"token":"old"})");
}

// A script cannot answer the menu: without a name it is told so, and nothing changes.
TEST_F(SwitchTest, WithoutATerminalTheNameIsRequired) {
  terminal_ = false;
  WriteConfig(kTwoProfiles);
  auto r = Run({"auth", "switch"}, "1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: auth switch needs a profile name when standard input is not a terminal\n");
  EXPECT_EQ(ConfigText(), kTwoProfiles);
}

TEST_F(SwitchTest, EnvironmentTokenStillWinsIsSaid) {
  WriteConfig(kTwoProfiles);
  auto r = Run({"auth", "switch", "default"}, "", "secret_env");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "Note: NOTION_TOKEN is set and is still used instead of any profile; unset it to use "
            "\"default\"\n");
}

}  // namespace
}  // namespace quillet::testing
