// WriteBlockTree as the page edit calls it (no list of the parent's children to tell a lost
// write by), against a service that keeps its blocks.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "content/block_copy.h"
#include "support/block_store_fake.h"
#include "support/fake_notion.h"
#include "support/stream_context.h"

namespace quillet::content {
namespace {

namespace json = boost::json;
using testing::BlockStore;
using testing::FakeNotion;
using Ids = std::vector<std::string>;

const std::string kPage = "000000000000000000000000000000a0";
const std::string kFirst = "000000000000000000000000000000f1";

// Builds n paragraphs whose texts are "p0", "p1" and so on.
json::array Paragraphs(int n) {
  json::array out;
  for (int i = 0; i < n; ++i) {
    out.push_back(json::object{
        {"object", "block"},
        {"type", "paragraph"},
        {"paragraph",
         {{"rich_text",
           json::array{json::object{{"type", "text"},
                                    {"text", {{"content", "p" + std::to_string(i)}}}}}}}}});
  }
  return out;
}

TEST(WriteBlockTreeFaults, ASecondBatchRefusedRemovesTheFirstOne) {
  FakeNotion fake;
  BlockStore store(fake);
  store.AddPage(kPage);
  store.AddParagraph(kPage, kFirst, "first");
  // skip = 1 lets the first PATCH through and refuses the second. With apply = false the refused
  // batch stores nothing, so only the first batch has to be undone.
  store.AddFault(
      {.method = "PATCH",
       .path = "/v1/blocks/" + kPage + "/children",
       .status = 400,
       .apply = false,
       .skip = 1,
       .body = R"({"object":"error","status":400,"code":"validation_error","message":"No."})"});
  store.Serve(160);
  testing::ServiceContext run(fake.BaseUrl());
  client::Client c(run.ctx, "t");
  // Filled in by the write: left holds blocks it could not remove again, and unknown says whether
  // the outcome is uncertain.
  TreeWriteReport report;
  auto written = WriteBlockTree(c, kPage, kFirst, Paragraphs(150), nullptr, &report);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message(), "validation_error: No.");
  EXPECT_EQ(written.error().kind(), ErrorKind::kService);
  // Only the original paragraph remains, so the blocks of the first batch were removed. A 400 is a
  // definite refusal, which is why unknown stays false.
  EXPECT_EQ(store.Children(kPage), Ids{kFirst});
  EXPECT_TRUE(report.left.empty());
  EXPECT_FALSE(report.unknown);
  EXPECT_EQ(store.Unexpected(), Ids{});
}

TEST(WriteBlockTreeFaults, ALostWriteWithoutTheChildrenBeforeIsReportedNotGuessedAt) {
  FakeNotion fake;
  BlockStore store(fake);
  store.AddPage(kPage);
  store.AddParagraph(kPage, kFirst, "first");
  // Without apply = false the store carries out the write and then answers 502: the caller sees a
  // failure although both blocks exist.
  store.AddFault({.method = "PATCH", .path = "/v1/blocks/" + kPage + "/children", .status = 502});
  store.Serve();
  testing::ServiceContext run(fake.BaseUrl());
  client::Client c(run.ctx, "t");
  TreeWriteReport report;
  auto written = WriteBlockTree(c, kPage, kFirst, Paragraphs(2), nullptr, &report);
  ASSERT_FALSE(written);
  // The message names the page and the block to look after, because the caller has to check by
  // hand.
  EXPECT_EQ(written.error().message(),
            "API error: 502 Bad Gateway (the service may have written the blocks nonetheless: "
            "look under " +
                kPage + " after " + kFirst + ")");
  EXPECT_TRUE(report.unknown);
  // Nothing is deleted that is not known to be this write's.
  EXPECT_EQ(store.Children(kPage), (Ids{kFirst, BlockStore::Made(1), BlockStore::Made(2)}));
  // Only PATCH was sent: no DELETE to clean up and no GET to find out what was written.
  for (const auto& q : fake.Requests()) EXPECT_EQ(q.method, "PATCH");
}

}  // namespace
}  // namespace quillet::content
