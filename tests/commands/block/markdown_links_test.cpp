// The commands that read Markdown files: links the service cannot store are left out with
// one note, and --base-url makes relative ones absolute.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using testing::FakeNotion;
using testing::RunCli;
using testing::TempDir;

// Goes in as an argument; kChildren carries the same id, so the two must be changed together.
constexpr const char* kParent = "ba5e0000000000000000000000000001";
constexpr const char* kChildren = "/v1/blocks/ba5e0000000000000000000000000001/children";
// An empty result list is enough here: the tests look at what was sent, not at created blocks.
constexpr const char* kReply =
    R"({"object":"list","results":[],"has_more":false,"next_cursor":null})";

// Flattens a request into one string that is easy to compare: the text of each block, a link in
// angle brackets after the words it covers, and a bar to close each block. The linked word site
// alone in a paragraph gives site<url>|.
std::string Links(const json::value& body) {
  std::string out;
  for (const json::value& block : body.at("children").as_array()) {
    const json::object& b = block.as_object();
    // A block keeps its text under a key named after its type, so the type is looked up first.
    for (const json::value& item : b.at(b.at("type").as_string()).at("rich_text").as_array()) {
      const json::object& text = item.at("text").as_object();
      out += std::string(text.at("content").as_string());
      // A link that was left out has no link key, so its words come out bare.
      if (const json::value* link = text.if_contains("link")) {
        out += "<" + std::string(link->at("url").as_string()) + ">";
      }
    }
    out += "|";
  }
  return out;
}

TEST(MarkdownFileLinks, DroppedLinksAreNotedOnceAndBaseUrlResolvesThem) {
  TempDir dir;
  // Two relative links, one absolute one, and one of 12 + 2100 = 2112 characters, which is over
  // the limit of 2000.
  const std::string file = dir.Write(
      "readme.md", "See [docs](./docs/x.md), [usage](#usage) and [site](https://e.x).\n\n" +
                       std::string("[long](https://e.x/") + std::string(2100, 'a') + ")\n");
  // Without a base both relative links are dropped and counted. With one, ./docs/x.md and #usage
  // resolve against it and vanish from the note, while the long link is still dropped. The insert
  // case expects the same text and note as the append case.
  struct Case {
    std::vector<std::string> args;
    const char* sent;
    const char* err;
  } cases[] = {
      {{"block", "append", kParent, "--file", file},
       "See docs, usage and site<https://e.x>.|long|",
       "Note: 2 relative links and 1 link over 2000 characters were left out (the service stores "
       "only absolute links of up to 2000 characters); their text is kept. --base-url URL makes "
       "relative links absolute\n"},
      {{"block", "append", kParent, "--file", file, "--base-url", "https://g.c/o/r/blob/main/"},
       "See docs<https://g.c/o/r/blob/main/docs/x.md>, usage<https://g.c/o/r/blob/main/#usage> "
       "and site<https://e.x>.|long|",
       "Note: 1 link over 2000 characters was left out (the service stores only absolute links of "
       "up to 2000 characters); their text is kept\n"},
      {{"block", "insert", kParent, "--after", "ba5e0000000000000000000000000002", "--file", file,
        "--base-url", "https://g.c/o/r/blob/main/"},
       "See docs<https://g.c/o/r/blob/main/docs/x.md>, usage<https://g.c/o/r/blob/main/#usage> "
       "and site<https://e.x>.|long|",
       "Note: 1 link over 2000 characters was left out (the service stores only absolute links of "
       "up to 2000 characters); their text is kept\n"},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    fake.On("PATCH", kChildren, 200, kReply);
    auto r = RunCli(fake, c.args);
    // Links left out are a note, not a failure: the write goes through and the status stays 0.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.err);
    ASSERT_EQ(fake.Requests().size(), 1u);
    EXPECT_EQ(Links(fake.Requests()[0].Json()), c.sent);
  }
}

TEST(MarkdownFileLinks, BaseUrlMustBeAbsoluteAndNeedsAFile) {
  TempDir dir;
  const std::string file = dir.Write("a.md", "[x](y.md)\n");
  struct Case {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"block", "append", kParent, "--file", file, "--base-url", "docs/"},
       "Error: --base-url must be an absolute URL such as https://github.com/owner/repo/blob/main/\n"},
      {{"block", "append", kParent, "text", "--base-url", "https://e.x/"},
       "Error: --base-url needs --file\n"},
      {{"page", "create", kParent, "--title", "T", "--base-url", "https://e.x/"},
       "Error: --base-url needs --file\n"},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    auto r = RunCli(fake, c.args);
    // Which nonzero status comes back is left open; the message is what is pinned.
    EXPECT_NE(r.status, 0);
    // Compares the first line of stderr alone. Without a newline find gives npos, npos + 1 wraps
    // to 0, and the empty string fails the comparison.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.err);
    EXPECT_TRUE(fake.Requests().empty());
  }
}

}  // namespace
}  // namespace quillet::commands
