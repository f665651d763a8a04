/*
 * Checks how block append turns a text argument, a Markdown file or standard input into blocks and
 * sends them as PATCH requests on a block's children. Each test sets up the replies on a
 * FakeNotion, runs the command through RunCli, then inspects the recorded request bodies as well
 * as the output. Long text is split into items, long documents into batches of 100 blocks and deep
 * trees into follow-up requests. Errors that can be found locally must leave the request list
 * empty.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "content/block_samples.h"
#include "support/fake_notion.h"
#include "support/json_error.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using testing::FakeNotion;
using testing::RunCli;
using testing::TempDir;

// The results are empty, so no IDs are printed after the ✓ line. The count in that line therefore
// cannot come from this reply; it comes from the blocks that were sent.
constexpr const char* kReply =
    R"({"object":"list","results":[],"has_more":false,"next_cursor":null})";

// Returns the children array of request i by value. at() throws if there were fewer requests, so a
// missing batch fails the test instead of reading past the end.
json::array Children(const FakeNotion& fake, std::size_t i = 0) {
  return fake.Requests().at(i).Json().at("children").as_array();
}

TEST(BlockAppend, OneBlockFromTheText) {
  // The text keeps its outer spaces, and a second text argument is ignored. "heading1" becomes
  // "heading_1", while a type the command does not know, such as "h4", is passed on unchanged for
  // the service to judge. An empty type means paragraph. --lang only counts for code, where
  // leaving it out gives "plain text". A divider needs no text and has an empty body.
  struct Case {
    std::vector<std::string> args;
    const char* block;
  } cases[] = {
      {{"  Hello world  "},
       R"J({"object":"block","type":"paragraph","paragraph":{"rich_text":[{"text":{"content":"  Hello world  "}}]}})J"},
      {{"Title", "--type", "heading1"},
       R"J({"object":"block","type":"heading_1","heading_1":{"rich_text":[{"text":{"content":"Title"}}]}})J"},
      {{"x", "-t", "h4"},
       R"J({"object":"block","type":"h4","h4":{"rich_text":[{"text":{"content":"x"}}]}})J"},
      {{"x", "--type", ""},
       R"J({"object":"block","type":"paragraph","paragraph":{"rich_text":[{"text":{"content":"x"}}]}})J"},
      {{"fmt.Println()", "--type", "code"},
       R"J({"object":"block","type":"code","code":{"rich_text":[{"text":{"content":"fmt.Println()"}}],"language":"plain text"}})J"},
      {{"fmt.Println()", "--type", "code", "--lang", "go"},
       R"J({"object":"block","type":"code","code":{"rich_text":[{"text":{"content":"fmt.Println()"}}],"language":"go"}})J"},
      {{"x", "ignored", "--lang", "go"},
       R"J({"object":"block","type":"paragraph","paragraph":{"rich_text":[{"text":{"content":"x"}}]}})J"},
      // The service's own language names: aliases mapped, the unknown as plain text.
      {{"ls", "--type", "code", "--lang", "sh"},
       R"J({"object":"block","type":"code","code":{"rich_text":[{"text":{"content":"ls"}}],"language":"shell"}})J"},
      {{"x", "--type", "code", "--lang", "Py"},
       R"J({"object":"block","type":"code","code":{"rich_text":[{"text":{"content":"x"}}],"language":"python"}})J"},
      {{"x", "--type", "code", "--lang", "klingon"},
       R"J({"object":"block","type":"code","code":{"rich_text":[{"text":{"content":"x"}}],"language":"plain text"}})J"},
      {{"--type", "divider"}, R"J({"object":"block","type":"divider","divider":{}})J"},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    fake.On("PATCH", "/v1/blocks/ba5e0000000000000000000000000001/children", 200, kReply);
    std::vector<std::string> args{"block", "append", "ba5e0000000000000000000000000001"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "✓ 1 block(s) appended\n");
    ASSERT_EQ(fake.Requests().size(), 1u);
    // The whole body is compared, so a stray member such as a language on a paragraph would fail
    // the case.
    EXPECT_EQ(fake.Requests()[0].Json(),
              json::parse(std::string(R"({"children":[)") + c.block + "]}"))
        << c.args[0];
  }
}

// The new blocks' IDs follow the ✓ line, one a line, for a script to go on with.
TEST(BlockAppend, PrintsTheNewBlocksIDs) {
  // One block is sent but the reply lists two, which shows where each part of the output comes
  // from: the count from what was sent, the IDs from the reply.
  FakeNotion fake;
  fake.On(
      "PATCH", "/v1/blocks/ba5e0000000000000000000000000001/children", 200,
      R"({"object":"list","results":[{"object":"block","id":"b10c0000-0000-4000-8000-000000000001"},
              {"object":"block","id":"b10c0000-0000-4000-8000-000000000002"}]})");
  auto r = RunCli(fake, {"block", "append", "ba5e0000000000000000000000000001", "one"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "✓ 1 block(s) appended\nb10c0000-0000-4000-8000-000000000001\n"
            "b10c0000-0000-4000-8000-000000000002\n");
}

TEST(BlockAppend, LongTextIsSplitIntoRichTextItems) {
  FakeNotion fake;
  fake.On("PATCH", "/v1/blocks/ba5e0000000000000000000000000001/children", 200, kReply);
  // Together with the character added below this makes 2001 characters. The first 2000 fill one
  // rich-text item, and the last goes whole into a second.
  std::string text(2000, 'a');
  text += "é";  // one more character, two bytes
  auto r = RunCli(fake, {"block", "append", "ba5e0000000000000000000000000001", text});
  ASSERT_EQ(r.status, 0) << r.err;
  const json::array children = Children(fake);
  // rich refers into children, which is why that array is kept in a named variable; a reference
  // into the temporary returned by Children would be left dangling.
  const json::array& rich = children[0].at("paragraph").at("rich_text").as_array();
  ASSERT_EQ(rich.size(), 2u);
  EXPECT_EQ(rich[0].at("text").at("content").as_string().size(), 2000u);
  EXPECT_EQ(rich[1].at("text").at("content"), "é");
}

TEST(BlockAppend, FromAMarkdownFileInBatchesOfAHundred) {
  TempDir dir;
  FakeNotion fake;
  fake.On("PATCH", "/v1/blocks/ba5e0000000000000000000000000001/children", 200, kReply);
  // The file holds one heading and two list items, hence three blocks. Its .txt name does not stop
  // it from being read as Markdown, and the spaces around "two" are dropped.
  const std::string notes = dir.Write("notes.txt", "# Plan\n\n- one\n-   two  \n");
  // With --file given, both the text argument and --type are ignored: the blocks and their types
  // come from the file alone.
  auto r = RunCli(fake, {"block", "append", "ba5e0000000000000000000000000001", "ignored text",
                         "--type", "h2", "--file", notes});
  EXPECT_EQ(r.out, "✓ 3 block(s) appended\n");
  ASSERT_EQ(fake.Requests().size(), 1u);
  EXPECT_EQ(Children(fake).size(), 3u);
  EXPECT_EQ(
      Children(fake)[2].at("bulleted_list_item").at("rich_text").at(0).at("text").at("content"),
      "two");

  std::string many;
  // The blank line after each line makes it a paragraph of its own; without it Markdown would join
  // all 250 lines into one.
  for (int i = 0; i < 250; ++i) many += "line " + std::to_string(i) + "\n\n";
  // Drops the request recorded by the first run, so the count and the indexes below start at this
  // run's first batch.
  fake.Clear();
  for (int batch = 0; batch < 3; ++batch)
    fake.On("PATCH", "/v1/blocks/ba5e0000000000000000000000000001/children", 200, kReply);
  auto big = RunCli(fake, {"block", "append", "ba5e0000000000000000000000000001", "--file",
                           dir.Write("many.md", many)});
  EXPECT_EQ(big.out, "✓ 250 block(s) appended\n");
  ASSERT_EQ(fake.Requests().size(), 3u);
  EXPECT_EQ(Children(fake, 0).size(), 100u);
  EXPECT_EQ(Children(fake, 1).size(), 100u);
  EXPECT_EQ(Children(fake, 2).size(), 50u);
  EXPECT_EQ(Children(fake, 1)[0].at("paragraph").at("rich_text").at(0).at("text").at("content"),
            "line 100");
  // The batches name no block to follow, so their order in the document rests on sending them one
  // after another.
  EXPECT_FALSE(fake.Requests()[1].Json().as_object().contains("after"));
}

// The service takes one level of children per request here: deeper levels are appended
// to the blocks the first request created.
TEST(BlockAppend, DeepNestingGoesInFollowUpAppends) {
  TempDir dir;
  // Five blocks: a holds b, which holds c, and d holds e. Only the branch under a is too deep for
  // the first request.
  const std::string notes = dir.Write("tree.md", "- a\n  - b\n    - c\n- d\n  - e\n");
  // The IDs are matched to the top-level blocks by position: A is the block made from a, D the one
  // made from d.
  const char* kCreated = R"({"object":"list","results":[{"id":"A"},{"id":"D"}]})";
  // When the follow-up fails, a, d and e are already written while b and c are not, hence "3 of
  // 5". The ✓ line is then left out, and the error reports how far the write got. The empty
  // err_tail of the good case matches any text.
  struct Case {
    int follow_up_status;
    int status;
    const char* out;
    const char* err_tail;
  } cases[] = {
      {200, 0, "✓ 5 block(s) appended\n", ""},
      {500, 1, "", "(3 of 5 blocks written)\n"},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    fake.On("PATCH", "/v1/blocks/ba5e0000000000000000000000000001/children", 200, kCreated);
    fake.On(
        "PATCH", "/v1/blocks/A/children", c.follow_up_status,
        c.follow_up_status == 200
            ? kReply
            : R"({"object":"error","status":500,"code":"internal_server_error","message":"boom"})");
    auto r = RunCli(fake, {"block", "append", "ba5e0000000000000000000000000001", "--file", notes});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_TRUE(r.err.ends_with(c.err_tail)) << r.err;
    const auto requests = fake.Requests();
    // Two requests are expected in both cases, so the follow-up that fails with status 500 is not
    // sent a second time.
    ASSERT_EQ(requests.size(), 2u);
    // a goes without its children, d with its one flat child; b then carries c.
    EXPECT_EQ(
        requests[0].Json(),
        json::parse(
            R"({"children":[{"object":"block","type":"bulleted_list_item","bulleted_list_item":{"rich_text":[{"text":{"content":"a"}}]}},)"
            R"({"object":"block","type":"bulleted_list_item","bulleted_list_item":{"rich_text":[{"text":{"content":"d"}}],"children":[)"
            R"({"object":"block","type":"bulleted_list_item","bulleted_list_item":{"rich_text":[{"text":{"content":"e"}}]}}]}}]})"));
    EXPECT_EQ(requests[1].path, "/v1/blocks/A/children");
    EXPECT_EQ(requests[1]
                  .Json()
                  .at("children")
                  .at(0)
                  .at("bulleted_list_item")
                  .at("children")
                  .at(0)
                  .at("bulleted_list_item")
                  .at("rich_text")
                  .at(0)
                  .at("text")
                  .at("content"),
              "c");
  }
}

// A document the service would refuse is refused whole, before anything is written.
TEST(BlockAppend, LimitsAreCheckedBeforeTheFirstRequest) {
  TempDir dir;
  std::string runs;
  // Each round adds a bold item and a plain one, so 51 rounds make 102 items, just over the limit
  // of 100.
  for (int i = 0; i < 51; ++i) runs += "**b** p ";
  // At 2000 characters an item, 200001 characters of code need 101 items. The equation is one
  // character over its limit of 1000. Block numbers in the messages count from 1, so the paragraph
  // after "ok" is block 2.
  struct Case {
    std::string markdown;
    const char* error;
  } cases[] = {
      {"ok\n\n" + runs,
       "Error: check blocks: block 2 (paragraph): 102 rich-text items; the service takes at most "
       "100 (simplify its formatting or split it)\n"},
      {"```\n" + std::string(200001, 'x') + "\n```",
       "Error: check blocks: block 1 (code): 101 rich-text items; the service takes at most 100 "
       "(simplify its formatting or split it)\n"},
      {"$$\n" + std::string(1001, 'x') + "\n$$",
       "Error: check blocks: block 1 (equation): an equation over 1000 characters\n"},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    auto r = RunCli(fake, {"block", "append", "ba5e0000000000000000000000000001", "--file",
                           dir.Write("big.md", c.markdown)});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error);
    // In the first case "ok" would be acceptable by itself, but it is not sent either.
    EXPECT_TRUE(fake.Requests().empty());
  }
}

TEST(BlockAppend, FileFromStandardInput) {
  FakeNotion fake;
  fake.On("PATCH", "/v1/blocks/ba5e0000000000000000000000000001/children", 200, kReply);
  testing::CliOptions options;
  options.stdin_text = "# From a pipe\n\nwith **bold**\n";
  auto r =
      RunCli(fake, {"block", "append", "ba5e0000000000000000000000000001", "--file", "-"}, options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ 2 block(s) appended\n");
  // Item 0 is the plain "with " and item 1 the bold word. The extra parentheses keep the comma
  // inside the braces from being read as a separator between macro arguments.
  EXPECT_EQ(Children(fake)[1].at("paragraph").at("rich_text").at(1).at("annotations"),
            (json::object{{"bold", true}}));
}

TEST(BlockAppend, RefusalsBeforeAndFromTheService) {
  TempDir dir;
  // Empty text counts as no text at all. A file with nothing but blank lines gets a different
  // message from a missing argument, because it was read and yielded no blocks.
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{}, "Error: text content or --file is required\n"},
      {{""}, "Error: text content or --file is required\n"},
      {{"text", "--type", "divider"},
       "Error: a divider holds no text: leave out the text argument\n"},
      {{"--file", dir.Write("empty.md", "\n  \n")}, "Error: no content to append\n"},
      {{"--file", dir.File("missing.md")},
       "Error: read file: open " + dir.File("missing.md") + ": no such file or directory\n"},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    std::vector<std::string> args{"block", "append", "ba5e0000000000000000000000000001"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error);
    EXPECT_TRUE(fake.Requests().empty());
  }

  FakeNotion fake;
  // The type "h4" passes the command's own checks, so here the refusal comes from the service, and
  // its error code is carried into the message after "append block: ".
  fake.On(
      "PATCH", "/v1/blocks/ba5e0000000000000000000000000001/children", 400,
      json::serialize(testing::FixtureJson("errors.json").at("validation_error_unknown_member")));
  auto r =
      RunCli(fake, {"block", "append", "ba5e0000000000000000000000000001", "x", "--type", "h4"});
  EXPECT_EQ(r.status, 1);
  // rfind with position 0 tests only the start of the string, so the wording that follows the
  // error code is left open.
  EXPECT_EQ(r.err.rfind("Error: append block: validation_error: ", 0), 0u) << r.err;
}

TEST(BlockAppend, JsonModePrintsTheReply) {
  FakeNotion fake;
  fake.On("PATCH", "/v1/blocks/ba5e0000000000000000000000000001/children", 200, kReply);
  auto r = RunCli(fake,
                  {"block", "append", "ba5e0000000000000000000000000001", "x", "--format", "json"});
  // In JSON mode the reply takes the place of the ✓ line. Parsing both sides leaves the layout of
  // the printed JSON open.
  EXPECT_EQ(json::parse(r.out), json::parse(kReply));

  FakeNotion broken;
  // The status is 200 but the body is not JSON: a successful status alone does not make the run
  // succeed.
  broken.On("PATCH", "/v1/blocks/ba5e0000000000000000000000000001/children", 200, "<html>");
  auto bad = RunCli(
      broken, {"block", "append", "ba5e0000000000000000000000000001", "x", "--format", "json"});
  EXPECT_EQ(bad.status, 1);
  // With --format json the error is itself a JSON object on the error stream, so the message is
  // taken from its member instead of being matched as an "Error: " line.
  EXPECT_EQ(testing::JsonErrorMember(bad.err, "message").rfind("parse response: ", 0), 0u)
      << bad.err;
}

}  // namespace
}  // namespace quillet::commands
