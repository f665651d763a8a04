/*
 * Checks page view in its three output forms: styled or plain text, Markdown and JSON. The command
 * reads the page, then its blocks. Text and Markdown follow cursors and fetch the children of
 * nested blocks, whereas JSON stops after the first reply. Helper functions register the replies
 * and build the expected text, and request counts show how far a run went.
 */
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
  // Paragraphs takes a first number and a count: 1 to 100 here and 101 to 120 in the second reply,
  // 120 in all. The cursor "c2" has to come back as start_cursor for the second reply to be found.
  fake.On("GET", children, 200, ListReply(Paragraphs(1, 100), true, "c2"));
  if (second_reply)
    fake.On("GET", children + "&start_cursor=c2", 200, ListReply(Paragraphs(101, 20)));
}

// Builds the expected body for the 120 paragraphs. tail is what follows each one: one line break
// in the text view, two in Markdown.
std::string Lines(const char* tail) {
  std::string out;
  for (int i = 1; i <= 120; ++i) out += "Line " + std::to_string(i) + tail;
  return out;
}

TEST(PageView, TextAndMarkdownShowEveryBlock) {
  FakeNotion fake;
  Script(fake);
  // The page is given as a link with an undashed ID, while the replies are registered under the
  // dashed one, so the link has to be resolved first.
  auto text = RunCli(
      fake, {"page", "view",
             std::string("https://www.notion.so/Pricing-") + "54420374595b43639818b5b58448aeeb"});
  EXPECT_EQ(text.status, 0) << text.err;
  std::string rule;
  // The rule character takes several bytes in UTF-8, so the 40 copies are appended as strings;
  // std::string's fill constructor repeats a single char.
  for (int i = 0; i < 40; ++i) rule += "━";
  EXPECT_EQ(text.out, "📄 Pricing research\n" + rule +
                          "\nLast edited: 2024-03-04T17:31:00.000Z\n\n" + Lines("\n"));
  // One request for the page and two for its blocks.
  EXPECT_EQ(fake.Requests().size(), 3u);

  for (const char* format : {"md", "markdown"}) {
    // The replies are registered again for each further run.
    Script(fake);
    auto md = RunCli(fake, {"page", "view", kPage, "--format", format});
    EXPECT_EQ(md.out, "# Pricing research\n\n" + Lines("\n\n")) << format;
  }
}

// Every block type of the fixture, with what the blocks that have children hold: the text
// view shows the whole tree (the table as a grid, toggle contents, columns), equations, child
// pages and databases, each callout's own icon, and where links go.
void ScriptEveryType(FakeNotion& fake) {
  fake.OnFixture("GET", std::string("/v1/pages/") + kPage, "page_in_page.json");
  fake.OnFixture("GET", std::string("/v1/blocks/") + kPage + "/children", "blocks.json");
  const json::value fixture = testing::FixtureJson("blocks.json");
  json::array rows;
  // The fixture's table_row blocks are collected here, to be served below as the children of its
  // table.
  for (const json::value& b : fixture.at("results").as_array()) {
    if (b.at("type") == "table_row") rows.push_back(b);
  }
  // Registers a block's children as one complete list. has_more is false, so no follow-up request
  // is due for that parent.
  auto kids = [&](const char* id, json::array blocks) {
    json::object reply{{"object", "list"},
                       {"results", std::move(blocks)},
                       {"has_more", false},
                       {"next_cursor", nullptr}};
    fake.OnJson("GET", std::string("/v1/blocks/") + id + "/children", reply);
  };
  using content::samples::WithId;
  kids("d6003746-7db6-4dbb-8395-26bcf2a98b82", {WithId("k1", "paragraph", "Under the heading")});
  kids("2fa51608-c54d-40af-a066-31bd8555a36d", {WithId("k2", "bulleted_list_item", "Nested item")});
  kids("67434fe2-6d91-4178-b283-3b7be586cfb4", {WithId("k3", "paragraph", "Inside the toggle")});
  // A block may be asked for its children and have none; the view has to cope with an empty list.
  kids("d63a9b1f-a1b8-4faf-855f-f20254ffe817", {});
  kids("365feb17-8f32-4f6d-8bd2-2a26ccd14304", {WithId("k4", "paragraph", "Left column")});
  kids("ee20cfad-afd0-416b-bdcf-313230abae75", {WithId("k5", "paragraph", "Right column")});
  // rows is passed by copy, unlike the temporary lists around it.
  kids("4f107447-8b30-4b00-8778-e325cdb9d486", rows);
  // This ID is kPage's own, used here for a child page block. Its text must not appear in the
  // view, which shows a child page as one line with its title.
  kids("54420374-595b-4363-9818-b5b58448aeeb", {WithId("k6", "paragraph", "Child page text")});
  kids("cb668359-da20-4634-bed1-e8c1525d6ee1", {WithId("k7", "paragraph", "Synced text")});
  kids("16dc1801-b814-4d88-9f17-266b1bc0ce8c", {WithId("k8", "paragraph", "Synced copy")});
  kids("6d668e29-a75a-4828-9260-6106ed258e01", {WithId("k9", "paragraph", "Template body")});
}

TEST(PageView, TextShowsTheWholeTreeOfEveryType) {
  FakeNotion fake;
  ScriptEveryType(fake);
  auto r = RunCli(fake, {"page", "view", kPage});
  ASSERT_EQ(r.status, 0) << r.err;
  // These are fragments, not the whole output. Nested content is indented by two spaces, but the
  // contents of columns are not. In the table, cells are padded to the widest of their column:
  // "$29" gets four spaces to match "Monthly", plus the one before the bar. An empty last cell
  // adds no trailing spaces.
  for (const char* shown : {
           "## Open questions\n  Under the heading\n",
           "• Rename the plans (old names are in the archive "
           "[https://www.notion.so/1178006e41a04ffe85f2bdd74354a187])\n  • Nested item\n",
           "Read the brief [https://example.com/briefs/pricing], check c = \\sqrt{a^2 + b^2}",
           "▸ Rejected ideas\n  Inside the toggle\n",
           "\n💡 Prices go live on 29 March\n🖼 Legal has signed off.\n",
           "\np_{new} = p_{old} \\times 1.08\n",
           "\nLeft column\nRight column\n",
           "\nPlan │ Monthly │ Annual\n─────┼─────────┼───────\nTeam │ $29     │\n",
           "\n📄 Pricing research\n🗃️ Experiment log\nSynced text\nSynced copy\n",
           "Add a decision\n  Template body\n",
       }) {
    EXPECT_NE(r.out.find(shown), std::string::npos) << shown << "\nin:\n" << r.out;
  }
  EXPECT_EQ(r.out.find("Child page text"), std::string::npos);  // a page of its own
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);             // a pipe gets no escapes

  ScriptEveryType(fake);
  // The same blocks again, now with color on and standard output taken for a terminal, so that
  // styles and clickable links appear.
  testing::CliOptions terminal;
  terminal.color = true;
  terminal.stdout_is_terminal = true;
  auto styled = RunCli(fake, {"page", "view", kPage}, terminal);
  ASSERT_EQ(styled.status, 0) << styled.err;
  // The reset code \x1b[0m clears all styles at once. In the callout it ends the bold of "29
  // March" and would end the background too, so \x1b[100m is sent again right after it. In the
  // table, escape codes do not count towards the width: the bold cells keep the same padding as
  // the plain ones. A link is closed by a second sequence with an empty address.
  for (
      const char* shown : {
          "then \x1b[1;3mbold italic\x1b[0m, \x1b[7mcode\x1b[0m, \x1b[9mstruck\x1b[0m, "
          "\x1b[4;38;5;208munderlined orange\x1b[0m. Read the "
          "\x1b]8;;https://example.com/briefs/pricing\x1b\\brief\x1b]8;;\x1b\\, check",
          "\x1b]8;;https://www.notion.so/1178006e41a04ffe85f2bdd74354a187\x1b\\the archive\x1b]8;;\x1b\\)",
          "\n\x1b[1m\x1b[90m### Appendix\x1b[0m\n",
          "\n\x1b[100m💡 Prices go live on \x1b[1m29 March\x1b[0m\x1b[100m\x1b[0m\n",
          "\n\x1b[1mPlan\x1b[0m │ \x1b[1mMonthly\x1b[0m │ \x1b[1mAnnual\x1b[0m\n─────┼",
          "\n\x1b[1mTeam\x1b[0m │ $29     │\n",
      }) {
    EXPECT_NE(styled.out.find(shown), std::string::npos) << shown << "\nin:\n" << styled.out;
  }
}

// A database row's page shows its properties (the title is the heading) before its content.
TEST(PageView, RowShowsItsPropertiesFirst) {
  FakeNotion fake;
  fake.OnFixture("GET", std::string("/v1/pages/") + kPage, "page.json");
  fake.On("GET", std::string("/v1/blocks/") + kPage + "/children", 200,
          ListReply({content::samples::WithId("b1", "paragraph", "Row notes")}));
  auto r = RunCli(fake, {"page", "view", kPage});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("📄 Launch pricing page\n")) << r.out;
  // These lines are matched as one piece, which fixes their order too: Status, Summary, Budget is
  // not alphabetical, unlike the list that page props prints.
  EXPECT_NE(
      r.out.find("Last edited: 2024-03-05T09:58:00.000Z\n\n"
                 "Status:         In progress\n"
                 "Summary:        Draft by @Ada Park — see Pricing research for the numbers.\n"
                 "Budget:         12500\n"),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Tags:           Web, Marketing\n"), std::string::npos);
  // A property without a value keeps its line, padding included. The blank line after the
  // properties separates them from the page's content.
  EXPECT_TRUE(r.out.ends_with("ID:             \n\nRow notes\n")) << r.out;
  EXPECT_EQ(r.out.find("Name:"), std::string::npos);  // the title is the heading
}

// Markdown shows the page's tree: children are fetched level by level.
TEST(PageView, MarkdownFetchesNestedBlocks) {
  FakeNotion fake;
  fake.OnFixture("GET", std::string("/v1/pages/") + kPage, "page_in_page.json");
  // The last argument of WithId marks a block as having children. It is set for b1 and b2 but not
  // for b3, so the descent ends there.
  fake.On("GET", std::string("/v1/blocks/") + kPage + "/children", 200,
          ListReply({content::samples::WithId("b1", "bulleted_list_item", "Plans", true)}));
  fake.On("GET", "/v1/blocks/b1/children", 200,
          ListReply({content::samples::WithId("b2", "to_do", "Price them", true)}));
  fake.On("GET", "/v1/blocks/b2/children", 200,
          ListReply({content::samples::WithId("b3", "paragraph", "Soon")}));
  auto md = RunCli(fake, {"page", "view", kPage, "--format", "md"});
  EXPECT_EQ(md.status, 0) << md.err;
  // Each level is indented below its parent, and the paragraph under the to-do item is set off by
  // a blank line so that it stays a paragraph of that item.
  EXPECT_EQ(md.out, "# Pricing research\n\n- Plans\n  - [ ] Price them\n\n    Soon\n\n");
  // The page, its top level, b1 and b2 make four; b3 is not asked for children.
  EXPECT_EQ(fake.Requests().size(), 4u);
}

TEST(PageView, MarkdownFailsWhenABranchCannotBeRead) {
  // Children missing from the Markdown would pass for the page.
  FakeNotion fake;
  fake.OnFixture("GET", std::string("/v1/pages/") + kPage, "page_in_page.json");
  fake.On("GET", std::string("/v1/blocks/") + kPage + "/children", 200,
          ListReply({content::samples::WithId("b1", "toggle", "Plans", true)}));
  // The failing reply has to last, because the request is tried again after a 500.
  fake.On("GET", "/v1/blocks/b1/children", 500,
          R"({"object":"error","status":500,"code":"internal_server_error","message":"Boom"})")
      .Repeatedly();
  auto md = RunCli(fake, {"page", "view", kPage, "--format", "md"});
  EXPECT_EQ(md.status, 1);
  // Nothing may be printed before the whole tree has been read, or a partial page would already be
  // out when the error is met.
  EXPECT_EQ(md.out, "");
  // rfind with position 0 looks at the start of the string alone, so this is a prefix test. The
  // message names the block whose children failed.
  EXPECT_EQ(
      md.err.rfind("Error: get blocks: children of block b1: internal_server_error: Boom\n", 0), 0u)
      << md.err;
  EXPECT_EQ(fake.Requests().size(), 5u);  // the 500 sent three times
}

TEST(PageView, JsonShowsTheFirstReplyAsReceived) {
  FakeNotion fake;
  // The second reply is left out on purpose: JSON mode must not ask for it, which the count of two
  // requests confirms.
  Script(fake, /*second_reply=*/false);
  auto r = RunCli(fake, {"page", "view", kPage, "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  json::value v = json::parse(r.out);
  EXPECT_EQ(v.as_object().size(), 2u);
  EXPECT_EQ(v.at("page"), testing::FixtureJson("page_in_page.json"));
  // The cursor stays in the output, so a caller can tell that more blocks follow the 100 shown.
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
  no_page.On("GET", std::string("/v1/databases/") + kPage, 404, missing);  // nor a database
  auto page = RunCli(no_page, {"page", "view", kPage});
  EXPECT_EQ(page.err.rfind("Error: get page: object_not_found: ", 0), 0u) << page.err;

  FakeNotion no_blocks;
  for (const std::string format : {"", "json"}) {
    // The page itself can be read, so the 404 is met at its blocks and the message has to say "get
    // blocks".
    no_blocks.OnFixture("GET", std::string("/v1/pages/") + kPage, "page_in_page.json");
    no_blocks.On("GET", std::string("/v1/blocks/") + kPage + "/children", 404, missing);
    auto blocks = RunCli(no_blocks, {"page", "view", kPage, "--format", format});
    // A run asking for JSON gets its error as a JSON object.
    const std::string message =
        format.empty() ? blocks.err : testing::JsonErrorMember(blocks.err, "message");
    // The "Error: " prefix belongs to the text form; the JSON message member starts directly with
    // the failed step. One operand has to be a std::string, since two C strings cannot be joined
    // with +.
    const std::string want = (format.empty() ? "Error: " : "") + std::string("get blocks: ");
    EXPECT_EQ(message.rfind(want + "object_not_found: ", 0), 0u) << blocks.err;
    EXPECT_EQ(blocks.out, "");
  }
}

}  // namespace
}  // namespace quillet::commands
