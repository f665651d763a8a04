#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "content/block_samples.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using content::samples::ListReply;
using content::samples::Raw;
using content::samples::WithId;
using testing::FakeNotion;
using testing::RunCli;

std::vector<std::string> Requests(const FakeNotion& fake) {
  std::vector<std::string> out;
  for (const auto& q : fake.Requests()) out.push_back(q.method + " " + q.path);
  return out;
}

json::object Nested(const std::string& id, const std::string& type, const char* text) {
  return WithId(id, type, text, true);
}

// A reply listing blocks created with the given ids.
std::string Created(std::initializer_list<const char*> ids) {
  json::array results;
  for (const char* id : ids) results.push_back(WithId(id, "paragraph", "x"));
  return ListReply(results);
}

// Block "m" under page "pg", whose children are f, m, l.
void ScriptParagraph(FakeNotion& fake) {
  fake.OnJson("GET", "/v1/blocks/m", WithId("m", "paragraph", "moving"));
}

TEST(BlockMove, AParagraphIsCopiedToItsPlaceThenTheOriginalDeleted) {
  struct Case {
    std::vector<std::string> flags;
    const char* parent;
    const char* after;  // empty: no `after` sent
    std::vector<std::string> reads;
  } cases[] = {
      {{"--after", "f"}, "p", "f", {"GET /v1/blocks/m"}},
      {{"--before", "l"}, "p", "f", {"GET /v1/blocks/m", "GET /v1/blocks/p/children"}},
      {{"--parent", "tg"}, "tg", "", {"GET /v1/blocks/m"}},
      {{"--parent", "tg", "--after", "x"}, "tg", "x", {"GET /v1/blocks/m"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags[1]);
    FakeNotion fake;
    ScriptParagraph(fake);
    if (c.reads.size() > 1) {
      fake.On("GET", "/v1/blocks/p/children", 200,
              ListReply({WithId("f", "paragraph", "first"), WithId("m", "paragraph", "moving"),
                         WithId("l", "paragraph", "last")}));
    }
    fake.On("PATCH", std::string("/v1/blocks/") + c.parent + "/children", 200, Created({"new"}));
    fake.On("DELETE", "/v1/blocks/m", 200, "{}");
    std::vector<std::string> args{"block", "move", "m"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "✓ Block moved (new ID: new)\n");
    std::vector<std::string> want = c.reads;
    want.push_back(std::string("PATCH /v1/blocks/") + c.parent + "/children");
    want.push_back("DELETE /v1/blocks/m");
    EXPECT_EQ(Requests(fake), want);
    json::object body = json::parse(R"({"children":[{"object":"block","type":"paragraph",
        "paragraph":{"rich_text":[{"type":"text","text":{"content":"moving","link":null},
        "annotations":{"bold":false,"italic":false,"strikethrough":false,"underline":false,
        "code":false,"color":"default"}}]}}]})").as_object();
    if (*c.after != '\0') body["after"] = c.after;
    EXPECT_EQ(fake.Requests()[want.size() - 2].Json(), json::value(body));
  }
}

// tg holds c1 (which holds d1) and c2: copied one level per request, under the new ids.
void ScriptToggle(FakeNotion& fake) {
  fake.OnJson("GET", "/v1/blocks/tg", Nested("tg", "toggle", "Details"));
  fake.On("GET", "/v1/blocks/tg/children", 200,
          ListReply({Nested("c1", "bulleted_list_item", "one"), WithId("c2", "to_do", "two")}));
  fake.On("GET", "/v1/blocks/c1/children", 200, ListReply({WithId("d1", "paragraph", "deep")}));
  fake.On("PATCH", "/v1/blocks/p/children", 200, Created({"tg2"}));
}

TEST(BlockMove, AToggleIsCopiedWithTwoLevelsOfChildren) {
  FakeNotion fake;
  ScriptToggle(fake);
  fake.On("PATCH", "/v1/blocks/tg2/children", 200, Created({"c1b", "c2b"}));
  fake.On("PATCH", "/v1/blocks/c1b/children", 200, Created({"d1b"}));
  fake.On("DELETE", "/v1/blocks/tg", 200, "{}");
  auto r = RunCli(fake, {"block", "move", "tg", "--after", "f"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Block moved (new ID: tg2)\n");
  EXPECT_EQ(Requests(fake),
            (std::vector<std::string>{"GET /v1/blocks/tg", "GET /v1/blocks/tg/children",
                                      "GET /v1/blocks/c1/children", "PATCH /v1/blocks/p/children",
                                      "PATCH /v1/blocks/tg2/children",
                                      "PATCH /v1/blocks/c1b/children", "DELETE /v1/blocks/tg"}));
  auto types = [&](std::size_t n) {
    std::string out;
    const json::value body = fake.Requests()[n].Json();
    for (const json::value& b : body.at("children").as_array()) {
      out += std::string(b.at("type").as_string()) + ";";
      EXPECT_FALSE(b.at(b.at("type").as_string()).as_object().contains("children"));
    }
    return out;
  };
  EXPECT_EQ(types(3), "toggle;");
  EXPECT_EQ(fake.Requests()[3].Json().at("after"), "f");
  EXPECT_EQ(types(4), "bulleted_list_item;to_do;");
  EXPECT_FALSE(fake.Requests()[4].Json().as_object().contains("after"));
  EXPECT_EQ(types(5), "paragraph;");
}

TEST(BlockMove, ACopyFailingHalfwayRemovesItselfAndKeepsTheOriginal) {
  FakeNotion fake;
  ScriptToggle(fake);
  fake.On("PATCH", "/v1/blocks/tg2/children", 400,
          json::serialize(testing::FixtureJson("errors.json").at("validation_error_unknown_member")));
  fake.On("DELETE", "/v1/blocks/tg2", 200, "{}");
  auto r = RunCli(fake, {"block", "move", "tg", "--after", "f"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("Error: copy block (nothing was changed): validation_error: ", 0), 0u)
      << r.err;
  const std::vector<std::string> requests = Requests(fake);
  EXPECT_EQ(std::vector<std::string>(requests.end() - 2, requests.end()),
            (std::vector<std::string>{"PATCH /v1/blocks/tg2/children", "DELETE /v1/blocks/tg2"}));
  EXPECT_EQ(r.out, "");
}

TEST(BlockMove, AChildPageMovesAsAPage) {
  FakeNotion fake;
  const json::object sub =
      Raw(R"({"object":"block","id":"sub","type":"child_page","has_children":true,
             "child_page":{"title":"S"},"parent":{"type":"page_id","page_id":"p"}})");
  fake.OnJson("GET", "/v1/blocks/sub", sub);
  fake.On("POST", "/v1/pages/sub/move", 200, R"({"object":"page","id":"sub"})");
  auto r = RunCli(fake, {"block", "move", "sub", "--parent", "other"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Block moved to other\n");
  EXPECT_EQ(Requests(fake),
            (std::vector<std::string>{"GET /v1/blocks/sub", "POST /v1/pages/sub/move"}));
  EXPECT_EQ(fake.Requests()[1].Json(), json::parse(R"({"parent":{"page_id":"other"}})"));

  fake.OnJson("GET", "/v1/blocks/sub", sub);
  auto placed = RunCli(fake, {"block", "move", "sub", "--after", "f"});
  EXPECT_EQ(placed.status, 1);
  EXPECT_EQ(placed.err,
            "Error: a child page moves as a page, which its new parent shows at the end: --after "
            "and --before cannot place it (use --parent alone)\n");
}

TEST(BlockMove, WhatCannotBeCopiedIsRefusedWithNothingChanged) {
  struct Case {
    const char* child;
    const char* error;
  } cases[] = {
      {R"({"object":"block","id":"db1","type":"child_database","has_children":false,
          "child_database":{"title":"Tasks"}})",
       "Error: cannot move the block: child_database \"Tasks\" (id db1): a database cannot be "
       "copied; nothing was changed\n"},
      {R"({"object":"block","id":"im","type":"image","has_children":false,"image":{"type":"file",
          "file":{"url":"https://s3.example/x.png?sig=1","expiry_time":"2024-01-01T00:00:00.000Z"},
          "caption":[]}})",
       "Error: cannot move the block: image (id im): the file is held by the service under a link "
       "that expires; nothing was changed\n"},
      {R"({"object":"block","id":"sy","type":"synced_block","has_children":true,
          "synced_block":{"synced_from":null}})",
       "Error: cannot move the block: synced_block (id sy): a synced block cannot be copied "
       "without breaking its sync; nothing was changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child);
    FakeNotion fake;
    fake.OnJson("GET", "/v1/blocks/tg", Nested("tg", "toggle", "Details"));
    fake.On("GET", "/v1/blocks/tg/children", 200, ListReply({Raw(c.child)}));
    auto r = RunCli(fake, {"block", "move", "tg", "--after", "f"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error);
    for (const auto& q : fake.Requests()) EXPECT_EQ(q.method, "GET");
  }
}

TEST(BlockMove, RefusedBeforeAnyWrite) {
  struct Case {
    std::vector<std::string> flags;
    const char* error;
    std::size_t requests;
  } cases[] = {
      {{}, "Error: at least one of --after, --before, or --parent is required\n", 0},
      {{"--after", "a", "--before", "b"}, "Error: cannot specify both --after and --before\n", 0},
      {{"--after", "a", "--parent", ""}, "Error: could not determine parent block/page\n", 1},
      {{"--before", "f", "--parent", "p"},
       "Error: cannot place a block before f, the first block of its parent: blocks can only be "
       "inserted after another block (use --after, or --parent alone to put it at the end)\n", 2},
      {{"--before", "zz", "--parent", "p"}, "Error: block zz is not a child of p\n", 2},
      {{"--after", "r", "--parent", "p"}, "Error: cannot place a block after itself\n", 1},
      {{"--parent", "r"}, "Error: cannot move a block into itself\n", 1},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    if (c.requests >= 1) {
      fake.OnJson("GET", "/v1/blocks/r",
                  json::parse(R"({"object":"block","id":"r","type":"paragraph","has_children":false,
                                 "paragraph":{"rich_text":[]},
                                 "parent":{"type":"database_id","database_id":"db"}})"));
    }
    if (c.requests >= 2) {
      fake.On("GET", "/v1/blocks/p/children", 200,
              ListReply({WithId("f", "paragraph", "first"), WithId("l", "paragraph", "last")}));
    }
    std::vector<std::string> args{"block", "move", "r"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(fake.Requests().size(), c.requests) << c.error;
  }
}

TEST(BlockMove, JsonModePrintsTheNewBlock) {
  FakeNotion fake;
  ScriptParagraph(fake);
  fake.On("PATCH", "/v1/blocks/p/children", 200, Created({"new"}));
  fake.On("DELETE", "/v1/blocks/m", 200, "{}");
  fake.OnJson("GET", "/v1/blocks/new", json::parse(R"({"object":"block","id":"new"})"));
  auto r = RunCli(fake, {"block", "move", "m", "--after", "f", "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json::parse(r.out), json::parse(R"({"object":"block","id":"new"})"));
}

}  // namespace
}  // namespace quillet::commands
