// comment add: the body sent, long texts in pieces, both output modes, reply decoding.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "render/json.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet {
namespace {

using testing::FakeNotion;
using testing::FixtureJson;
using testing::RunCli;

// The same id as at the end of the link in the first test, there without dashes; request bodies
// are expected to carry this dashed form.
constexpr const char* kPage = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";

TEST(CommentAdd, ResolvesTheLinkAndSendsTheTextAsTyped) {
  FakeNotion fake;
  fake.OnFixture("POST", "/v1/comments", "comment.json");
  auto r =
      RunCli(fake, {"comment", "add",
                    "https://www.notion.so/Launch-pricing-page-953f8bdd3f6040008de565ba24a56ee9",
                    "  *not* @parsed  "});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "✓ Comment added\n"
            "ID:             6549c577-aae5-48c2-bc28-f20c1bd08d09\n");
  auto reqs = fake.Requests();
  ASSERT_EQ(reqs.size(), 1u);
  // Spaces, asterisks and the @ pass through unchanged, with no markup or mention read into them.
  EXPECT_EQ(reqs[0].Json(),
            boost::json::parse(std::string(R"({"parent":{"page_id":")") + kPage +
                               R"("},"rich_text":[{"text":{"content":"  *not* @parsed  "}}]})"));
}

TEST(CommentAdd, JsonModePrintsTheNewComment) {
  FakeNotion fake;
  fake.OnFixture("POST", "/v1/comments", "comment.json");
  auto r = RunCli(fake, {"comment", "add", kPage, "hi", "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Compares exact text, so the indentation and the final newline are part of what is checked.
  EXPECT_EQ(r.out, *render::Indented(FixtureJson("comment.json")) + "\n");
}

TEST(CommentAdd, TextOverTheItemLimitGoesInPieces) {
  FakeNotion fake;
  fake.OnFixture("POST", "/v1/comments", "comment.json");
  // 1999 ASCII characters and then an emoji of two UTF-16 units: the emoji may not be split.
  const std::string text = std::string(1999, 'a') + "\xF0\x9F\x98\x80" + "tail";
  auto r = RunCli(fake, {"comment", "add", kPage, text});
  ASSERT_EQ(r.status, 0) << r.err;
  auto rich = fake.Requests().at(0).Json().at("rich_text").as_array();
  // The text before the emoji is 1999 units and the emoji takes 2, so a first piece of 2000 would
  // end in its middle. The piece stops at 1999 and the whole emoji opens the next.
  ASSERT_EQ(rich.size(), 2u);
  EXPECT_EQ(rich[0].at("text").at("content").as_string(), std::string(1999, 'a'));
  EXPECT_EQ(rich[1].at("text").at("content").as_string(), "\xF0\x9F\x98\x80tail");
}

// A 200 status is not enough: the reply must also parse, and to an object, so the array [1,2]
// fails like text that is not JSON.
TEST(CommentAdd, Failures) {
  struct Case {
    int status;
    std::string body;
    std::string error_prefix;
  } cases[] = {
      {404, boost::json::serialize(FixtureJson("errors.json").at("object_not_found")),
       "Error: add comment: object_not_found: Could not find page"},
      {200, "[1,2]", "Error: parse response: "},
      {200, "not json", "Error: parse response: "},
  };
  for (const auto& c : cases) {
    FakeNotion fake;
    fake.On("POST", "/v1/comments", c.status, c.body);
    auto r = RunCli(fake, {"comment", "add", kPage, "hi"});
    EXPECT_EQ(r.status, 1) << c.body;
    EXPECT_EQ(r.out, "") << c.body;
    EXPECT_EQ(r.err.rfind(c.error_prefix, 0), 0u) << r.err;
  }
}

}  // namespace
}  // namespace quillet
