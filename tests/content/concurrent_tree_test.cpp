// The tree below a list of blocks, read several requests at a time: the same tree as one
// request after another gives, whatever order the replies arrive in, and never more than
// three requests in flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <boost/json.hpp>
#include <sstream>
#include <thread>

#include "client/multi_fetch.h"
#include "content/block_samples.h"
#include "content/block_tree.h"
#include "support/fake_notion.h"
#include "support/stream_context.h"

namespace quillet::content {
namespace {

namespace json = boost::json;
using samples::ListReply;
using samples::WithId;
using testing::FakeNotion;
using testing::Reply;

// The walk one request at a time, depth first: what the concurrent one must match.
void SequentialTree(client::Client& c, json::array& blocks, int depth) {
  if (depth <= 0) return;
  for (json::value& element : blocks) {
    json::object& block = element.as_object();
    if (!block.at("has_children").as_bool()) continue;
    auto children = fetchBlockChildren(c, block.at("id").as_string(), "", true);
    if (!children) continue;
    SequentialTree(c, *children, depth - 1);
    block["_children"] = ListOrNull(std::move(*children));
  }
}

// A tree three levels deep under "root": toggles "n<i>" with children, one block of 230
// children (three pages), one whose list fails at once, one that fails on its second page,
// one that fails with a server error every time, and one with an empty list. Replies take
// 0-9 ms at random, so they come back out of order.
void ScriptTree(FakeNotion& fake, std::atomic<int>* in_flight = nullptr, std::atomic<int>* peak = nullptr) {
  auto serve = [&fake, in_flight, peak](const std::string& target, std::string body, int status = 200) {
    fake.OnCall("GET", target, [=](const testing::RecordedRequest&) {
      if (in_flight != nullptr) {
        const int now = ++*in_flight;
        int seen = peak->load();
        while (now > seen && !peak->compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        --*in_flight;
      }
      return Reply{status, body, {}, static_cast<int>(std::hash<std::string>{}(target) % 10)};
    }).Repeatedly();  // the tree is read more than once
  };
  auto level = [](const std::string& prefix, int n, bool children) {
    json::array blocks;
    for (int i = 0; i < n; ++i)
      blocks.push_back(WithId(prefix + std::to_string(i), children ? "toggle" : "paragraph",
                              (prefix + std::to_string(i)).c_str(), children));
    return blocks;
  };
  serve("/v1/blocks/root/children?page_size=100", ListReply(level("n", 8, true)));
  for (int i = 0; i < 8; ++i) {
    const std::string id = "n" + std::to_string(i);
    const std::string path = "/v1/blocks/" + id + "/children?page_size=100";
    if (i == 2) {
      serve(path, testing::Fixture("errors.json"), 404);
    } else if (i == 3) {
      serve(path, ListReply(level(id + "-", 100, false), true, "p2"));
      serve(path + "&start_cursor=p2", R"({"object":"error","status":403,"code":"restricted_resource","message":"No."})", 403);
    } else if (i == 4) {
      serve(path, R"({"object":"error","status":503,"code":"service_unavailable","message":"Down"})", 503);
    } else if (i == 5) {
      serve(path, ListReply({}));
    } else if (i == 6) {
      json::array all = level(id + "-", 230, false);
      all[150] = WithId(id + "-deep", "toggle", "deep", true);
      auto slice = [&](int from, int to) { return json::array(all.begin() + from, all.begin() + to); };
      serve(path, ListReply(slice(0, 100), true, "c2"));
      serve(path + "&start_cursor=c2", ListReply(slice(100, 200), true, "c3"));
      serve(path + "&start_cursor=c3", ListReply(slice(200, 230)));
      serve("/v1/blocks/" + id + "-deep/children?page_size=100", ListReply(level("deepest-", 3, false)));
    } else {
      json::array kids = level(id + "-", 4, true);
      serve(path, ListReply(kids));
      for (int k = 0; k < 4; ++k) {
        const std::string kid = id + "-" + std::to_string(k);
        serve("/v1/blocks/" + kid + "/children?page_size=100", ListReply(level(kid + "-", 2, false)));
      }
    }
  }
}

struct TreeRun : testing::ServiceContext {
  explicit TreeRun(const FakeNotion& fake) : ServiceContext(fake.BaseUrl()) {}
};

TEST(ConcurrentTree, SameTreeAsOneRequestAtATime) {
  FakeNotion fake;
  ScriptTree(fake);
  for (int depth : {1, 2, 3}) {
    TreeRun run(fake);
    client::Client c(run.ctx, "t");
    auto top = fetchBlockChildren(c, "root", "", true);
    ASSERT_TRUE(top);
    json::array sequential = *top, concurrent = *top;
    SequentialTree(c, sequential, depth);
    fetchNestedBlocks(c, concurrent, depth);
    // Compared as text: member order counts too.
    EXPECT_EQ(json::serialize(concurrent), json::serialize(sequential)) << depth;
  }
  TreeRun run(fake);
  client::Client c(run.ctx, "t");
  json::array tree = *fetchBlockChildren(c, "root", "", true);
  fetchNestedBlocks(c, tree, 3);
  EXPECT_EQ(tree[6].at("_children").as_array().size(), 230u);
  EXPECT_EQ(tree[6].at("_children").at(150).at("_children").as_array().size(), 3u);
  for (int failed : {2, 3, 4}) EXPECT_FALSE(tree[failed].as_object().contains("_children")) << failed;
  EXPECT_TRUE(tree[5].at("_children").is_null());
}

TEST(ConcurrentTree, AtMostThreeRequestsInFlight) {
  FakeNotion fake;
  std::atomic<int> in_flight{0}, peak{0};
  ScriptTree(fake, &in_flight, &peak);
  TreeRun run(fake);
  client::Client c(run.ctx, "t");
  json::array tree = *fetchBlockChildren(c, "root", "", true);
  fetchNestedBlocks(c, tree, 3);
  EXPECT_EQ(peak.load(), 3);
  EXPECT_LE(fake.Connections(), 3);  // the first listing's connection is one of them
}

TEST(ConcurrentTree, DebugLinesStayWhole) {
  FakeNotion fake;
  ScriptTree(fake);
  TreeRun run(fake);
  client::Client c(run.ctx, "t");
  c.SetDebug(true);
  json::array tree = *fetchBlockChildren(c, "root", "", true);
  fetchNestedBlocks(c, tree, 2);
  std::istringstream lines(run.out.str());
  int sent = 0, received = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("→ GET " + fake.BaseUrl() + "/v1/blocks/", 0) == 0 &&
        line.find("/children?page_size=100") != std::string::npos) {
      ++sent;
    } else if (line.rfind("← ", 0) == 0 && line.ends_with(" bytes)")) {
      ++received;
    } else {
      EXPECT_EQ(line.rfind("… ", 0), 0u) << line;  // the 503's retries
    }
  }
  EXPECT_EQ(sent, static_cast<int>(fake.Requests().size()));
  EXPECT_EQ(received, sent);
}

}  // namespace
}  // namespace quillet::content
