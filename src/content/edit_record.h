#pragma once
// What a kept edit file records of the page it was made from, block by block. The page's
// last_edited_time has minute precision, so a file sent again within the same minute as
// someone else's edit passes the page's check; and the edit compares the file with the page
// as it is now, so a block changed since would be written back to what the file shows. The
// kept file's header therefore lists each block the file shows (its id, its own
// last_edited_time and a short hash of its content) and the title's hash; before writing,
// every block the edit changes or deletes is compared with that record.
//
//   <!-- quillet page edit · page … · version …
//        …
//        The blocks as they stood (so that one changed since is not written over):
//        title 3fa2c1d04e5f
//        block 1f2e… 2024-03-04T10:00:00.000Z 9c0d5e7a1b2f
//        -->
//
// A file without the record (made by an older release, or by hand) is read as before.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/block_diff.h"

namespace quillet::content {

struct BlockStamp {
  std::string time;  // the block's own last_edited_time
  std::string hash;  // of its content as the program would write it
  bool operator==(const BlockStamp&) const = default;
};

struct EditRecord {
  std::map<std::string, BlockStamp, std::less<>> blocks;  // by block id
  std::string title;                                      // the title's hash; empty: not recorded
};

// A fetched block's stamp (nested blocks under `_children` are not part of it).
BlockStamp StampBlock(const boost::json::object& fetched);
std::string StampTitle(std::string_view title);

// The title and every block of the tree (nested blocks under `_children`), as fetched.
EditRecord RecordPage(std::string_view title, const boost::json::array& blocks);

// The record an edit file's header holds; nothing when it holds none.
std::optional<EditRecord> ReadEditRecord(std::string_view text);

// The file with its header holding `record` in place of any record it held; nothing when the
// file does not start with a whole, closed header comment (it is then not rewritten).
std::optional<std::string> WithEditRecord(std::string_view text, const EditRecord& record);

// The file with no record in its header, as the file was first made (for comparing).
std::string WithoutEditRecord(std::string_view text);

// The updates, deletes and renames of `plan` whose block (or title) is not as the record has
// it: changed on the page since the file was made, or not on the page then. One line each.
std::vector<std::string> ChangedSinceRecord(const EditRecord& record, const EditPlan& plan);

}  // namespace quillet::content
