#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "content/block_samples.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using testing::FakeNotion;
using testing::RunCli;
using testing::TempDir;

constexpr const char* kReply = R"({"object":"list","results":[],"has_more":false,"next_cursor":null})";

json::array Children(const FakeNotion& fake, std::size_t i = 0) {
  return fake.Requests().at(i).Json().at("children").as_array();
}

TEST(BlockAppend, OneBlockFromTheText) {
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
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    fake.On("PATCH", "/v1/blocks/p/children", 200, kReply);
    std::vector<std::string> args{"block", "append", "p"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "✓ 1 block(s) appended\n");
    ASSERT_EQ(fake.Requests().size(), 1u);
    EXPECT_EQ(fake.Requests()[0].Json(), json::parse(std::string(R"({"children":[)") + c.block + "]}"))
        << c.args[0];
  }
}

TEST(BlockAppend, LongTextIsSplitIntoRichTextItems) {
  FakeNotion fake;
  fake.On("PATCH", "/v1/blocks/p/children", 200, kReply);
  std::string text(2000, 'a');
  text += "é";  // one more character, two bytes
  auto r = RunCli(fake, {"block", "append", "p", text});
  ASSERT_EQ(r.status, 0) << r.err;
  const json::array children = Children(fake);
  const json::array& rich = children[0].at("paragraph").at("rich_text").as_array();
  ASSERT_EQ(rich.size(), 2u);
  EXPECT_EQ(rich[0].at("text").at("content").as_string().size(), 2000u);
  EXPECT_EQ(rich[1].at("text").at("content"), "é");
}

TEST(BlockAppend, FromAMarkdownFileInBatchesOfAHundred) {
  TempDir dir;
  FakeNotion fake;
  fake.On("PATCH", "/v1/blocks/p/children", 200, kReply);
  const std::string notes = dir.Write("notes.txt", "# Plan\n\n- one\n-   two  \n");
  auto r = RunCli(fake, {"block", "append", "p", "ignored text", "--type", "h2", "--file", notes});
  EXPECT_EQ(r.out, "✓ 3 block(s) appended\n");
  ASSERT_EQ(fake.Requests().size(), 1u);
  EXPECT_EQ(Children(fake).size(), 3u);
  EXPECT_EQ(Children(fake)[2].at("bulleted_list_item").at("rich_text").at(0).at("text").at("content"),
            "two");

  std::string many;
  for (int i = 0; i < 250; ++i) many += "line " + std::to_string(i) + "\n";
  fake.Clear();
  for (int batch = 0; batch < 3; ++batch) fake.On("PATCH", "/v1/blocks/p/children", 200, kReply);
  auto big = RunCli(fake, {"block", "append", "p", "--file", dir.Write("many.md", many)});
  EXPECT_EQ(big.out, "✓ 250 block(s) appended\n");
  ASSERT_EQ(fake.Requests().size(), 3u);
  EXPECT_EQ(Children(fake, 0).size(), 100u);
  EXPECT_EQ(Children(fake, 1).size(), 100u);
  EXPECT_EQ(Children(fake, 2).size(), 50u);
  EXPECT_EQ(Children(fake, 1)[0].at("paragraph").at("rich_text").at(0).at("text").at("content"),
            "line 100");
  EXPECT_FALSE(fake.Requests()[1].Json().as_object().contains("after"));
}

TEST(BlockAppend, RefusalsBeforeAndFromTheService) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{}, "Error: text content or --file is required\n"},
      {{""}, "Error: text content or --file is required\n"},
      {{"--file", dir.Write("empty.md", "\n  \n")}, "Error: no content to append\n"},
      {{"--file", dir.File("missing.md")},
       "Error: read file: open " + dir.File("missing.md") + ": no such file or directory\n"},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    std::vector<std::string> args{"block", "append", "p"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error);
    EXPECT_TRUE(fake.Requests().empty());
  }

  FakeNotion fake;
  fake.On("PATCH", "/v1/blocks/p/children", 400,
          json::serialize(testing::FixtureJson("errors.json").at("validation_error_unknown_member")));
  auto r = RunCli(fake, {"block", "append", "p", "x", "--type", "h4"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("Error: append block: validation_error: ", 0), 0u) << r.err;
}

TEST(BlockAppend, JsonModePrintsTheReply) {
  FakeNotion fake;
  fake.On("PATCH", "/v1/blocks/p/children", 200, kReply);
  auto r = RunCli(fake, {"block", "append", "p", "x", "--format", "json"});
  EXPECT_EQ(json::parse(r.out), json::parse(kReply));

  FakeNotion broken;
  broken.On("PATCH", "/v1/blocks/p/children", 200, "<html>");
  auto bad = RunCli(broken, {"block", "append", "p", "x", "--format", "json"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err.rfind("Error: parse response: ", 0), 0u) << bad.err;
}

}  // namespace
}  // namespace quillet::commands
