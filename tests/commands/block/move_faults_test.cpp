// `block move` against a service that keeps its blocks and loses the answers to writes it
// applied: what stands afterwards is checked, not only what was sent.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support/block_store_fake.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using testing::BlockStore;
using testing::FakeNotion;
using testing::RunCli;

// Ids are 32 hex digits without dashes. Blocks that single tests add end in other digits, such as
// e0 or ab, so no two blocks in a store share an id.
const std::string kPage = "000000000000000000000000000000a0";
const std::string kFirst = "000000000000000000000000000000f1";
const std::string kMoving = "000000000000000000000000000000f2";
const std::string kLast = "000000000000000000000000000000f3";
const std::string kBox = "000000000000000000000000000000b0";  // a toggle, another parent

using Ids = std::vector<std::string>;

// The page holds first, moving, last and an empty toggle.
void Populate(BlockStore& store) {
  store.AddPage(kPage);
  store.AddParagraph(kPage, kFirst, "first");
  store.AddParagraph(kPage, kMoving, "moving");
  store.AddParagraph(kPage, kLast, "last");
  store.Add(kPage, kBox,
            {{"object", "block"}, {"type", "toggle"}, {"toggle", {{"rich_text", json::array()}}}});
}

// The store carries out the delete but answers 502. The command has to read the original back, see
// that it is deleted and report success; taking the 502 for a refusal would remove the copy when
// the original is already gone, and the block would be lost.
TEST(BlockMoveFaults, AnOriginalsDeleteAppliedButAnsweredWithAnErrorKeepsTheCopy) {
  FakeNotion fake;
  BlockStore store(fake);
  Populate(store);
  store.AddFault({.method = "DELETE", .path = "/v1/blocks/" + kMoving, .status = 502});
  // In these tests the blocks and the faults are set up before Serve, and the command runs after
  // it.
  store.Serve();
  auto r = RunCli(fake, {"block", "move", kMoving, "--after", kLast});
  // Made(1) is the id of the first block the store creates for the command, which is the copy.
  const std::string copy = BlockStore::Made(1);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "✓ Block moved (new ID: " + copy + ")\n");
  EXPECT_NE(r.err.find("reading it back shows it deleted"), std::string::npos) << r.err;
  // The copy stands directly after kLast, as --after asked, and before kBox; the original is no
  // longer among the children.
  EXPECT_EQ(store.Children(kPage), (Ids{kFirst, kLast, copy, kBox}));
  EXPECT_EQ(store.Text(copy), "moving");
  EXPECT_TRUE(store.Archived(kMoving));
  EXPECT_EQ(store.Unexpected(), Ids{});
}

// The cases differ in what is learned after the failed delete. In "refused" the original is seen
// to stand, so the copy can go. In "unknown" no read succeeds, and the copy stays because it may
// be the last one left. In "copy removal lost" the answer to the rollback's own delete is lost as
// well.
TEST(BlockMoveFaults, AFailedDeleteOfTheOriginalIsReadBackBeforeTheCopyIsTouched) {
  const std::string copy = BlockStore::Made(1);
  // With a JSON body the error line shows the service's code and message; a fault without one, as
  // in "unknown", yields "API error: 502 Bad Gateway" instead.
  const std::string json_503 =
      R"({"object":"error","status":503,"code":"service_unavailable","message":"Unavailable."})";
  struct Case {
    const char* name;
    // One case may need several. In "unknown" the delete fails, and skip = 1 with times = 3 lets
    // the first read of the original through and fails the next three, so the block can be copied
    // but not read back.
    std::vector<BlockStore::Fault> faults;
    Ids children;  // of the page afterwards
    bool original_stands;
    std::string error;
  } cases[] = {
      // Not applied: the copy goes again and the message's hint stays its last line.
      {"refused",
       {{.method = "DELETE",
         .path = "/v1/blocks/" + kMoving,
         .status = 503,
         .apply = false,
         .body = json_503}},
       {kFirst, kMoving, kLast, kBox},
       true,
       "Error: delete the original block: service_unavailable: Unavailable. (the copy was "
       "removed again: nothing was changed)\n  → Notion's servers are having issues. Try again "
       "in a few minutes\n"},
      // Nothing tells what became of the original: the copy stays, and both are named.
      {"unknown",
       {{.method = "DELETE", .path = "/v1/blocks/" + kMoving, .status = 502, .apply = false},
        {.method = "GET",
         .path = "/v1/blocks/" + kMoving,
         .status = 500,
         .apply = false,
         .skip = 1,
         .times = 3}},
       {kFirst, kMoving, kLast, copy, kBox},
       true,
       "Error: delete the original block: API error: 502 Bad Gateway (whether it was deleted "
       "could not be read back: the copy " +
           copy + " stands under " + kPage + "; if the original " + kMoving +
           " still stands, delete it with `quillet block "
           "delete " +
           kMoving + "`)\n"},
      // The copy's own removal applied but answered 504: read back, it is gone.
      {"copy removal lost",
       {{.method = "DELETE",
         .path = "/v1/blocks/" + kMoving,
         .status = 409,
         .apply = false,
         .body =
             R"({"object":"error","status":409,"code":"conflict_error","message":"Conflict."})"},
        {.method = "DELETE", .path = "/v1/blocks/" + copy, .status = 504}},
       {kFirst, kMoving, kLast, kBox},
       true,
       "Error: delete the original block: conflict_error: Conflict. (the copy was removed "
       "again: nothing was changed)\n  → The resource was modified by another process. Retry "
       "the operation\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeNotion fake;
    BlockStore store(fake);
    Populate(store);
    for (const auto& fault : c.faults) store.AddFault(fault);
    store.Serve();
    auto r = RunCli(fake, {"block", "move", kMoving, "--after", kLast});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    // The whole of stderr is compared, since it tells the user what is left: "unknown" names both
    // ids and the command that deletes the original.
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(store.Children(kPage), c.children);
    EXPECT_EQ(store.Archived(kMoving), !c.original_stands);
    EXPECT_EQ(store.Unexpected(), Ids{});
  }
}

// The append under kBox is applied but answered 504, so the command gets no id for its copy and
// must look for it among the target's children. kBox starts out empty, so what turns up there is
// the one new block.
TEST(BlockMoveFaults, ACopyAppliedButAnsweredWithAnErrorIsFoundAndRemoved) {
  const std::string copy = BlockStore::Made(1);
  struct Case {
    const char* name;
    bool removal_fails;  // the stray copy's DELETE is answered 502 and not applied
    Ids box;             // the target's children afterwards
    std::string error;
  } cases[] = {
      {"removed",
       false,
       {},
       "Error: copy block (nothing was changed): API error: 504 Gateway Timeout (what the "
       "service wrote nonetheless was removed again)\n"},
      {"left",
       true,
       {copy},
       "Error: copy block (the original is untouched): API error: 504 Gateway Timeout (the "
       "partial copy could not be removed: " +
           copy + " under " + kBox + ")\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeNotion fake;
    BlockStore store(fake);
    Populate(store);
    store.AddFault({.method = "PATCH", .path = "/v1/blocks/" + kBox + "/children", .status = 504});
    // With this fault the removal fails as well, and the error changes from "nothing was changed"
    // to "the original is untouched", with the id and parent of what is left.
    if (c.removal_fails) {
      store.AddFault({.method = "DELETE", .path = "/v1/blocks/" + copy, .apply = false});
    }
    store.Serve();
    auto r = RunCli(fake, {"block", "move", kMoving, "--parent", kBox});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.error);
    EXPECT_EQ(store.Children(kBox), c.box);
    EXPECT_EQ(store.Children(kPage), (Ids{kFirst, kMoving, kLast, kBox}));
    EXPECT_EQ(store.Unexpected(), Ids{});
  }
}

TEST(BlockMoveFaults, ALostCopyBesideABlockSomeoneElseAddedIsNamedNotDeleted) {
  // Another block appears beside the copy: which is whose cannot be told, so none is removed.
  FakeNotion fake;
  BlockStore store(fake);
  Populate(store);
  // also_paragraph makes the store add a second paragraph along with this write, so the target
  // gains two blocks where the command asked for one.
  store.AddFault({.method = "PATCH",
                  .path = "/v1/blocks/" + kBox + "/children",
                  .status = 504,
                  .also_paragraph = "someone else's"});
  store.Serve();
  auto r = RunCli(fake, {"block", "move", kMoving, "--parent", kBox});
  // The store makes the copy first and the other block second, and the message lists them in that
  // order.
  const std::string copy = BlockStore::Made(1), other = BlockStore::Made(2);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Error: copy block (the original is untouched): API error: 504 Gateway "
            "Timeout (blocks the service may have written nonetheless were left under " +
                kBox + ": " + copy + ", " + other + ")\n");
  EXPECT_EQ(store.Children(kBox), (Ids{copy, other}));
  EXPECT_EQ(store.Children(kPage), (Ids{kFirst, kMoving, kLast, kBox}));
  EXPECT_EQ(store.Unexpected(), Ids{});
}

// The deeper level is written by a PATCH to the copy's own children. The copied toggle therefore
// already stands on the page when that write fails, and the rollback has to remove it.
TEST(BlockMoveFaults, ANestedCopyFailingIsRolledBackByReadingItsRemovalBack) {
  // toggle holds c1 (which holds d1) and c2; the second level's append is applied but lost,
  // and so is the removal of the partial copy.
  FakeNotion fake;
  BlockStore store(fake);
  Populate(store);
  const std::string toggle = "000000000000000000000000000000e0";
  const std::string c1 = "000000000000000000000000000000e1";
  store.Add(kPage, toggle,
            {{"object", "block"}, {"type", "toggle"}, {"toggle", {{"rich_text", json::array{}}}}});
  store.Add(toggle, c1,
            {{"object", "block"},
             {"type", "bulleted_list_item"},
             {"bulleted_list_item", {{"rich_text", json::array{}}}}});
  store.AddParagraph(c1, "000000000000000000000000000000d1", "deep");
  store.AddParagraph(toggle, "000000000000000000000000000000e2", "two");
  // The copied toggle is the first block made. Knowing its id beforehand lets the faults hit the
  // second-level append and the rollback's DELETE, while the first PATCH, under kPage, goes
  // through.
  const std::string copy = BlockStore::Made(1);
  store.AddFault({.method = "PATCH", .path = "/v1/blocks/" + copy + "/children", .status = 502});
  store.AddFault({.method = "DELETE", .path = "/v1/blocks/" + copy, .status = 504});
  store.Serve();
  auto r = RunCli(fake, {"block", "move", toggle, "--after", kFirst});
  EXPECT_EQ(r.status, 1);
  // The lost answer to the DELETE leaves no trace in the message: read back, the copy is gone, so
  // "nothing was changed" holds.
  EXPECT_EQ(r.err, "Error: copy block (nothing was changed): API error: 502 Bad Gateway\n");
  EXPECT_TRUE(store.Archived(copy));
  // toggle was added after Populate and so stands last; a copy still in place would show up right
  // after kFirst.
  EXPECT_EQ(store.Children(kPage), (Ids{kFirst, kMoving, kLast, kBox, toggle}));
  EXPECT_EQ(store.Children(toggle).size(), 2u);
  EXPECT_EQ(store.Unexpected(), Ids{});
}

TEST(BlockMoveFaults, ATableOfMoreRowsThanOneRequestTakesMovesInBatches) {
  FakeNotion fake;
  BlockStore store(fake);
  Populate(store);
  const std::string table = "000000000000000000000000000000ab";
  store.Add(
      kPage, table,
      {{"object", "block"},
       {"type", "table"},
       {"table", {{"table_width", 2}, {"has_column_header", false}, {"has_row_header", false}}}});
  // 150 rows do not fit the 100 sent per request, so the copy takes two writes: the table with
  // rows 0 to 99, then rows 100 to 149 appended to it.
  constexpr int kRows = 150;
  for (int i = 0; i < kRows; ++i) {
    // Room for 32 hex digits and the closing zero. The last four digits run from d000 to d095,
    // which is 0xd000 + 149.
    char id[33];
    std::snprintf(id, sizeof id, "0000000000000000000000000000%04x", 0xd000 + i);
    auto cell = [](const std::string& text) {
      return json::array{json::object{{"type", "text"},
                                      {"text", {{"content", text}, {"link", nullptr}}},
                                      {"plain_text", text}}};
    };
    // Two cells, as table_width says. The first carries the row number, which lets the check below
    // notice rows that are lost, doubled or out of order.
    store.Add(table, id,
              {{"object", "block"},
               {"type", "table_row"},
               {"table_row", {{"cells", json::array{cell("r" + std::to_string(i)), cell("x")}}}}});
  }
  store.Serve(kRows + 8);
  auto r = RunCli(fake, {"block", "move", table, "--parent", kBox});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string copy = BlockStore::Made(1);
  EXPECT_EQ(r.out, "✓ Block moved (new ID: " + copy + ")\n");
  EXPECT_EQ(store.Children(kBox), Ids{copy});
  EXPECT_TRUE(store.Archived(table));
  const Ids rows = store.Children(copy);
  // ASSERT rather than EXPECT, because the loop below indexes rows up to kRows - 1.
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kRows));
  for (int i = 0; i < kRows; ++i) EXPECT_EQ(store.Text(rows[i]), "r" + std::to_string(i) + "|x");
  std::vector<std::size_t> batches;
  for (const auto& q : fake.Requests()) {
    if (q.method != "PATCH") continue;
    const json::value body = q.Json();
    const json::array& children = body.at("children").as_array();
    const json::object& first = children.at(0).as_object();
    // The first write has a single child, the table, with its rows nested inside, so
    // children.size() would give 1 there; the later write sends the rows directly.
    batches.push_back(first.at("type") == "table"
                          ? first.at("table").at("children").as_array().size()
                          : children.size());
  }
  EXPECT_EQ(batches, (std::vector<std::size_t>{100, 50}));
  EXPECT_EQ(store.Unexpected(), Ids{});
}

}  // namespace
}  // namespace quillet::commands
