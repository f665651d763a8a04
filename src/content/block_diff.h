#pragma once
// What an edit of a page's content changes, as the fewest writes the service takes: blocks
// that read the same are left alone, a changed block of the same type is updated in place
// (its own text, then its nested blocks compared the same way), new blocks are inserted after
// the block they follow, and removed blocks are deleted. Blocks are aligned by a diff whose
// cost grows with the size of the change (sequence_diff.h), so a small edit of a long page is
// a small plan.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "content/edit_document.h"
#include "core/error.h"

namespace quillet::content {

struct EditChange {
  enum class Kind { kUpdate, kInsert, kDelete, kTitle };
  Kind kind = Kind::kUpdate;
  std::string block_id;       // update, delete: the block; insert: the parent; title: the page
  std::string after;          // insert: the block the new ones follow; empty: the end
  boost::json::object body;   // update, title: the PATCH body
  boost::json::array blocks;  // insert: as written, children under the type's member
  boost::json::object held;   // update, delete: the block as fetched (no `_children`);
                              // title: {"title": the title then, "property": its name}
  std::string what;           // for messages: `update of paragraph "Fix…" (id …)`
  int count = 1;              // blocks it sends: 1, or the top-level blocks of an insert
  // delete: the child pages and databases it moves to the trash, the block itself or nested
  // in it, as `child page "Roadmap"`.
  std::vector<std::string> trashed;
};

struct EditPlan {
  std::vector<EditChange> changes;
  std::vector<std::string> notes;  // what the user should know before it is written
};

// "1 changed, 2 added, 1 removed" over the first `applied` changes and `partial` blocks of the
// insert after them (written before it failed), and ", title renamed" when a rename is among
// them.
std::string DescribeChanges(const EditPlan& plan, std::size_t applied, std::size_t partial = 0);

// The blocks the plan writes: one per update and delete, every block (nested ones too) of an
// insert; a rename counts one.
std::size_t CountWrites(const EditPlan& plan);

// The child pages and databases the first `applied` changes move to the trash.
std::vector<std::string> TrashedBy(const EditPlan& plan, std::size_t applied);

// `child page "Roadmap" and database "Tasks"` (past three, "and 2 more").
std::string DescribeTrashed(const std::vector<std::string>& trashed);

// The writes that turn `old` (the page under `page_id`) into `now`. Fails, before anything is
// written, when the edit asks for what the service cannot do (a block that cannot be
// re-created was moved, or new blocks stand above such a block at the top of a list).
Result<EditPlan> PlanEdit(const std::string& page_id, const std::vector<EditEntry>& old,
                          const std::vector<EditEntry>& now);

}  // namespace quillet::content
