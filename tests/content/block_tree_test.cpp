/*
 * Checks how a block's children are listed page by page and how whole trees are filled in below
 * them. FetchBlockChildren returns one list, following cursors when asked; FetchNestedBlocks then
 * takes that list and adds "_children" to its blocks in place, down to a given depth. Replies are
 * scripted on FakeNotion before the client runs, and its recorded requests show what was asked
 * for. The later tests compare the concurrent walk with a plain sequential one, then look at its
 * request limit, its debug trace and its failures.
 */
#include "content/block_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <thread>

#include "content/block_samples.h"
#include "faults/raw_server.h"
#include "support/fake_clock.h"
#include "support/fake_notion.h"
#include "support/stream_context.h"

namespace quillet::content {
namespace {

namespace json = boost::json;
using samples::ListReply;
using samples::WithId;
using testing::FakeNotion;
using testing::Reply;

// Joins a client context to the fake service, a fake clock and string streams. Tests create their
// own client from ctx_ after scripting replies.
class BlockTreeTest : public ::testing::Test {
 protected:
  BlockTreeTest() {
    ctx_.out = &out_;
    ctx_.err = &err_;
    ctx_.in = &in_;
    ctx_.api_base_url = fake_.BaseUrl();
    ctx_.request_timeout = std::chrono::milliseconds(5000);
    ctx_.clock = &clock_;
  }
  // Lists requests as "METHOD target" in recorded order. Sort the result before comparing when
  // requests may overlap.
  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& r : fake_.Requests()) targets.push_back(r.method + " " + r.target);
    return targets;
  }

  // ctx_ holds pointers to the clock and the streams, so it is declared after them and destroyed
  // before them.
  FakeNotion fake_;
  testing::FakeClock clock_;
  std::ostringstream out_, err_;
  std::istringstream in_;
  Context ctx_;
};

TEST_F(BlockTreeTest, OnePageFromACursorWithoutAll) {
  // A target scripted without a query also answers requests that carry one. The reply announces
  // another page, which must not be fetched because all is false.
  fake_.On("GET", "/v1/blocks/p/children", 200,
           ListReply(samples::Paragraphs(1, 2), true, "next-one"));
  client::Client c(ctx_, "t");
  auto blocks = FetchBlockChildren(c, "p", "cur sor", false);
  ASSERT_TRUE(blocks) << blocks.error().message();
  EXPECT_EQ(blocks->size(), 2u);
  EXPECT_EQ(Targets(), std::vector<std::string>{
                           "GET /v1/blocks/p/children?page_size=100&start_cursor=cur%20sor"});
}

TEST_F(BlockTreeTest, AllFollowsTheCursorAndAFailureDropsEverything) {
  // These targets include the query, so each page answers only its own cursor. The pages hold 2, 1
  // and 1 blocks, which makes "b4" the block at index 3.
  fake_.On("GET", "/v1/blocks/p/children?page_size=100", 200,
           ListReply(samples::Paragraphs(1, 2), true, "c2"));
  fake_.On("GET", "/v1/blocks/p/children?page_size=100&start_cursor=c2", 200,
           ListReply(samples::Paragraphs(3, 1), true, "c3"));
  fake_.On("GET", "/v1/blocks/p/children?page_size=100&start_cursor=c3", 200,
           ListReply(samples::Paragraphs(4, 1)));
  client::Client c(ctx_, "t");
  auto blocks = FetchBlockChildren(c, "p", "", true);
  ASSERT_TRUE(blocks) << blocks.error().message();
  ASSERT_EQ(blocks->size(), 4u);
  EXPECT_EQ((*blocks)[3].at("id"), "b4");
  EXPECT_EQ(fake_.Requests().size(), 3u);

  fake_.Clear();
  // The first page succeeds with two blocks and the second keeps failing. The caller gets an
  // error, not the two blocks already read.
  fake_.On("GET", "/v1/blocks/p/children?page_size=100", 200,
           ListReply(samples::Paragraphs(1, 2), true, "c2"));
  fake_.OnFixture("GET", "/v1/blocks/p/children?page_size=100&start_cursor=c2", "errors.json", 500)
      .Repeatedly();  // a read is sent again after a server error
  EXPECT_FALSE(FetchBlockChildren(c, "p", "", true));
}

TEST_F(BlockTreeTest, OddRepliesCountAsEmptyOrLastPages) {
  // No results array: an empty page. has_more without a cursor: an error, not the end.
  fake_.On("GET", "/v1/blocks/a/children", 200, R"({"object":"list","has_more":false})");
  fake_.On("GET", "/v1/blocks/b/children", 200,
           R"({"results":[{"id":"x"}],"has_more":true,"next_cursor":null})");
  client::Client c(ctx_, "t");
  auto a = FetchBlockChildren(c, "a", "", true);
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->empty());
  // ListOrNull turns an empty list into JSON null, the form in which a block without children is
  // stored below.
  EXPECT_TRUE(ListOrNull(std::move(*a)).is_null());
  auto b = FetchBlockChildren(c, "b", "", true);
  ASSERT_FALSE(b);
  // A missing next cursor gives the same error as a repeated one. The request count below shows
  // that the first page is not asked for again.
  EXPECT_EQ(b.error().message(), "the service repeated a cursor");
  EXPECT_EQ(fake_.Requests().size(), 2u);
}

TEST_F(BlockTreeTest, NestedFetchReadsEachBranchOnce) {
  // This block claims to have children but has no id to ask with. The walk must pass over it
  // without failing.
  json::object no_id = WithId("", "toggle", "no id", true);
  no_id.erase("id");
  fake_.On("GET", "/v1/blocks/root/children", 200,
           ListReply({WithId("a", "toggle", "A", true), no_id, WithId("empty", "toggle", "E", true),
                      WithId("c", "toggle", "C", true), WithId("d", "toggle", "D", true),
                      WithId("flat", "paragraph", "F")}));
  fake_.On("GET", "/v1/blocks/a/children", 200, ListReply({WithId("a1", "toggle", "A1", true)}));
  fake_.On("GET", "/v1/blocks/a1/children", 200,
           ListReply({WithId("a11", "toggle", "deep", true)}));
  fake_.On("GET", "/v1/blocks/empty/children", 200, ListReply({}));
  fake_.On("GET", "/v1/blocks/c/children", 200, ListReply({WithId("c1", "paragraph", "C1")}));
  fake_.On("GET", "/v1/blocks/d/children", 200, ListReply({WithId("d1", "paragraph", "D1")}));
  client::Client c(ctx_, "t");

  auto blocks = FetchBlockChildren(c, "root", "", false);
  ASSERT_TRUE(blocks);
  // Depth 2 reads the children of "a" (level 1) and of "a1" (level 2). "a11" also claims children,
  // but the depth is used up, so it is neither asked for nor given "_children".
  auto nested = FetchNestedBlocks(c, *blocks, 2);
  ASSERT_TRUE(nested) << nested.error().message();
  auto targets = Targets();
  // Branches are read at the same time, so the order in which requests arrive can vary. The sorted
  // list still shows that no branch was read twice.
  std::sort(targets.begin(), targets.end());
  EXPECT_EQ(targets, (std::vector<std::string>{
                         "GET /v1/blocks/a/children?page_size=100",
                         "GET /v1/blocks/a1/children?page_size=100",
                         "GET /v1/blocks/c/children?page_size=100",
                         "GET /v1/blocks/d/children?page_size=100",
                         "GET /v1/blocks/empty/children?page_size=100",
                         "GET /v1/blocks/root/children?page_size=100",
                     }));
  const json::array& top = *blocks;
  EXPECT_EQ(top[0].at("_children").at(0).at("_children").at(0).at("id"), "a11");
  EXPECT_FALSE(
      top[0].at("_children").at(0).at("_children").at(0).as_object().contains("_children"));
  EXPECT_FALSE(top[1].as_object().contains("_children"));
  // A block that claims children but has an empty list gets null. Blocks that were not looked
  // into, such as "flat", get no member at all.
  EXPECT_TRUE(top[2].at("_children").is_null());
  EXPECT_EQ(top[3].at("_children").at(0).at("id"), "c1");
  EXPECT_EQ(top[4].at("_children").at(0).at("id"), "d1");
  EXPECT_FALSE(top[5].as_object().contains("_children"));

  // Also empties the request record. With depth 0 the walk must send nothing, although several
  // blocks have children.
  fake_.Clear();
  json::array again = *blocks;
  FetchNestedBlocks(c, again, 0);
  EXPECT_TRUE(fake_.Requests().empty());
}

// Below: the tree read several requests at a time gives the same tree as one request after
// another, whatever order the replies arrive in, with never more than three in flight.

// The walk one request at a time, depth first: what the concurrent one must match.
void SequentialTree(client::Client& c, json::array& blocks, int depth) {
  if (depth <= 0) return;
  for (json::value& element : blocks) {
    json::object& block = element.as_object();
    if (!block.at("has_children").as_bool()) continue;
    auto children = FetchBlockChildren(c, block.at("id").as_string(), "", true);
    // A failed read leaves the block without "_children" and goes on, unlike FetchNestedBlocks,
    // which fails the whole walk. The comparison therefore uses a tree without failures.
    if (!children) continue;
    // The level below is completed before the list is moved into its parent; *children must not be
    // used after that move.
    SequentialTree(c, *children, depth - 1);
    block["_children"] = ListOrNull(std::move(*children));
  }
}

// A tree three levels deep under "root": toggles "n<i>" with children, one block of 230
// children (three pages) and one with an empty list; with `failures`, one whose list fails at
// once, one that fails on its second page and one that fails with a server error every time.
// Replies take 0-9 ms at random, so they come back out of order.
void ScriptTree(FakeNotion& fake, std::atomic<int>* in_flight = nullptr,
                std::atomic<int>* peak = nullptr, bool failures = false) {
  // Scripts one reply for a target. The handler copies what it captures because it runs after
  // serve has returned; the two counters are shared through pointers.
  auto serve = [&fake, in_flight, peak](const std::string& target, std::string body,
                                        int status = 200) {
    fake.OnCall("GET", target,
                [=](const testing::RecordedRequest&) {
                  if (in_flight != nullptr) {
                    const int now = ++*in_flight;
                    int seen = peak->load();
                    // Raises peak to now unless it is already as high. With now = 3 and peak = 1,
                    // another thread may store 2 first: the exchange fails, seen becomes 2 and the
                    // loop tries again. If the other thread stored 3, the loop ends.
                    while (now > seen && !peak->compare_exchange_weak(seen, now)) {
                    }
                    // Holds the request open long enough for others to overlap with it. Without
                    // this, quick replies could finish one by one and the peak would stay below
                    // the limit.
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                    --*in_flight;
                  }
                  // The last value is the delay, the target's hash modulo 10. It stays the same
                  // for a target within one run but differs between targets, so replies overtake
                  // one another.
                  return Reply{
                      status, body, {}, static_cast<int>(std::hash<std::string>{}(target) % 10)};
                })
        .Repeatedly();  // the tree is read more than once
  };
  // Makes n blocks named prefix0, prefix1 and so on: toggles that claim children, or paragraphs
  // that do not.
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
    // Without failures, n2, n3 and n4 take the ordinary last branch of this chain.
    if (failures && i == 2) {
      serve(path, testing::Fixture("errors.json"), 404);
    } else if (failures && i == 3) {
      // The first page with 100 blocks is good and only the second is refused, so the walk already
      // holds part of the list when it fails.
      serve(path, ListReply(level(id + "-", 100, false), true, "p2"));
      serve(path + "&start_cursor=p2",
            R"({"object":"error","status":403,"code":"restricted_resource","message":"No."})", 403);
    } else if (failures && i == 4) {
      serve(path,
            R"({"object":"error","status":503,"code":"service_unavailable","message":"Down"})",
            503);
    } else if (i == 5) {
      serve(path, ListReply({}));
    } else if (i == 6) {
      json::array all = level(id + "-", 230, false);
      // Index 150 falls on the second page. Its children are found only if nested blocks are
      // looked for beyond the first page, and they must be attached at the same index.
      all[150] = WithId(id + "-deep", "toggle", "deep", true);
      // Half-open ranges: 100, 100 and 30 blocks make up the 230.
      auto slice = [&](int from, int to) {
        return json::array(all.begin() + from, all.begin() + to);
      };
      serve(path, ListReply(slice(0, 100), true, "c2"));
      serve(path + "&start_cursor=c2", ListReply(slice(100, 200), true, "c3"));
      serve(path + "&start_cursor=c3", ListReply(slice(200, 230)));
      serve("/v1/blocks/" + id + "-deep/children?page_size=100",
            ListReply(level("deepest-", 3, false)));
    } else {
      // An ordinary toggle has four toggles with two paragraphs each, so the leaves are at the
      // third level.
      json::array kids = level(id + "-", 4, true);
      serve(path, ListReply(kids));
      for (int k = 0; k < 4; ++k) {
        const std::string kid = id + "-" + std::to_string(k);
        serve("/v1/blocks/" + kid + "/children?page_size=100",
              ListReply(level(kid + "-", 2, false)));
      }
    }
  }
}

// A new context for each walk, bound to the fake's address.
struct TreeRun : testing::ServiceContext {
  explicit TreeRun(const FakeNotion& fake) : ServiceContext(fake.BaseUrl()) {}
};

TEST(ConcurrentTree, SameTreeAsOneRequestAtATime) {
  FakeNotion fake;
  ScriptTree(fake);
  // Depth 1 stops at the toggles' own children and depth 2 reaches the leaves. Depth 3 allows one
  // level more than the tree has and must add nothing.
  for (int depth : {1, 2, 3}) {
    TreeRun run(fake);
    client::Client c(run.ctx, "t");
    auto top = FetchBlockChildren(c, "root", "", true);
    ASSERT_TRUE(top);
    // Both walks change their array in place, so each gets its own copy of the same top level.
    json::array sequential = *top, concurrent = *top;
    SequentialTree(c, sequential, depth);
    ASSERT_TRUE(FetchNestedBlocks(c, concurrent, depth));
    // Compared as text: member order counts too.
    EXPECT_EQ(json::serialize(concurrent), json::serialize(sequential)) << depth;
  }
  TreeRun run(fake);
  client::Client c(run.ctx, "t");
  json::array tree = *FetchBlockChildren(c, "root", "", true);
  ASSERT_TRUE(FetchNestedBlocks(c, tree, 3));
  // All three pages were joined, and the nested toggle kept its place among them.
  EXPECT_EQ(tree[6].at("_children").as_array().size(), 230u);
  EXPECT_EQ(tree[6].at("_children").at(150).at("_children").as_array().size(), 3u);
  EXPECT_TRUE(tree[5].at("_children").is_null());
}

TEST(ConcurrentTree, AFailedBranchFailsTheWalk) {
  // Whichever branch fails first, the walk fails, names a block that failed, and asks for
  // nothing after it has heard of the failure.
  FakeNotion fake;
  fake.SkipVerify();  // what is never asked for depends on which failure comes first
  ScriptTree(fake, nullptr, nullptr, /*failures=*/true);
  TreeRun run(fake);
  client::Client c(run.ctx, "t");
  json::array tree = *FetchBlockChildren(c, "root", "", true);
  auto nested = FetchNestedBlocks(c, tree, 3);
  ASSERT_FALSE(nested);
  const std::string& message = nested.error().message();
  // n2 fails on its first reply, n3 needs two replies, and n4 is asked again after its server
  // errors. Timing decides which of them is named.
  EXPECT_TRUE(message.starts_with("children of block n2: ") ||
              message.starts_with("children of block n3: ") ||
              message.starts_with("children of block n4: "))
      << message;
}

TEST(ConcurrentTree, AtMostThreeRequestsInFlight) {
  FakeNotion fake;
  std::atomic<int> in_flight{0}, peak{0};
  ScriptTree(fake, &in_flight, &peak);
  TreeRun run(fake);
  client::Client c(run.ctx, "t");
  json::array tree = *FetchBlockChildren(c, "root", "", true);
  FetchNestedBlocks(c, tree, 3);
  // An exact match: a lower peak would mean that the walk does not use its full allowance, a
  // higher one that it breaks the limit.
  EXPECT_EQ(peak.load(), 3);
  EXPECT_LE(fake.Connections(), 3);  // the first listing's connection is one of them
}

TEST(ConcurrentTree, DebugLinesStayWhole) {
  FakeNotion fake;
  ScriptTree(fake);
  TreeRun run(fake);
  client::Client c(run.ctx, "t");
  // Switched on before the first listing, so that request is traced and counted too.
  c.SetDebug(true);
  json::array tree = *FetchBlockChildren(c, "root", "", true);
  FetchNestedBlocks(c, tree, 2);
  // The trace goes to standard error; the first listing's exchange shows its headers too.
  std::istringstream lines(run.err.str());
  int sent = 0, received = 0;
  for (std::string line; std::getline(lines, line);) {
    // rfind with position 0 matches only at the start of the line. A request line counts as sent
    // only if both its start and its query are intact; another line starting with the same arrow
    // is reported as cut or merged.
    if (line.rfind("→ GET " + fake.BaseUrl() + "/v1/blocks/", 0) == 0 &&
        line.find("/children?page_size=100") != std::string::npos) {
      ++sent;
    } else if (line.rfind("← ", 0) == 0) {
      ++received;
    } else if (line.rfind("→ ", 0) == 0) {
      ADD_FAILURE() << "a request line cut or merged: " << line;
    }
  }
  // The trace must show one request line and one reply line for each request the fake recorded. A
  // line swallowed by another would make the counts differ.
  EXPECT_EQ(sent, static_cast<int>(fake.Requests().size()));
  EXPECT_EQ(received, sent);
}

// One toggle "x" whose children cannot be read whole: each way fails the walk, naming "x".
TEST(ConcurrentTree, EveryKindOfBrokenBranchFailsTheWalk) {
  const std::string path = "/v1/blocks/x/children";
  const std::string error500 =
      R"({"object":"error","status":500,"code":"internal_server_error","message":"Boom"})";
  // One way to break the branch. message is compared as a prefix, so the empty one accepts any
  // wording after the block's name. requests is the exact number sent, repeats included: the 500
  // case takes three, while the 404 is not tried again.
  struct Case {
    const char* what;
    std::function<void(FakeNotion&)> script;
    std::string message;  // after "children of block x: "
    size_t requests;
  } cases[] = {
      {"404", [&](FakeNotion& f) { f.OnFixture("GET", path, "errors.json", 404); }, "", 1},
      {"500 three times", [&](FakeNotion& f) { f.On("GET", path, 500, error500).Repeatedly(); },
       "internal_server_error: Boom", 3},
      {"302",
       [&](FakeNotion& f) {
         f.On("GET", path, Reply{302, "", {{"Location", "https://elsewhere.example/list"}}, 0});
       },
       "the service answered 302 Found redirecting to https://elsewhere.example/list; redirects are not followed",
       1},
      {"a cursor cycle",
       [&](FakeNotion& f) {
         // The cursors run A, B, A. The third reply differs from the cursor just used, so
         // comparing neighbours would miss the cycle; all earlier cursors have to be remembered.
         // The walk stops after three requests.
         f.On("GET", path + "?page_size=100", 200,
              ListReply({WithId("x1", "paragraph", "1")}, true, "A"));
         f.On("GET", path + "?page_size=100&start_cursor=A", 200,
              ListReply({WithId("x2", "paragraph", "2")}, true, "B"));
         f.On("GET", path + "?page_size=100&start_cursor=B", 200,
              ListReply({WithId("x3", "paragraph", "3")}, true, "A"));
       },
       "the service repeated a cursor", 3},
      {"more without a cursor",
       [&](FakeNotion& f) {
         // ListReply writes an empty cursor as null while has_more stays true.
         f.On("GET", path, 200, ListReply({WithId("x1", "paragraph", "1")}, true, ""));
       },
       "the service repeated a cursor", 1},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // A new fake for each case, so the request count starts at zero.
    FakeNotion fake;
    k.script(fake);
    testing::ServiceContext run(fake.BaseUrl());
    client::Client c(run.ctx, "t");
    // The top level is built by hand instead of fetched, so only requests for the children of "x"
    // are counted.
    json::array tree{WithId("x", "toggle", "X", true)};
    auto nested = FetchNestedBlocks(c, tree, 2);
    ASSERT_FALSE(nested);
    EXPECT_TRUE(nested.error().message().starts_with("children of block x: " + k.message))
        << nested.error().message();
    EXPECT_EQ(fake.Requests().size(), k.requests);
    // Pages read before the failure are dropped, not attached as a partial list.
    EXPECT_FALSE(tree[0].as_object().contains("_children"));
  }
  // Replies cut short: a reset inside the body, a chunked body that never ends.
  for (const std::string bytes :
       {std::string("HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n{\"object\":\"list\",\"res"),
        std::string(
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n{\"object\":\"li")}) {
    // Serves the raw bytes as they stand. The first reply promises 500 bytes and carries 21; the
    // second announces a chunk of hexadecimal 10, which is 16 bytes, and carries 13.
    testing::RawServer server(bytes);
    testing::ServiceContext run(server.BaseUrl());
    client::Client c(run.ctx, "t");
    json::array tree{WithId("x", "toggle", "X", true)};
    auto nested = FetchNestedBlocks(c, tree, 2);
    ASSERT_FALSE(nested) << bytes;
    // A body cut short is reported as a failed request, with the branch named first, and not as an
    // empty or shorter list.
    EXPECT_TRUE(nested.error().message().starts_with("children of block x: request failed: GET "))
        << nested.error().message();
  }
}

}  // namespace
}  // namespace quillet::content
