#include "content/block_tree.h"

#include <gtest/gtest.h>

#include <sstream>

#include "content/block_samples.h"
#include "support/fake_notion.h"

namespace quillet::content {
namespace {

namespace json = boost::json;
using samples::ListReply;
using samples::WithId;
using testing::FakeNotion;

class BlockTreeTest : public ::testing::Test {
 protected:
  BlockTreeTest() {
    ctx_.out = &out_;
    ctx_.err = &err_;
    ctx_.in = &in_;
    ctx_.api_base_url = fake_.BaseUrl();
    ctx_.request_timeout = std::chrono::milliseconds(5000);
  }
  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& r : fake_.Requests()) targets.push_back(r.method + " " + r.target);
    return targets;
  }

  FakeNotion fake_;
  std::ostringstream out_, err_;
  std::istringstream in_;
  Context ctx_;
};

TEST_F(BlockTreeTest, OnePageFromACursorWithoutAll) {
  fake_.On("GET", "/v1/blocks/p/children", 200,
           ListReply(samples::Paragraphs(1, 2), true, "next-one"));
  client::Client c(ctx_, "t");
  auto blocks = fetchBlockChildren(c, "p", "cur sor", false);
  ASSERT_TRUE(blocks) << blocks.error().message();
  EXPECT_EQ(blocks->size(), 2u);
  EXPECT_EQ(Targets(),
            std::vector<std::string>{"GET /v1/blocks/p/children?page_size=100&start_cursor=cur%20sor"});
}

TEST_F(BlockTreeTest, AllFollowsTheCursorAndAFailureDropsEverything) {
  fake_.On("GET", "/v1/blocks/p/children?page_size=100", 200,
           ListReply(samples::Paragraphs(1, 2), true, "c2"));
  fake_.On("GET", "/v1/blocks/p/children?page_size=100&start_cursor=c2", 200,
           ListReply(samples::Paragraphs(3, 1), true, "c3"));
  fake_.On("GET", "/v1/blocks/p/children?page_size=100&start_cursor=c3", 200,
           ListReply(samples::Paragraphs(4, 1)));
  client::Client c(ctx_, "t");
  auto blocks = fetchBlockChildren(c, "p", "", true);
  ASSERT_TRUE(blocks) << blocks.error().message();
  ASSERT_EQ(blocks->size(), 4u);
  EXPECT_EQ((*blocks)[3].at("id"), "b4");
  EXPECT_EQ(fake_.Requests().size(), 3u);

  fake_.Clear();
  fake_.On("GET", "/v1/blocks/p/children?page_size=100", 200,
           ListReply(samples::Paragraphs(1, 2), true, "c2"));
  fake_.OnFixture("GET", "/v1/blocks/p/children?page_size=100&start_cursor=c2", "errors.json", 500);
  EXPECT_FALSE(fetchBlockChildren(c, "p", "", true));
}

TEST_F(BlockTreeTest, OddRepliesCountAsEmptyOrLastPages) {
  // No results array: an empty page. has_more without a cursor: an error, not the end.
  fake_.On("GET", "/v1/blocks/a/children", 200, R"({"object":"list","has_more":false})");
  fake_.On("GET", "/v1/blocks/b/children", 200,
           R"({"results":[{"id":"x"}],"has_more":true,"next_cursor":null})");
  client::Client c(ctx_, "t");
  auto a = fetchBlockChildren(c, "a", "", true);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->empty());
  EXPECT_TRUE(ListOrNull(std::move(*a)).is_null());
  auto b = fetchBlockChildren(c, "b", "", true);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error().message(), "the service repeated a cursor");
  EXPECT_EQ(fake_.Requests().size(), 2u);
}

TEST_F(BlockTreeTest, NestedFetchIsDepthFirstAndSwallowsFailures) {
  json::object no_id = WithId("", "toggle", "no id", true);
  no_id.erase("id");
  fake_.On("GET", "/v1/blocks/root/children", 200,
           ListReply({WithId("a", "toggle", "A", true), no_id, WithId("empty", "toggle", "E", true),
                      WithId("c", "toggle", "C", true), WithId("d", "toggle", "D", true),
                      WithId("flat", "paragraph", "F")}));
  fake_.On("GET", "/v1/blocks/a/children", 200, ListReply({WithId("a1", "toggle", "A1", true)}));
  fake_.On("GET", "/v1/blocks/a1/children", 200, ListReply({WithId("a11", "toggle", "deep", true)}));
  fake_.On("GET", "/v1/blocks/empty/children", 200, ListReply({}));
  fake_.OnFixture("GET", "/v1/blocks/c/children", "errors.json", 404);
  fake_.On("GET", "/v1/blocks/d/children", 200, ListReply({WithId("d1", "paragraph", "D1")}));
  client::Client c(ctx_, "t");

  auto blocks = fetchBlockChildren(c, "root", "", false);
  ASSERT_TRUE(blocks);
  fetchNestedBlocks(c, *blocks, 2);
  EXPECT_EQ(Targets(), (std::vector<std::string>{
                           "GET /v1/blocks/root/children?page_size=100",
                           "GET /v1/blocks/a/children?page_size=100",
                           "GET /v1/blocks/a1/children?page_size=100",
                           "GET /v1/blocks/empty/children?page_size=100",
                           "GET /v1/blocks/c/children?page_size=100",
                           "GET /v1/blocks/d/children?page_size=100",
                       }));
  const json::array& top = *blocks;
  EXPECT_EQ(top[0].at("_children").at(0).at("_children").at(0).at("id"), "a11");
  EXPECT_FALSE(top[0].at("_children").at(0).at("_children").at(0).as_object().contains("_children"));
  EXPECT_FALSE(top[1].as_object().contains("_children"));
  EXPECT_TRUE(top[2].at("_children").is_null());
  EXPECT_FALSE(top[3].as_object().contains("_children"));
  EXPECT_EQ(top[4].at("_children").at(0).at("id"), "d1");
  EXPECT_FALSE(top[5].as_object().contains("_children"));

  fake_.Clear();
  json::array again = *blocks;
  fetchNestedBlocks(c, again, 0);
  EXPECT_TRUE(fake_.Requests().empty());
}

}  // namespace
}  // namespace quillet::content
