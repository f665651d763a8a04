/*
 * Runs `block move` through RunCli against a FakeNotion with scripted replies, then checks the
 * exit status, the output and the requests recorded. An ordinary move is a copy: the block and its
 * new siblings are read, the copy is appended under the target parent with PATCH, and the original
 * is deleted last. A block with children is read in full before the first write and rebuilt one
 * level per request, using ids from the earlier PATCH replies. Child pages go through the page
 * move endpoint instead.
 */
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

// Keeps the order in which requests were recorded, so one comparison with a full list catches a
// missing, extra or misplaced call.
std::vector<std::string> Requests(const FakeNotion& fake) {
  std::vector<std::string> out;
  for (const auto& q : fake.Requests()) out.push_back(q.method + " " + q.path);
  return out;
}

// The final true marks the block as having children. The move asks for the children of blocks
// built this way, so a test has to script a children reply for the one it moves, while a plain
// WithId block needs none.
json::object Nested(const std::string& id, const std::string& type, const char* text) {
  return WithId(id, type, text, true);
}

// A reply listing blocks created with the given ids.
std::string Created(std::initializer_list<const char*> ids) {
  json::array results;
  // The order of the ids matters: the move pairs each result with the block sent at the same
  // position to learn where that block's children go. Every result is a paragraph, even when a
  // toggle was sent.
  for (const char* id : ids)
    results.push_back(WithId(id, "paragraph", "00000000000000000000000000000078"));
  return ListReply(results);
}

// Block "0000000000000000000000000000006d" under page "00000000000000000000000000007067", whose
// children are f, m, l.
void ScriptParagraph(FakeNotion& fake) {
  fake.OnJson("GET", "/v1/blocks/0000000000000000000000000000006d",
              WithId("0000000000000000000000000000006d", "paragraph", "moving"));
}

// The --before ...6c row shows how a place is worked out: the children are ...66, ...6d, ...6c,
// and the one just ahead of ...6c is the moving block itself. It is skipped, so the copy goes
// after ...66. An --after id need not be in the listing, as the last row shows with ...78.
TEST(BlockMove, AParagraphIsCopiedToItsPlaceThenTheOriginalDeleted) {
  struct Case {
    std::vector<std::string> flags;
    const char* parent;
    const char* after;  // empty: no `after` sent
    std::vector<std::string> reads;
  } cases[] = {
      {{"--after", "00000000000000000000000000000066"},
       "p",
       "00000000000000000000000000000066",
       {"GET /v1/blocks/0000000000000000000000000000006d", "GET /v1/blocks/p/children"}},
      {{"--before", "0000000000000000000000000000006c"},
       "p",
       "00000000000000000000000000000066",
       {"GET /v1/blocks/0000000000000000000000000000006d", "GET /v1/blocks/p/children"}},
      {{"--parent", "00000000000000000000000000007467"},
       "00000000000000000000000000007467",
       "",
       {"GET /v1/blocks/0000000000000000000000000000006d",
        "GET /v1/blocks/00000000000000000000000000007467/children"}},
      {{"--parent", "00000000000000000000000000007467", "--after",
        "00000000000000000000000000000078"},
       "00000000000000000000000000007467",
       "00000000000000000000000000000078",
       {"GET /v1/blocks/0000000000000000000000000000006d",
        "GET /v1/blocks/00000000000000000000000000007467/children"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags[1]);
    FakeNotion fake;
    ScriptParagraph(fake);
    // The target parent's children are read before the copy is written.
    fake.On("GET", std::string("/v1/blocks/") + c.parent + "/children", 200,
            ListReply({WithId("00000000000000000000000000000066", "paragraph", "first"),
                       WithId("0000000000000000000000000000006d", "paragraph", "moving"),
                       WithId("0000000000000000000000000000006c", "paragraph", "last")}));
    fake.On("PATCH", std::string("/v1/blocks/") + c.parent + "/children", 200, Created({"new"}));
    fake.On("DELETE", "/v1/blocks/0000000000000000000000000000006d", 200, "{}");
    std::vector<std::string> args{"block", "move", "0000000000000000000000000000006d"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "✓ Block moved (new ID: new)\n");
    std::vector<std::string> want = c.reads;
    want.push_back(std::string("PATCH /v1/blocks/") + c.parent + "/children");
    want.push_back("DELETE /v1/blocks/0000000000000000000000000000006d");
    // The DELETE comes last because it destroys the original: were it sent before the PATCH had
    // succeeded, a failed write would lose the block.
    EXPECT_EQ(Requests(fake), want);
    // What is sent is the content of the block without its id, keeping link and annotations as
    // they were read. The whole body is compared, so a stray field fails the test.
    json::object body = json::parse(R"({"children":[{"object":"block","type":"paragraph",
        "paragraph":{"rich_text":[{"type":"text","text":{"content":"moving","link":null},
        "annotations":{"bold":false,"italic":false,"strikethrough":false,"underline":false,
        "code":false,"color":"default"}}]}}]})")
                            .as_object();
    // Without a sibling to follow, the key must be missing altogether; an empty `after` would not
    // equal the expected body.
    if (*c.after != '\0') body["after"] = c.after;
    // want ends with the PATCH and the DELETE, so size minus 2 is the PATCH: with two reads that
    // is index 2 of 4.
    EXPECT_EQ(fake.Requests()[want.size() - 2].Json(), json::value(body));
  }
}

// tg holds c1 (which holds d1) and c2: copied one level per request, under the new ids.
void ScriptToggle(FakeNotion& fake) {
  fake.OnJson("GET", "/v1/blocks/00000000000000000000000000007467",
              Nested("00000000000000000000000000007467", "toggle", "Details"));
  fake.On("GET", "/v1/blocks/00000000000000000000000000007467/children", 200,
          ListReply({Nested("00000000000000000000000000006331", "bulleted_list_item", "one"),
                     WithId("00000000000000000000000000006332", "to_do", "two")}));
  fake.On("GET", "/v1/blocks/00000000000000000000000000006331/children", 200,
          ListReply({WithId("00000000000000000000000000006431", "paragraph", "deep")}));
  fake.On("GET", "/v1/blocks/p/children", 200,
          ListReply({WithId("00000000000000000000000000000066", "paragraph", "first"),
                     Nested("00000000000000000000000000007467", "toggle", "Details")}));
  fake.On("PATCH", "/v1/blocks/p/children", 200, Created({"00000000000000000000000000746732"}));
}

TEST(BlockMove, AToggleIsCopiedWithTwoLevelsOfChildren) {
  FakeNotion fake;
  ScriptToggle(fake);
  // Two ids for the two children sent, in the same order: ...633162 is the copy of ...6331, so the
  // paragraph below it is sent there next.
  fake.On("PATCH", "/v1/blocks/00000000000000000000000000746732/children", 200,
          Created({"00000000000000000000000000633162", "00000000000000000000000000633262"}));
  fake.On("PATCH", "/v1/blocks/00000000000000000000000000633162/children", 200,
          Created({"00000000000000000000000000643162"}));
  fake.On("DELETE", "/v1/blocks/00000000000000000000000000007467", 200, "{}");
  auto r = RunCli(fake, {"block", "move", "00000000000000000000000000007467", "--after",
                         "00000000000000000000000000000066"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Block moved (new ID: 00000000000000000000000000746732)\n");
  // The four GETs come before the first PATCH, so a descendant that cannot be copied is found
  // while nothing has been written. Writes then go from the top down, because a level can be sent
  // only once its parent's new id is known.
  EXPECT_EQ(Requests(fake),
            (std::vector<std::string>{"GET /v1/blocks/00000000000000000000000000007467",
                                      "GET /v1/blocks/00000000000000000000000000007467/children",
                                      "GET /v1/blocks/00000000000000000000000000006331/children",
                                      "GET /v1/blocks/p/children", "PATCH /v1/blocks/p/children",
                                      "PATCH /v1/blocks/00000000000000000000000000746732/children",
                                      "PATCH /v1/blocks/00000000000000000000000000633162/children",
                                      "DELETE /v1/blocks/00000000000000000000000000007467"}));
  // Joins the types of the blocks sent in request n, as in "bulleted_list_item;to_do;", and checks
  // on the way that no block carries nested children, which travel in a request of their own.
  // Requests 0 to 3 are reads, so n starts at 4.
  auto types = [&](std::size_t n) {
    std::string out;
    const json::value body = fake.Requests()[n].Json();
    for (const json::value& b : body.at("children").as_array()) {
      out += std::string(b.at("type").as_string()) + ";";
      EXPECT_FALSE(b.at(b.at("type").as_string()).as_object().contains("children"));
    }
    return out;
  };
  EXPECT_EQ(types(4), "toggle;");
  EXPECT_EQ(fake.Requests()[4].Json().at("after"), "00000000000000000000000000000066");
  EXPECT_EQ(types(5), "bulleted_list_item;to_do;");
  // Only the top level needs a place. The lower ones go into a parent that was just created, where
  // the order within the request is enough.
  EXPECT_FALSE(fake.Requests()[5].Json().as_object().contains("after"));
  EXPECT_EQ(types(6), "paragraph;");
}

// The toggle itself is created as ...746732, then the write of its children is rejected. The
// command undoes the partial copy by deleting that new root, which is what lets the message say
// nothing was changed.
TEST(BlockMove, ACopyFailingHalfwayRemovesItselfAndKeepsTheOriginal) {
  FakeNotion fake;
  ScriptToggle(fake);
  fake.On(
      "PATCH", "/v1/blocks/00000000000000000000000000746732/children", 400,
      json::serialize(testing::FixtureJson("errors.json").at("validation_error_unknown_member")));
  fake.On("DELETE", "/v1/blocks/00000000000000000000000000746732", 200, "{}");
  auto r = RunCli(fake, {"block", "move", "00000000000000000000000000007467", "--after",
                         "00000000000000000000000000000066"});
  EXPECT_EQ(r.status, 1);
  // Searching backwards from position 0 can match only at the start, so this is a prefix check;
  // the service's own wording after it is left open.
  EXPECT_EQ(r.err.rfind("Error: copy block (nothing was changed): validation_error: ", 0), 0u)
      << r.err;
  const std::vector<std::string> requests = Requests(fake);
  EXPECT_EQ(std::vector<std::string>(requests.end() - 2, requests.end()),
            (std::vector<std::string>{"PATCH /v1/blocks/00000000000000000000000000746732/children",
                                      "DELETE /v1/blocks/00000000000000000000000000746732"}));
  EXPECT_EQ(r.out, "");
}

// A page keeps its id when it moves, so there is no copy, no DELETE and no new ID in the output.
// Its children are not read either, although has_children is true.
TEST(BlockMove, AChildPageMovesAsAPage) {
  FakeNotion fake;
  const json::object sub = Raw(
      R"({"object":"block","id":"00000000000000000000000000737562","type":"child_page","has_children":true,
             "child_page":{"title":"S"},"parent":{"type":"page_id","page_id":"p"}})");
  fake.OnJson("GET", "/v1/blocks/00000000000000000000000000737562", sub);
  fake.On("POST", "/v1/pages/00000000000000000000000000737562/move", 200,
          R"({"object":"page","id":"00000000000000000000000000737562"})");
  auto r = RunCli(fake, {"block", "move", "00000000000000000000000000737562", "--parent",
                         "00000000000000000000006f74686572"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Block moved to 00000000000000000000006f74686572\n");
  EXPECT_EQ(Requests(fake),
            (std::vector<std::string>{"GET /v1/blocks/00000000000000000000000000737562",
                                      "POST /v1/pages/00000000000000000000000000737562/move"}));
  EXPECT_EQ(fake.Requests()[1].Json(),
            json::parse(R"({"parent":{"page_id":"00000000000000000000006f74686572"}})"));

  // The refusal still costs a read, because only the block's type tells that it is a page and that
  // --after cannot apply.
  fake.OnJson("GET", "/v1/blocks/00000000000000000000000000737562", sub);
  auto placed = RunCli(fake, {"block", "move", "00000000000000000000000000737562", "--after",
                              "00000000000000000000000000000066"});
  EXPECT_EQ(placed.status, 1);
  EXPECT_EQ(placed.err,
            "Error: a child page moves as a page, which its new parent shows at the end: --after "
            "and --before cannot place it (use --parent alone)\n");
}

// Under 2026-03-11 a block can go before its parent's first child (position start), and a
// place after a block is an after_block position.
TEST(BlockMove, TheLatestVersionPlacesByPosition) {
  // The same --before ...66 that is refused without the version flag works here, because start
  // needs no sibling to follow. For --before ...6c the moving block between the two is passed over
  // again, giving ...66.
  struct Case {
    std::vector<std::string> flags;
    const char* position;
  } cases[] = {
      {{"--before", "00000000000000000000000000000066"}, R"({"type":"start"})"},
      {{"--before", "0000000000000000000000000000006c"},
       R"({"type":"after_block","after_block":{"id":"00000000000000000000000000000066"}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags[1]);
    FakeNotion fake;
    ScriptParagraph(fake);
    fake.On("GET", "/v1/blocks/p/children", 200,
            ListReply({WithId("00000000000000000000000000000066", "paragraph", "first"),
                       WithId("0000000000000000000000000000006d", "paragraph", "moving"),
                       WithId("0000000000000000000000000000006c", "paragraph", "last")}));
    fake.On("PATCH", "/v1/blocks/p/children", 200, Created({"new"}));
    fake.On("DELETE", "/v1/blocks/0000000000000000000000000000006d", 200, "{}");
    std::vector<std::string> args{"block", "move", "0000000000000000000000000000006d",
                                  "--notion-version", "2026-03-11"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    auto r = RunCli(fake, args);
    EXPECT_EQ(r.status, 0) << r.err;
    const json::value body = fake.Requests()[2].Json();
    EXPECT_EQ(body.at("position"), json::parse(c.position));
    EXPECT_FALSE(body.as_object().contains("after"));
  }
}

// Each row is the single child of a toggle that could itself be copied, so the refusal has to come
// from looking below the block being moved. The error names the child's type, its title where
// there is one, and its id.
TEST(BlockMove, WhatCannotBeCopiedIsRefusedWithNothingChanged) {
  struct Case {
    const char* child;
    const char* error;
  } cases[] = {
      {R"({"object":"block","id":"00000000000000000000000000646231","type":"child_database","has_children":false,
          "child_database":{"title":"Tasks"}})",
       "Error: cannot move the block: child_database \"Tasks\" (id 00000000000000000000000000646231): a database cannot be "
       "copied; nothing was changed\n"},
      {R"({"object":"block","id":"0000000000000000000000000000696d","type":"image","has_children":false,"image":{"type":"file",
          "file":{"url":"https://s3.example/x.png?sig=1","expiry_time":"2024-01-01T00:00:00.000Z"},
          "caption":[]}})",
       "Error: cannot move the block: image (id 0000000000000000000000000000696d): the file is held by the service under a link "
       "that expires; nothing was changed\n"},
      {R"({"object":"block","id":"00000000000000000000000000007379","type":"synced_block","has_children":true,
          "synced_block":{"synced_from":null}})",
       "Error: cannot move the block: synced_block (id 00000000000000000000000000007379): a synced block cannot be copied "
       "without breaking its sync; nothing was changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.child);
    FakeNotion fake;
    fake.OnJson("GET", "/v1/blocks/00000000000000000000000000007467",
                Nested("00000000000000000000000000007467", "toggle", "Details"));
    fake.On("GET", "/v1/blocks/00000000000000000000000000007467/children", 200,
            ListReply({Raw(c.child)}));
    auto r = RunCli(fake, {"block", "move", "00000000000000000000000000007467", "--after",
                           "00000000000000000000000000000066"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error);
    for (const auto& q : fake.Requests()) EXPECT_EQ(q.method, "GET");
  }
}

// Rows differ in how far the command gets: 0 requests when the flags alone are enough to refuse, 1
// when the block has been read, 2 when the children of the target parent have been listed too.
TEST(BlockMove, RefusedBeforeAnyWrite) {
  struct Case {
    std::vector<std::string> flags;
    const char* error;
    // Serves twice: it decides which replies are scripted and is the exact number of requests
    // expected.
    std::size_t requests;
  } cases[] = {
      {{}, "Error: at least one of --after, --before, or --parent is required\n", 0},
      {{"--after", "00000000000000000000000000000061", "--before",
        "00000000000000000000000000000062"},
       "Error: cannot specify both --after and --before\n",
       0},
      {{"--after", "00000000000000000000000000000061", "--parent", ""},
       "Error: could not determine parent block/page\n",
       1},
      {{"--before", "00000000000000000000000000000066", "--parent",
        "00000000000000000000000000000070"},
       "Error: cannot place a block before 00000000000000000000000000000066, the first block of its parent: blocks can only be "
       "inserted after another block (use --after, or --parent alone to put it at the end)\n",
       2},
      {{"--before", "00000000000000000000000000007a7a", "--parent",
        "00000000000000000000000000000070"},
       "Error: block 00000000000000000000000000007a7a is not a child of 00000000000000000000000000000070\n",
       2},
      {{"--after", "00000000000000000000000000000072", "--parent",
        "00000000000000000000000000000070"},
       "Error: cannot place a block after itself\n",
       1},
      {{"--parent", "00000000000000000000000000000072"},
       "Error: cannot move a block into itself\n",
       1},
  };
  for (const Case& c : cases) {
    FakeNotion fake;
    // The parent is a database, neither a block nor a page, which is what the "could not determine
    // parent" row depends on.
    if (c.requests >= 1) {
      fake.OnJson(
          "GET", "/v1/blocks/00000000000000000000000000000072",
          json::parse(
              R"({"object":"block","id":"00000000000000000000000000000072","type":"paragraph","has_children":false,
                                 "paragraph":{"rich_text":[]},
                                 "parent":{"type":"database_id","database_id":"db"}})"));
    }
    // With ...66 first in the list there is nothing to insert after when --before names it, and
    // ...7a7a is not in the list at all.
    if (c.requests >= 2) {
      fake.On("GET", "/v1/blocks/00000000000000000000000000000070/children", 200,
              ListReply({WithId("00000000000000000000000000000066", "paragraph", "first"),
                         WithId("0000000000000000000000000000006c", "paragraph", "last")}));
    }
    std::vector<std::string> args{"block", "move", "00000000000000000000000000000072"};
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
  // The --after id ...66 is absent from this listing and the move still goes through: only
  // --before has to find its sibling here.
  fake.On("GET", "/v1/blocks/p/children", 200,
          ListReply({WithId("0000000000000000000000000000006d", "paragraph", "moving")}));
  fake.On("PATCH", "/v1/blocks/p/children", 200, Created({"new"}));
  fake.On("DELETE", "/v1/blocks/0000000000000000000000000000006d", 200, "{}");
  // JSON output needs one more read: the block printed is the reply to this GET, not the result
  // listed in the PATCH reply.
  fake.OnJson("GET", "/v1/blocks/new", json::parse(R"({"object":"block","id":"new"})"));
  auto r = RunCli(fake, {"block", "move", "0000000000000000000000000000006d", "--after",
                         "00000000000000000000000000000066", "--format", "json"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(json::parse(r.out), json::parse(R"({"object":"block","id":"new"})"));
}

}  // namespace
}  // namespace quillet::commands
