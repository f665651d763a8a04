// The global flags that shape output: --color overrides the colour decision both ways,
// --wide shows whole cells.
#include <gtest/gtest.h>

#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

// The title is 66 characters long, six over what a cell shows without --wide.
constexpr const char* kSearchReply =
    R"({"object":"list","has_more":false,"next_cursor":null,"results":[{"object":"page",)"
    R"("id":"p1","last_edited_time":"2024-03-05T10:00:00.000Z","properties":{"Name":)"
    R"({"type":"title","title":[{"plain_text":"A title longer than the sixty characters a )"
    R"(column may take, by far"}]}}}]})";

TEST(OutputFlags, ColorOverridesTheDecisionAndWideShowsWholeCells) {
  FakeNotion fake;
  fake.On("POST", "/v1/search", 200, kSearchReply).Repeatedly();  // one search a run
  auto plain = RunCli(fake, {"search"});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
  // The cut cell is 60 characters in all: 59 of the title, up to the comma, and the ellipsis as
  // the last.
  EXPECT_NE(plain.out.find("A title longer than the sixty characters a column may take,…"),
            std::string::npos)
      << plain.out;

  auto always = RunCli(fake, {"search", "--color", "always"});  // a pipe, coloured on request
  // rfind with position 0 looks only at the start, so this is a prefix test: the colour code must
  // come before the first header.
  EXPECT_EQ(always.out.rfind("\x1b[1;37mTYPE", 0), 0u) << always.out;
  CliOptions terminal;
  terminal.stdout_is_terminal = true;
  terminal.color = true;
  // The terminal options would allow colour, so its absence is due to the flag. The flag also
  // works before the command's name and in its = form.
  auto never = RunCli(fake, {"--color=never", "search"}, terminal);
  EXPECT_EQ(never.out.find('\x1b'), std::string::npos) << never.out;

  auto wide = RunCli(fake, {"search", "--wide"});
  // The second column follows the whole title after two spaces, so nothing was cut or added.
  EXPECT_NE(wide.out.find("A title longer than the sixty characters a column may take, by far  p1"),
            std::string::npos)
      << wide.out;

  auto bad = RunCli(fake, {"search", "--color", "sometimes"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(
      bad.err.starts_with("Error: invalid argument \"sometimes\" for \"--color\" flag: "
                          "must be one of auto, always, never\n"))
      << bad.err;
}

}  // namespace
}  // namespace quillet::testing

namespace quillet::testing {
namespace {

// A --format the command has no form for is refused before any request, naming those it has.
TEST(FormatFlag, EachCommandTakesOnlyItsOwnForms) {
  // The value is quoted as typed, while the flag is named by both its forms whichever was used.
  // The error is compared in full, so a form added to a command changes its text here.
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"search", "x", "-f", "md"},
       "Error: invalid argument \"md\" for \"-f, --format\" flag: search prints table, text, json "
       "or ndjson\n"},
      {{"page", "view", "1429989fe8ac4effbc8f57f56486db54", "-f", "table"},
       "Error: invalid argument \"table\" for \"-f, --format\" flag: page view prints text, md, "
       "json or ndjson\n"},
      {{"user", "me", "--format", "markdown"},
       "Error: invalid argument \"markdown\" for \"-f, --format\" flag: user me prints text, json "
       "or ndjson\n"},
  };
  for (const auto& c : cases) {
    // A new fake for each case ties the empty request list to that case alone.
    FakeNotion fake;
    auto r = RunCli(fake, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_TRUE(fake.Requests().empty());
  }
}

}  // namespace
}  // namespace quillet::testing

namespace quillet::testing {
namespace {

// The JSON is matched as text, including the space after the colon, so a change to compact output
// would fail here. --jq works without -f json and prints a string result bare, without its quotes.
TEST(VersionCommand, JsonAndJq) {
  auto json = RunCli({"version", "-f", "json"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"notion_version\": \"2022-06-28\""), std::string::npos) << json.out;
  auto jq = RunCli({"version", "--jq", ".version"});
  EXPECT_EQ(jq.status, 0) << jq.err;
  EXPECT_EQ(jq.out, "dev\n");
}

}  // namespace
}  // namespace quillet::testing
