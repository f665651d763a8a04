#pragma once
// What an edit of a page's content changes, as the fewest writes the service takes: blocks
// that read the same are left alone, a changed block of the same type is updated in place
// (its own text, then its nested blocks compared the same way), new blocks are inserted after
// the block they follow, and removed blocks are deleted.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <string>
#include <vector>

#include "content/edit_document.h"
#include "core/error.h"

namespace quillet::content {

struct EditChange {
  enum class Kind { kUpdate, kInsert, kDelete };
  Kind kind = Kind::kUpdate;
  std::string block_id;       // update, delete: the block; insert: the parent
  std::string after;          // insert: the block the new ones follow; empty: the end
  boost::json::object body;   // update: the PATCH body
  boost::json::array blocks;  // insert: as written, children under the type's member
  std::string what;           // for messages: `update of paragraph "Fix…" (id …)`
  int count = 1;              // blocks it adds to the summary (0: a re-created neighbour)
};

struct EditPlan {
  std::vector<EditChange> changes;
};

// "1 changed, 2 added, 1 removed" over the first `applied` changes.
std::string DescribeChanges(const EditPlan& plan, std::size_t applied);

// The writes that turn `old` (the page under `page_id`) into `now`. Fails, before anything is
// written, when the edit asks for what the service cannot do (a block that cannot be
// re-created was moved, or new blocks stand above such a block at the top of a list).
Result<EditPlan> PlanEdit(const std::string& page_id, const std::vector<EditEntry>& old,
                          const std::vector<EditEntry>& now);

}  // namespace quillet::content
