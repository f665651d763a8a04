/*
 * Runs `block get` against scripted replies and checks the printed header, the block's text with
 * what it holds below, the JSON form and the error line. The command fetches the block first and
 * then, where a block says it has children, the list of those children, level by level.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "content/block_samples.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using testing::FakeNotion;
using testing::RunCli;

TEST(BlockGet, HeaderFieldsThenTheBlockLine) {
  FakeNotion fake;
  json::object todo = content::samples::WithId("af0477ff000000000000000000000001", "to_do",
                                               "Agree on price points");
  todo["to_do"].as_object()["checked"] = true;
  // Both runs below ask for this block, the text one and the JSON one.
  fake.OnJson("GET", "/v1/blocks/af0477ff000000000000000000000001", todo).Repeatedly();
  // The spaces around the id must be trimmed: the scripted path has none.
  auto r = RunCli(fake, {"block", "get", " af0477ff000000000000000000000001 "});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "🧱 Block: to_do\n"
            "ID:             af0477ff000000000000000000000001\n"
            "Type:           to_do\n"
            "Has Children:   false\n"
            "\n"
            "☑ Agree on price points\n");

  auto j = RunCli(fake, {"block", "get", "af0477ff000000000000000000000001", "--format", "json"});
  // Compared as parsed values, so layout and key order do not matter.
  EXPECT_EQ(json::parse(j.out), json::value(todo));
}

// What a block holds is shown below it: a toggle's contents, a table's rows as its grid.
TEST(BlockGet, ShowsWhatTheBlockHolds) {
  FakeNotion fake;
  fake.OnJson(
      "GET", "/v1/blocks/0000000000000000000000000000a001",
      content::samples::WithId("0000000000000000000000000000a001", "toggle", "Details", true));
  fake.On("GET", "/v1/blocks/0000000000000000000000000000a001/children", 200,
          content::samples::ListReply({content::samples::WithId("k1", "to_do", "Inside", true)}));
  // k1 claims children of its own, so a second list is read; each level is indented two spaces
  // further.
  fake.On("GET", "/v1/blocks/k1/children", 200,
          content::samples::ListReply({content::samples::WithId("k2", "paragraph", "Deeper")}));
  auto r = RunCli(fake, {"block", "get", "0000000000000000000000000000a001"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.ends_with("Has Children:   true\n\n▸ Details\n  ☐ Inside\n    Deeper\n"))
      << r.out;
}

TEST(BlockGet, FailureIsWrapped) {
  FakeNotion fake;
  fake.On("GET", "/v1/blocks/0000000000000000000000000000dead", 404,
          json::serialize(testing::FixtureJson("errors.json").at("object_not_found")));
  auto r = RunCli(fake, {"block", "get", "0000000000000000000000000000dead"});
  EXPECT_EQ(r.status, 1);
  // Position 0 makes this a prefix check; the service's message after the code is left open.
  EXPECT_EQ(r.err.rfind("Error: get block: object_not_found: ", 0), 0u) << r.err;
  EXPECT_EQ(r.out, "");
}

}  // namespace
}  // namespace quillet::commands
