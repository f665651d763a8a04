/*
 * Checks what `block insert` sends and prints: the required --after, a single typed block, a file
 * split into batches, an empty file and a refused write. Created stands in for the service and
 * answers with ids of its own, which the command needs in order to place the next batch.
 */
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
using testing::RecordedRequest;
using testing::Reply;
using testing::RunCli;
using testing::TempDir;

// Answers a children write as the service does: the created blocks, with fresh ids.
Reply Created(const RecordedRequest& request) {
  // Static, so the ids go on counting from call to call and from test to test; no two created
  // blocks share one, and the batches can be told apart.
  static int next = 0;
  json::array results;
  const json::value body = request.Json();
  for (const json::value& child : body.at("children").as_array()) {
    json::object block = child.as_object();
    block["id"] = "new-" + std::to_string(++next);
    results.push_back(block);
  }
  json::object reply{{"object", "list"}, {"has_more", false}, {"next_cursor", nullptr}};
  reply["results"] = std::move(results);
  return Reply{200, json::serialize(reply), {}, 0};
}

TEST(BlockInsert, AfterIsRequiredBeforeAnyRequest) {
  FakeNotion fake;
  auto r = RunCli(fake, {"block", "insert", "ba5e0000000000000000000000000001", "text"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Error: --after <block-id> is required (use 'block append' to add to end)\n");
  EXPECT_TRUE(fake.Requests().empty());

  // Without a token the run fails too, but on something else: the complaint about --after must not
  // appear, which fixes the order of the two checks.
  auto no_token = RunCli(fake, {"block", "insert", "ba5e0000000000000000000000000001", "text"},
                         content::samples::WithEnv({{"NOTION_TOKEN", "<unset>"}}));
  EXPECT_EQ(no_token.status, 1);
  EXPECT_EQ(no_token.err.find("--after"), std::string::npos) << no_token.err;
}

// The id is taken from the end of the link and sent with dashes, in groups of 8-4-4-4-12 digits;
// -t h2 becomes heading_2.
TEST(BlockInsert, OneBlockAfterTheGivenBlock) {
  FakeNotion fake;
  fake.OnCall("PATCH", "/v1/blocks/ba5e0000000000000000000000000001/children", Created);
  auto r =
      RunCli(fake, {"block", "insert", "ba5e0000000000000000000000000001", "Section", "--after",
                    "https://www.notion.so/Page-0123456789abcdef0123456789abcdef", "-t", "h2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ 1 block(s) inserted\n");
  ASSERT_EQ(fake.Requests().size(), 1u);
  EXPECT_EQ(fake.Requests()[0].Json(),
            json::parse(R"({"after":"01234567-89ab-cdef-0123-456789abcdef",
      "children":[{"object":"block","type":"heading_2","heading_2":{"rich_text":[{"text":{"content":"Section"}}]}}]})"));
}

// 250 items go out as 100, 100 and 50. To keep the items in order, the second and third batch must
// name the last block created before them as their after; reusing the id from the command line
// would put later batches ahead of earlier ones.
TEST(BlockInsert, LaterBatchesFollowTheLastCreatedBlock) {
  TempDir dir;
  std::string many;
  for (int i = 0; i < 250; ++i) many += "- item " + std::to_string(i) + "\n";
  FakeNotion fake;
  for (int batch = 0; batch < 3; ++batch)
    fake.OnCall("PATCH", "/v1/blocks/ba5e0000000000000000000000000001/children", Created);
  auto r = RunCli(fake, {"block", "insert", "ba5e0000000000000000000000000001", "--after",
                         "5640486daa6880d667b76c958820361a", "--file", dir.Write("m.md", many),
                         "--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 3u);
  std::vector<std::size_t> sizes;
  std::vector<std::string> afters;
  for (const auto& q : requests) {
    sizes.push_back(q.Json().at("children").as_array().size());
    afters.emplace_back(q.Json().at("after").as_string());
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{100, 100, 50}));
  // afters[1] is the id of the 100th block created here, and substr(4) cuts off "new-". If the
  // counter stood at 1 before this test, the first batch gets new-2 to new-101, so first = 101 -
  // 99 = 2 and the third batch must follow new-201, which is first + 199.
  const int first = std::stoi(afters[1].substr(4)) - 99;  // ids are counted across tests
  EXPECT_EQ(afters, (std::vector<std::string>{"5640486daa6880d667b76c958820361a",
                                              "new-" + std::to_string(first + 99),
                                              "new-" + std::to_string(first + 199)}));
  // The printed reply lists the blocks of every batch.
  EXPECT_EQ(json::parse(r.out).at("results").as_array().size(), 250u);
}

// An empty file is not refused: one request goes out with no children, and the count printed is 0.
TEST(BlockInsert, AnEmptyFileSendsAnEmptyList) {
  TempDir dir;
  FakeNotion fake;
  fake.OnCall("PATCH", "/v1/blocks/ba5e0000000000000000000000000001/children", Created);
  auto r = RunCli(fake, {"block", "insert", "ba5e0000000000000000000000000001", "--after",
                         "5640486daa6880d667b76c958820361a", "--file", dir.Write("e.md", "")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ 0 block(s) inserted\n");
  ASSERT_EQ(fake.Requests().size(), 1u);
  EXPECT_EQ(fake.Requests()[0].Json(),
            json::parse(R"({"children":[],"after":"5640486daa6880d667b76c958820361a"})"));

  FakeNotion refusing;
  refusing.On("PATCH", "/v1/blocks/ba5e0000000000000000000000000001/children", 404,
              json::serialize(testing::FixtureJson("errors.json").at("object_not_found")));
  auto bad = RunCli(refusing, {"block", "insert", "ba5e0000000000000000000000000001", "x",
                               "--after", "5640486daa6880d667b76c958820361a"});
  // Errors from the service carry the name of the failed step, "insert block", before the code.
  EXPECT_EQ(bad.err.rfind("Error: insert block: object_not_found: ", 0), 0u) << bad.err;
}

}  // namespace
}  // namespace quillet::commands
