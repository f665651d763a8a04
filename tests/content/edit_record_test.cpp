#include "content/edit_record.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <string>

#include "content/block_samples.h"
#include "content/edit_document.h"

namespace quillet::content {
namespace {

namespace json = boost::json;
using samples::Raw;
using samples::WithId;

json::array Blocks() {
  json::object toggle = WithId("t1", "toggle", "Details", true);
  toggle["last_edited_time"] = "2024-03-04T17:30:00.000Z";
  json::object inside = WithId("c1", "paragraph", "Inside");
  inside["last_edited_time"] = "2024-03-04T17:29:00.000Z";
  toggle["_children"] = json::array{inside};
  return json::array{WithId("p1", "paragraph", "First"), toggle,
                     Raw(R"({"object":"block","id":"cp","type":"child_page","has_children":true,
                             "child_page":{"title":"Roadmap"}})")};
}

// The record goes into the header of a kept file and comes back whole; the file still reads
// as the same blocks, and taken out again it is the file as made. Only a whole header is
// rewritten.
TEST(EditRecord, TheHeaderHoldsTheRecordAndTheFileReadsTheSame) {
  const json::array blocks = Blocks();
  const EditDocument made = BuildEditDocument("p", "2024-03-04T17:31:00.000Z", "Plans", blocks);
  const EditRecord record = RecordPage("Plans", blocks);
  ASSERT_EQ(record.blocks.size(), 4u);  // nested blocks too
  EXPECT_EQ(record.blocks.at("c1").time, "2024-03-04T17:29:00.000Z");
  EXPECT_EQ(record.blocks.at("p1").time, "");  // none given

  EXPECT_FALSE(ReadEditRecord(made.text));
  const auto recorded = WithEditRecord(made.text, record);
  ASSERT_TRUE(recorded);
  EXPECT_NE(recorded->find("changes nothing.\n     The blocks as they stood (so that one changed "
                           "since is not written over):\n     title "),
            std::string::npos)
      << *recorded;
  EXPECT_NE(recorded->find("\n     -->\n# Plans\n"), std::string::npos) << *recorded;
  const auto back = ReadEditRecord(*recorded);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->blocks, record.blocks);
  EXPECT_EQ(back->title, record.title);
  EXPECT_EQ(WithoutEditRecord(*recorded), made.text);

  auto entries = [&](std::string_view text) {
    auto read = ReadEditDocument(text, made);
    std::string out;
    for (const EditEntry& e : read.value()) out += e.key + "|";
    return out;
  };
  EXPECT_EQ(entries(*recorded), entries(made.text));

  // Recorded again, the record is replaced, not added to; a byte-order mark stays.
  EditRecord other = record;
  other.blocks.erase("c1");
  const auto twice = WithEditRecord("\xEF\xBB\xBF" + *recorded, other);
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(ReadEditRecord(*twice)->blocks, other.blocks);
  EXPECT_EQ(WithoutEditRecord(twice->substr(3)), made.text);

  // A header that is not whole is left alone.
  const std::string open = made.text.substr(0, made.text.find(" -->")) + "\n# Plans\n";
  EXPECT_FALSE(WithEditRecord(open, record));
  EXPECT_FALSE(WithEditRecord("Stray\n" + made.text, record));
}

// A block's stamp follows what it holds in the form it is written, not the names the service
// fills in: a mentioned page renamed elsewhere is no change of this block.
TEST(EditRecord, AStampChangesWithTheContentOnly) {
  const json::object block = WithId("p1", "paragraph", "Text");
  const BlockStamp stamp = StampBlock(block);
  json::object renamed_mention = block;
  json::object mention = Raw(R"({"type":"mention","mention":{"type":"page","page":{"id":"pg"}},
      "plain_text":"Plan","href":"https://www.notion.so/pg"})");
  renamed_mention["paragraph"].as_object()["rich_text"].as_array().push_back(mention);
  const BlockStamp with_mention = StampBlock(renamed_mention);
  mention["plain_text"] = "Plan, renamed";
  renamed_mention["paragraph"].as_object()["rich_text"].as_array().back() = mention;
  EXPECT_EQ(StampBlock(renamed_mention), with_mention);
  EXPECT_NE(with_mention, stamp);

  json::object edited = block;
  edited["paragraph"].as_object()["rich_text"] = json::parse(samples::Rich({"Text!"}));
  EXPECT_NE(StampBlock(edited).hash, stamp.hash);
  json::object nested = block;
  nested["_children"] = json::array{WithId("c", "paragraph", "Below")};
  EXPECT_EQ(StampBlock(nested), stamp);
}

}  // namespace
}  // namespace quillet::content
