#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "content/block_samples.h"
#include "support/fake_notion.h"
#include "support/json_error.h"
#include "support/run_cli.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using content::samples::ListReply;
using content::samples::Paragraphs;
using testing::FakeNotion;
using testing::RunCli;

constexpr const char* kPage = "54420374-595b-4363-9818-b5b58448aeeb";

// The page with 120 top-level blocks over two replies, or only the first of them.
void Script(FakeNotion& fake, bool second_reply = true) {
  fake.OnFixture("GET", std::string("/v1/pages/") + kPage, "page_in_page.json");
  const std::string children = std::string("/v1/blocks/") + kPage + "/children?page_size=100";
  fake.On("GET", children, 200, ListReply(Paragraphs(1, 100), true, "c2"));
  if (second_reply) fake.On("GET", children + "&start_cursor=c2", 200, ListReply(Paragraphs(101, 20)));
}

std::string Lines(const char* tail) {
  std::string out;
  for (int i = 1; i <= 120; ++i) out += "Line " + std::to_string(i) + tail;
  return out;
}

TEST(PageView, TextAndMarkdownShowEveryBlock) {
  FakeNotion fake;
  Script(fake);
  auto text = RunCli(fake, {"page", "view", std::string("https://www.notion.so/Pricing-") +
                                                "54420374595b43639818b5b58448aeeb"});
  EXPECT_EQ(text.status, 0) << text.err;
  std::string rule;
  for (int i = 0; i < 40; ++i) rule += "━";
  EXPECT_EQ(text.out, "📄 Pricing research\n" + rule + "\nLast edited: 2024-03-04T17:31:00.000Z\n\n" +
                          Lines("\n"));
  EXPECT_EQ(fake.Requests().size(), 3u);

  for (const char* format : {"md", "markdown"}) {
    Script(fake);
    auto md = RunCli(fake, {"page", "view", kPage, "--format", format});
    EXPECT_EQ(md.out, "# Pricing research\n\n" + Lines("\n\n")) << format;
  }
}

// Markdown shows the page's tree: children are fetched level by level (text view: the top
// level only, as before).
TEST(PageView, MarkdownFetchesNestedBlocks) {
  FakeNotion fake;
  fake.OnFixture("GET", std::string("/v1/pages/") + kPage, "page_in_page.json");
  fake.On("GET", std::string("/v1/blocks/") + kPage + "/children", 200,
          ListReply({content::samples::WithId("b1", "bulleted_list_item", "Plans", true)}));
  fake.On("GET", "/v1/blocks/b1/children", 200,
          ListReply({content::samples::WithId("b2", "to_do", "Price them", true)}));
  fake.On("GET", "/v1/blocks/b2/children", 200,
          ListReply({content::samples::WithId("b3", "paragraph", "Soon")}));
  auto md = RunCli(fake, {"page", "view", kPage, "--format", "md"});
  EXPECT_EQ(md.status, 0) << md.err;
  EXPECT_EQ(md.out, "# Pricing research\n\n- Plans\n  - [ ] Price them\n\n    Soon\n\n");
  EXPECT_EQ(fake.Requests().size(), 4u);
}

TEST(PageView, MarkdownFailsWhenABranchCannotBeRead) {
  // Children missing from the Markdown would pass for the page.
  FakeNotion fake;
  fake.OnFixture("GET", std::string("/v1/pages/") + kPage, "page_in_page.json");
  fake.On("GET", std::string("/v1/blocks/") + kPage + "/children", 200,
          ListReply({content::samples::WithId("b1", "toggle", "Plans", true)}));
  fake.On("GET", "/v1/blocks/b1/children", 500,
          R"({"object":"error","status":500,"code":"internal_server_error","message":"Boom"})")
      .Repeatedly();
  auto md = RunCli(fake, {"page", "view", kPage, "--format", "md"});
  EXPECT_EQ(md.status, 1);
  EXPECT_EQ(md.out, "");
  EXPECT_EQ(md.err.rfind("Error: get blocks: children of block b1: internal_server_error: Boom\n", 0), 0u)
      << md.err;
  EXPECT_EQ(fake.Requests().size(), 5u);  // the 500 sent three times
}

TEST(PageView, JsonShowsTheFirstReplyAsReceived) {
  FakeNotion fake;
  Script(fake, /*second_reply=*/false);
  auto r = RunCli(fake, {"page", "view", kPage, "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  json::value v = json::parse(r.out);
  EXPECT_EQ(v.as_object().size(), 2u);
  EXPECT_EQ(v.at("page"), testing::FixtureJson("page_in_page.json"));
  EXPECT_EQ(v.at("blocks").at("has_more"), true);
  EXPECT_EQ(v.at("blocks").at("next_cursor"), "c2");
  EXPECT_EQ(v.at("blocks").at("results").as_array().size(), 100u);
  EXPECT_EQ(fake.Requests().size(), 2u);
}

TEST(PageView, FailuresAreWrapped) {
  const std::string missing =
      json::serialize(testing::FixtureJson("errors.json").at("object_not_found"));
  FakeNotion no_page;
  no_page.On("GET", std::string("/v1/pages/") + kPage, 404, missing);
  auto page = RunCli(no_page, {"page", "view", kPage});
  EXPECT_EQ(page.err.rfind("Error: get page: object_not_found: ", 0), 0u) << page.err;

  FakeNotion no_blocks;
  for (const std::string format : {"", "json"}) {
    no_blocks.OnFixture("GET", std::string("/v1/pages/") + kPage, "page_in_page.json");
    no_blocks.On("GET", std::string("/v1/blocks/") + kPage + "/children", 404, missing);
    auto blocks = RunCli(no_blocks, {"page", "view", kPage, "--format", format});
    // A run asking for JSON gets its error as a JSON object.
    const std::string message =
        format.empty() ? blocks.err : testing::JsonErrorMember(blocks.err, "message");
    const std::string want = (format.empty() ? "Error: " : "") + std::string("get blocks: ");
    EXPECT_EQ(message.rfind(want + "object_not_found: ", 0), 0u) << blocks.err;
    EXPECT_EQ(blocks.out, "");
  }
}

}  // namespace
}  // namespace quillet::commands
