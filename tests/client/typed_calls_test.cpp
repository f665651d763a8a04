/*
 * Calls the client's typed methods against a fake service and checks both ends: the method, target
 * and JSON body that were sent, and the object, raw text or error that came back. The tests share
 * one fixture holding the fake, the streams and the context that points at them. A test registers
 * the reply first, then makes the call and reads the recorded requests. Tests that loop over a
 * table clear the fake before each row, so that a recorded request belongs to the row being
 * checked.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <functional>
#include <sstream>
#include <string>

#include "client/client.h"
#include "support/fake_notion.h"

namespace quillet::client {
namespace {

using boost::json::object;
using boost::json::parse;
using testing::FakeNotion;

// GoogleTest builds a new fixture for each test, so replies and requests do not carry over between
// tests. ctx_ holds plain pointers to the streams and is declared after them, so it is destroyed
// before they are.
class TypedCalls : public ::testing::Test {
 protected:
  TypedCalls() {
    ctx_.out = &out_;
    ctx_.err = &err_;
    ctx_.in = &in_;
    ctx_.api_base_url = fake_.BaseUrl();
    ctx_.request_timeout = std::chrono::milliseconds(5000);
  }

  Client NewClient() { return Client(ctx_, "secret_test_token"); }

  // The one request the fake received: "METHOD target".
  std::string OnlyRequest() {
    auto requests = fake_.Requests();
    // A wrong count is returned as text because ASSERT macros cannot be used in a function that
    // returns a value. The caller's comparison then fails and prints the count, and requests[0] is
    // never read from an empty list.
    if (requests.size() != 1) return "requests: " + std::to_string(requests.size());
    return requests[0].method + " " + requests[0].target;
  }

  FakeNotion fake_;
  std::ostringstream out_, err_;
  std::istringstream in_;
  Context ctx_;
};

struct PathCase {
  const char* name;
  std::function<Result<object>(Client&)> call;
  const char* method;
  const char* target;
};

TEST_F(TypedCalls, PathsAndQueries) {
  const std::string id = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";
  const PathCase cases[] = {
      {"GetMe", [](Client& c) { return c.GetMe(); }, "GET", "/v1/users/me"},
      {"GetUser", [&](Client& c) { return c.GetUser(id); }, "GET",
       "/v1/users/953f8bdd-3f60-4000-8de5-65ba24a56ee9"},
      {"GetPage undashed", [](Client& c) { return c.GetPage("953f8bdd3f6040008de565ba24a56ee9"); },
       "GET", "/v1/pages/953f8bdd3f6040008de565ba24a56ee9"},
      {"GetBlock", [&](Client& c) { return c.GetBlock(id); }, "GET",
       "/v1/blocks/953f8bdd-3f60-4000-8de5-65ba24a56ee9"},
      {"GetDatabase", [&](Client& c) { return c.GetDatabase(id); }, "GET",
       "/v1/databases/953f8bdd-3f60-4000-8de5-65ba24a56ee9"},
      {"GetBlockChildren first page", [&](Client& c) { return c.GetBlockChildren(id, 100, ""); },
       "GET", "/v1/blocks/953f8bdd-3f60-4000-8de5-65ba24a56ee9/children?page_size=100"},
      {"GetBlockChildren with cursor",
       [&](Client& c) {
         return c.GetBlockChildren(id, 100, "17f9adfb-3f2d-4aa0-940b-d39c1e3459b7");
       },
       "GET",
       "/v1/blocks/953f8bdd-3f60-4000-8de5-65ba24a56ee9/children?page_size=100"
       "&start_cursor=17f9adfb-3f2d-4aa0-940b-d39c1e3459b7"},
      // page_size is always sent on these lists, even when it is zero.
      {"GetBlockChildren size 0", [&](Client& c) { return c.GetBlockChildren(id, 0, ""); }, "GET",
       "/v1/blocks/953f8bdd-3f60-4000-8de5-65ba24a56ee9/children?page_size=0"},
      {"GetUsers first page", [](Client& c) { return c.GetUsers(100, ""); }, "GET",
       "/v1/users?page_size=100"},
      {"GetUsers with cursor", [](Client& c) { return c.GetUsers(100, "abc"); }, "GET",
       "/v1/users?page_size=100&start_cursor=abc"},
      {"GetUsers size 0", [](Client& c) { return c.GetUsers(0, ""); }, "GET",
       "/v1/users?page_size=0"},
      {"ListComments", [&](Client& c) { return c.ListComments(id, 100, ""); }, "GET",
       "/v1/comments?block_id=953f8bdd-3f60-4000-8de5-65ba24a56ee9&page_size=100"},
      {"ListComments with cursor", [&](Client& c) { return c.ListComments(id, 100, "n2"); }, "GET",
       "/v1/comments?block_id=953f8bdd-3f60-4000-8de5-65ba24a56ee9&page_size=100"
       "&start_cursor=n2"},
  };
  for (const auto& c : cases) {
    fake_.Clear();
    // The reply is registered for the path without its query. With no '?' in the target, find
    // gives npos and substr keeps the whole string.
    fake_.On(c.method, std::string(c.target).substr(0, std::string(c.target).find('?')), 200,
             R"({"object":"list"})");
    auto client = NewClient();
    auto result = c.call(client);
    ASSERT_TRUE(result.has_value()) << c.name << ": " << result.error().message();
    // The target is compared as text, so the order of the parameters counts: block_id, then
    // page_size, then start_cursor.
    EXPECT_EQ(OnlyRequest(), std::string(c.method) + " " + c.target) << c.name;
    EXPECT_EQ(result->at("object").as_string(), "list") << c.name;
  }
}

// Crafted identifiers and cursors stay inside their own path segment or query value.
TEST_F(TypedCalls, IdentifiersAndCursorsAreEscaped) {
  // Reserved characters become percent escapes: in b&page_size=1 the & turns into %26 and the =
  // into %3D, so the text stays part of the id and the page_size=100 the client adds is the only
  // one. Slashes become %2F, which leaves the dots in a traversal without a separator to act on.
  const PathCase cases[] = {
      {"traversal in page id", [](Client& c) { return c.GetPage("x/../../pages/ID"); }, "GET",
       "/v1/pages/x%2F..%2F..%2Fpages%2FID"},
      {"query in user id", [](Client& c) { return c.GetUser("u?x=1#frag"); }, "GET",
       "/v1/users/u%3Fx%3D1%23frag"},
      {"query in block id", [](Client& c) { return c.GetBlockChildren("b&page_size=1", 100, ""); },
       "GET", "/v1/blocks/b%26page_size%3D1/children?page_size=100"},
      {"cursor with & ? #", [](Client& c) { return c.GetUsers(100, "a&b=c?d#e"); }, "GET",
       "/v1/users?page_size=100&start_cursor=a%26b%3Dc%3Fd%23e"},
      {"comment block id with &",
       [](Client& c) { return c.ListComments("b&start_cursor=z", 100, ""); }, "GET",
       "/v1/comments?block_id=b%26start_cursor%3Dz&page_size=100"},
      {"database id with slash", [](Client& c) { return c.QueryDatabase("d/../x", object{}); },
       "POST", "/v1/databases/d%2F..%2Fx/query"},
  };
  for (const auto& c : cases) {
    fake_.Clear();
    fake_.On(c.method, c.target, 200, "{}");
    auto client = NewClient();
    (void)c.call(client);
    auto requests = fake_.Requests();
    ASSERT_EQ(requests.size(), 1u) << c.name;
    EXPECT_EQ(requests[0].target, c.target) << c.name;
  }
}

// An empty string or a page size of zero or less stands for a value the caller did not give; body
// is JSON text for what may then be sent.
struct SearchCase {
  const char* query;
  const char* type;
  std::int64_t page_size;
  const char* cursor;
  const char* body;
};

TEST_F(TypedCalls, SearchBodyHoldsOnlyMembersWithValues) {
  const SearchCase cases[] = {
      {"", "", 0, "", "{}"},
      {"", "page", 0, "", R"({"filter":{"property":"object","value":"page"}})"},
      {"roadmap", "", 10, "", R"({"query":"roadmap","page_size":10})"},
      {"", "", -3, "", "{}"},
      {"a b", "database", 5, "c2",
       R"({"query":"a b","filter":{"property":"object","value":"database"},
           "page_size":5,"start_cursor":"c2"})"},
  };
  for (const auto& c : cases) {
    fake_.Clear();
    fake_.OnFixture("POST", "/v1/search", "search_results.json");
    auto client = NewClient();
    auto result = client.Search(c.query, c.type, c.page_size, c.cursor);
    ASSERT_TRUE(result.has_value()) << c.body;
    auto requests = fake_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/v1/search");
    // Both sides are compared as parsed JSON, so spacing and the order of members do not matter,
    // but an extra member, such as an empty query, fails the row.
    EXPECT_EQ(requests[0].Json(), parse(c.body)) << c.body;
    EXPECT_EQ(result->at("results").as_array().size(), 4u);
  }
}

TEST_F(TypedCalls, QueryDatabaseSendsTheCallersBodyUnchanged) {
  fake_.OnFixture("POST", "/v1/databases/1e21287c-e783-413b-9d31-2d8a2d2187fe/query",
                  "query_results.json");
  const auto body = parse(R"({"filter":{"property":"Done","checkbox":{"equals":true}},
                              "sorts":[{"property":"Due","direction":"ascending"}],
                              "page_size":100})");
  auto client = NewClient();
  auto result = client.QueryDatabase("1e21287c-e783-413b-9d31-2d8a2d2187fe", body.as_object());
  ASSERT_TRUE(result.has_value()) << result.error().message();
  // The order inside the sorts array counts in this comparison, unlike the order of members in an
  // object. at(0) throws if no request was recorded, which fails the test.
  EXPECT_EQ(fake_.Requests().at(0).Json(), body);
  EXPECT_TRUE(result->at("has_more").as_bool());
}

TEST_F(TypedCalls, ReplyDecoding) {
  auto client = NewClient();

  // A reply of JSON null is taken as an empty object, while the other bodies that are not objects,
  // below, are errors.
  fake_.On("GET", "/v1/users/me", 200, "null");
  auto from_null = client.GetMe();
  ASSERT_TRUE(from_null.has_value());
  EXPECT_TRUE(from_null->empty());

  // All come with status 200, so the error can only stem from decoding: an array, broken JSON, a
  // string, a number and an empty body.
  for (const char* body : {R"([{"object":"user"}])", "not json", "\"text\"", "42", ""}) {
    fake_.Clear();
    fake_.On("GET", "/v1/users/me", 200, body);
    auto result = client.GetMe();
    ASSERT_FALSE(result.has_value()) << body;
    EXPECT_FALSE(result.error().message().empty()) << body;
  }
}

// The transport's error comes back as it is: no prefix from the typed call.
TEST_F(TypedCalls, ServiceErrorPassesThroughUnchanged) {
  fake_.On("GET", "/v1/pages/4ebc4eca-2a74-48cb-aafc-5b287e473d7f", 404,
           boost::json::serialize(testing::FixtureJson("errors.json").at("object_not_found")));
  auto client = NewClient();
  auto result = client.GetPage("4ebc4eca-2a74-48cb-aafc-5b287e473d7f");
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(),
            "object_not_found: Could not find page with ID: 4ebc4eca-2a74-48cb-aafc-5b287e473d7f. "
            "Make sure the relevant pages and databases are shared with your integration.\n"
            "  → Check the ID is correct and the page/database is shared with your integration");
}

// AddComment hands back the reply text as it came, not a decoded object. That is why it is
// compared byte for byte with the fixture, and why an empty 200 reply succeeds here though it is
// an error for GetMe.
TEST_F(TypedCalls, AddCommentBodyAndRawReply) {
  fake_.OnFixture("POST", "/v1/comments", "comment.json");
  auto client = NewClient();
  auto reply = client.AddComment("953f8bdd-3f60-4000-8de5-65ba24a56ee9", "Looks good <ok> & done");
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(*reply, testing::Fixture("comment.json"));
  EXPECT_EQ(fake_.Requests().at(0).Json(),
            parse(R"({"parent":{"page_id":"953f8bdd-3f60-4000-8de5-65ba24a56ee9"},
                      "rich_text":[{"text":{"content":"Looks good <ok> & done"}}]})"));

  fake_.Clear();
  fake_.On("POST", "/v1/comments", 200, "");
  auto empty = client.AddComment("953f8bdd-3f60-4000-8de5-65ba24a56ee9", "hi");
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, "");
}

// Over the service's 2000-unit limit per item, the text goes as consecutive items.
TEST_F(TypedCalls, AddCommentSplitsLongText) {
  fake_.On("POST", "/v1/comments", 200, "{}");
  auto client = NewClient();
  ASSERT_TRUE(client.AddComment("p", std::string(2001, 'a')).has_value());
  const auto rich_text = fake_.Requests().at(0).Json().at("rich_text").as_array();
  ASSERT_EQ(rich_text.size(), 2u);
  // 2001 characters make one full item of 2000 and a second holding the last one; a limit off by
  // one would show in either size.
  EXPECT_EQ(rich_text[0].at("text").at("content").as_string().size(), 2000u);
  EXPECT_EQ(rich_text[1].at("text").at("content").as_string(), "a");
}

}  // namespace
}  // namespace quillet::client
