#include "content/block_diff.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "content/block_copy.h"
#include "content/block_text.h"
#include "content/edit_dialect.h"
#include "content/rich_text_merge.h"
#include "content/sequence_match.h"
#include "util/rich_text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

// Above this many pairs compared, the changed middle of a list is taken as replaced whole.
constexpr std::size_t kMaxComparePairs = 4'000'000;

bool UpdatableInPlace(std::string_view type) {
  static constexpr std::string_view kTypes[] = {
      "paragraph", "heading_1", "heading_2", "heading_3", "bulleted_list_item",
      "numbered_list_item", "to_do", "toggle", "quote", "callout", "code", "equation",
      "bookmark", "embed", "table", "table_row"};
  return std::find(std::begin(kTypes), std::end(kTypes), type) != std::end(kTypes);
}

const json::object* Member(const json::object& block) {
  const std::string_view type = BlockType(block);
  const json::value* member = type.empty() ? nullptr : block.if_contains(type);
  return member != nullptr && member->is_object() ? &member->get_object() : nullptr;
}

json::object WithoutChildren(const json::object& block) {
  json::object own = block;
  own.erase("_children");
  own["has_children"] = false;
  return own;
}

// Whether two texts are alike enough to be one block edited rather than one removed and
// another written: an empty side, or at least half of the two in common.
bool Alike(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return true;
  std::vector<int> a_to_b, b_to_a;
  const std::size_t common = MatchSequences(
      a.size(), b.size(), [&](std::size_t i, std::size_t j) { return a[i] == b[j]; },
      kMaxComparePairs, a_to_b, b_to_a);
  return 4 * common >= a.size() + b.size();
}

bool Pairable(const EditEntry& a, const EditEntry& b) {
  if (a.marker || b.marker) return false;
  const std::string_view type = BlockType(a.fetched);
  if (type != BlockType(b.fetched) || !UpdatableInPlace(type)) return false;
  if (!Alike(EditMarkdown(WithoutChildren(a.fetched)), EditMarkdown(WithoutChildren(b.fetched)))) {
    return false;
  }
  if (type == "table") {
    const json::object* ma = Member(a.fetched);
    const json::object* mb = Member(b.fetched);
    return ma != nullptr && mb != nullptr && ma->if_contains("table_width") &&
           mb->if_contains("table_width") && ma->at("table_width") == mb->at("table_width");
  }
  return true;
}

// The rich text of member `key` of the block's own Markdown read back (what the file shows
// of the held text); empty when the round trip does not give one block of the same type.
json::array ReadBack(const json::object& own, std::string_view key) {
  const json::array parsed = ParseEditMarkdown(EditMarkdown(own));
  if (parsed.size() != 1 || !parsed[0].is_object()) return {};
  const json::object& block = parsed[0].get_object();
  if (BlockType(block) != BlockType(own)) return {};
  const json::object* member = Member(block);
  const json::value* v = member != nullptr ? member->if_contains(key) : nullptr;
  return v != nullptr && v->is_array() ? v->get_array() : json::array();
}

const json::array* ArrayAt(const json::object* o, std::string_view key) {
  const json::value* v = o != nullptr ? o->if_contains(key) : nullptr;
  return v != nullptr && v->is_array() ? &v->get_array() : nullptr;
}

// A nested block's key. Table rows show only inside their table, so a row is known by the
// plain text of its cells.
std::string ChildKey(const json::object& fetched) {
  if (BlockType(fetched) != "table_row") return EditMarkdown(fetched);
  std::string key = "row";
  if (const json::array* cells = ArrayAt(Member(fetched), "cells")) {
    for (const json::value& cell : *cells) {
      key += '|';
      std::string text;
      util::AppendPlainText(text, &cell);
      for (char c : text) key += c == '|' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    }
  }
  return key;
}

// The PATCH body that turns the held block's own content into the edited one, or nothing
// when the two read the same.
std::optional<json::object> UpdateBody(const EditEntry& held, const EditEntry& edited) {
  const json::object held_own = WithoutChildren(held.fetched);
  if (ChildKey(held_own) == ChildKey(WithoutChildren(edited.fetched))) return std::nullopt;
  const std::string type(BlockType(held.fetched));
  const json::object* held_member = Member(held.fetched);
  json::object member;
  if (const json::object* m = Member(edited.written)) member = *m;
  member.erase("children");
  member.erase("color");  // Markdown has no colour: the block keeps its own
  for (const char* key : {"rich_text", "caption"}) {
    json::value* rich = member.if_contains(key);
    const json::array* was = ArrayAt(held_member, key);
    if (rich == nullptr || !rich->is_array() || was == nullptr) continue;
    *rich = MergeRichText(*was, ReadBack(held_own, key), rich->get_array());
  }
  if (json::value* cells = member.if_contains("cells"); cells && cells->is_array()) {
    const json::array* was = ArrayAt(held_member, "cells");
    for (std::size_t c = 0; was != nullptr && c < cells->get_array().size() && c < was->size(); ++c) {
      json::value& cell = cells->get_array()[c];
      if (!cell.is_array() || !(*was)[c].is_array()) continue;
      cell = MergeRichText((*was)[c].get_array(), {}, cell.get_array());
    }
  }
  // Settings the edit left as they were are not sent: what is not sent is kept.
  std::vector<std::string> same;
  for (const auto& [key, value] : member) {
    if (key == "rich_text" || key == "caption" || key == "cells") continue;
    const json::value* before = held_member != nullptr ? held_member->if_contains(key) : nullptr;
    if (before != nullptr && *before == value) same.emplace_back(key);
  }
  for (const std::string& key : same) member.erase(key);
  if (member.empty()) return std::nullopt;
  json::object body;
  body[type] = std::move(member);
  return body;
}

std::vector<EditEntry> HeldChildren(const json::object& block) {
  std::vector<EditEntry> out;
  const json::value* children = block.if_contains("_children");
  if (children == nullptr || !children->is_array()) return out;
  for (const json::value& child : children->get_array()) {
    if (!child.is_object()) continue;
    EditEntry entry;
    entry.fetched = child.get_object();
    entry.id = StringMember(entry.fetched, "id");
    entry.key = ChildKey(entry.fetched);
    out.push_back(std::move(entry));
  }
  return out;
}

std::vector<EditEntry> EditedChildren(const json::object& written) {
  std::vector<EditEntry> out;
  const json::array* children = ArrayAt(Member(written), "children");
  if (children == nullptr) return out;
  for (const json::value& child : *children) {
    if (!child.is_object()) continue;
    EditEntry entry = NewEntry(child.get_object());
    entry.key = ChildKey(entry.fetched);
    out.push_back(std::move(entry));
  }
  return out;
}

class Planner {
 public:
  explicit Planner(EditPlan& plan) : plan_(plan) {}

  Result<void> List(const std::string& parent, const std::vector<EditEntry>& old,
                    const std::vector<EditEntry>& now) {
    std::vector<int> match_old, match_new;
    MatchSequences(
        old.size(), now.size(), [&](std::size_t i, std::size_t j) { return old[i].key == now[j].key; },
        kMaxComparePairs, match_old, match_new);
    std::vector<int> pair_new(now.size(), -1), pair_old(old.size(), -1);
    PairGaps(old, now, match_old, match_new, pair_old, pair_new);

    // A block that appears elsewhere than it stood was moved: it is re-created from what the
    // page holds, so its look and nested blocks come along.
    std::vector<int> moved_from(now.size(), -1);
    std::unordered_multimap<std::string_view, int> gone;
    for (std::size_t i = 0; i < old.size(); ++i) {
      if (match_old[i] < 0 && pair_old[i] < 0) gone.emplace(old[i].key, static_cast<int>(i));
    }
    for (std::size_t j = 0; j < now.size() && !gone.empty(); ++j) {
      if (match_new[j] >= 0 || pair_new[j] >= 0) continue;
      if (auto found = gone.find(now[j].key); found != gone.end()) {
        moved_from[j] = found->second;
        gone.erase(found);
      }
    }

    // Nothing can be inserted before the first block of a list: blocks go after a block. New
    // blocks above the first block that stays are written after it, followed by a copy of it,
    // and the original goes.
    std::string anchor;
    for (std::size_t j = 0; j < now.size(); ++j) {
      const bool survives = match_new[j] >= 0 || pair_new[j] >= 0;
      if (!survives) continue;
      if (j == 0) break;
      const int i = match_new[j] >= 0 ? match_new[j] : pair_new[j];
      if (pair_new[j] >= 0) {  // a changed block: written anew instead
        pair_old[i] = -1;
        pair_new[j] = -1;
        continue;
      }
      if (auto why = WhyNotRecreatable(old[i].fetched)) {
        return Fail("new blocks cannot go above " + DescribeBlock(old[i].fetched) +
                    ", the first block of its list: the service inserts blocks only after "
                    "another block, and " + why->substr(why->find(": ") + 2) +
                    ". Move the new lines below it");
      }
      anchor = old[i].id;
      match_old[i] = -1;
      match_new[j] = -1;
      moved_from[j] = i;
      break;
    }

    std::string prev;
    EditChange run;
    auto flush = [&] {
      if (run.blocks.empty()) return;
      run.kind = EditChange::Kind::kInsert;
      run.block_id = parent;
      run.after = prev.empty() ? anchor : prev;
      run.what = "insert of " +
                 (run.blocks.size() == 1 ? DescribeBlock(run.blocks[0].as_object())
                                         : std::to_string(run.blocks.size()) + " blocks") +
                 (run.after.empty() ? std::string(" at the end") : " after block " + run.after);
      plan_.changes.push_back(std::move(run));
      run = EditChange();
      run.count = 0;
    };
    run.count = 0;
    for (std::size_t j = 0; j < now.size(); ++j) {
      if (match_new[j] >= 0) {
        flush();
        prev = old[match_new[j]].id;
        continue;
      }
      if (pair_new[j] >= 0) {
        flush();
        const EditEntry& held = old[pair_new[j]];
        if (auto body = UpdateBody(held, now[j])) {
          EditChange update;
          update.kind = EditChange::Kind::kUpdate;
          update.block_id = held.id;
          update.body = std::move(*body);
          update.what = "update of " + DescribeBlock(held.fetched);
          plan_.changes.push_back(std::move(update));
        }
        if (auto below = List(held.id, HeldChildren(held.fetched), EditedChildren(now[j].written));
            !below) {
          return below;
        }
        prev = held.id;
        continue;
      }
      const int from = moved_from[j];
      const bool rotated = from >= 0 && old[from].id == anchor && !anchor.empty();
      if (from >= 0 && !WhyNotRecreatable(old[from].fetched)) {
        run.blocks.emplace_back(WritableCopy(old[from].fetched));
      } else if (now[j].marker) {
        const auto why = WhyNotRecreatable(now[j].fetched);
        return Fail("the keep line of " + DescribeBlock(now[j].fetched) +
                    " was moved, but the block cannot be re-created in its new place (" +
                    (why ? why->substr(why->find(": ") + 2) : std::string("it is not shown")) +
                    "); put the line back where it was");
      } else {
        run.blocks.emplace_back(now[j].written);
      }
      if (!rotated) ++run.count;
    }
    flush();

    for (std::size_t i = 0; i < old.size(); ++i) {
      if (match_old[i] >= 0 || pair_old[i] >= 0) continue;
      EditChange del;
      del.kind = EditChange::Kind::kDelete;
      del.block_id = old[i].id;
      del.what = "delete of " + DescribeBlock(old[i].fetched);
      if (old[i].id == anchor && !anchor.empty()) del.count = 0;
      plan_.changes.push_back(std::move(del));
    }
    return {};
  }

 private:
  // Between two blocks that stayed, the changed ones pair up in order when their types allow
  // an update in place.
  static void PairGaps(const std::vector<EditEntry>& old, const std::vector<EditEntry>& now,
                       const std::vector<int>& match_old, const std::vector<int>& match_new,
                       std::vector<int>& pair_old, std::vector<int>& pair_new) {
    std::size_t i = 0, j = 0;
    while (i < old.size() || j < now.size()) {
      std::vector<std::size_t> gap_old, gap_new;
      while (i < old.size() && match_old[i] < 0) gap_old.push_back(i++);
      while (j < now.size() && match_new[j] < 0) gap_new.push_back(j++);
      for (std::size_t t = 0; t < gap_old.size() && t < gap_new.size(); ++t) {
        if (Pairable(old[gap_old[t]], now[gap_new[t]])) {
          pair_old[gap_old[t]] = static_cast<int>(gap_new[t]);
          pair_new[gap_new[t]] = static_cast<int>(gap_old[t]);
        }
      }
      if (i < old.size()) ++i;  // the matched pair that closes this gap
      if (j < now.size()) ++j;
    }
  }

  EditPlan& plan_;
};

}  // namespace

Result<EditPlan> PlanEdit(const std::string& page_id, const std::vector<EditEntry>& old,
                          const std::vector<EditEntry>& now) {
  EditPlan plan;
  Planner planner(plan);
  if (auto done = planner.List(page_id, old, now); !done) return std::unexpected(done.error());
  return plan;
}

std::string DescribeChanges(const EditPlan& plan, std::size_t applied) {
  int changed = 0, added = 0, removed = 0;
  for (std::size_t k = 0; k < applied && k < plan.changes.size(); ++k) {
    const EditChange& change = plan.changes[k];
    switch (change.kind) {
      case EditChange::Kind::kUpdate: changed += change.count; break;
      case EditChange::Kind::kInsert: added += change.count; break;
      case EditChange::Kind::kDelete: removed += change.count; break;
    }
  }
  return std::to_string(changed) + " changed, " + std::to_string(added) + " added, " +
         std::to_string(removed) + " removed";
}

}  // namespace quillet::content
