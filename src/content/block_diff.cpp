#include "content/block_diff.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "content/append_children.h"
#include "content/block_copy.h"
#include "content/block_text.h"
#include "content/edit_dialect.h"
#include "content/rich_text_merge.h"
#include "content/sequence_diff.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

void InRequestForm(json::object& block);

// Above this many steps, two texts are taken as unlike (written anew rather than updated).
constexpr std::size_t kMaxCompareSteps = 4'000'000;

bool UpdatableInPlace(std::string_view type) {
  static constexpr std::string_view kTypes[] = {"paragraph",
                                                "heading_1",
                                                "heading_2",
                                                "heading_3",
                                                "bulleted_list_item",
                                                "numbered_list_item",
                                                "to_do",
                                                "toggle",
                                                "quote",
                                                "callout",
                                                "code",
                                                "equation",
                                                "bookmark",
                                                "embed",
                                                "table",
                                                "table_row"};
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

// The block as the service sent it, for comparing with how it stands later.
json::object AsHeld(const json::object& fetched) {
  json::object held = fetched;
  held.erase("_children");
  return held;
}

// Whether two texts are alike enough to be one block edited rather than one removed and
// another written: an empty side, or at least half of the two in common.
bool Alike(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return true;
  // At least half in common: at most half of the two apart.
  const auto common = CommonLengthWithin(a, b, (a.size() + b.size()) / 2, kMaxCompareSteps);
  return common && 4 * *common >= a.size() + b.size();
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
  // The file shows a block's colour as a trailing {color="…"}: taken off there, it goes back
  // to default; a type whose Markdown shows no colour keeps its own.
  if (!member.contains("color") && held_member != nullptr && held_member->contains("color")) {
    if (held.key.find("{color=") != std::string::npos) member["color"] = "default";
  }
  for (const char* key : {"rich_text", "caption"}) {
    json::value* rich = member.if_contains(key);
    const json::array* was = ArrayAt(held_member, key);
    if (rich == nullptr || !rich->is_array() || was == nullptr) continue;
    *rich = MergeRichText(*was, ReadBack(held_own, key), rich->get_array());
  }
  if (json::value* cells = member.if_contains("cells"); cells && cells->is_array()) {
    const json::array* was = ArrayAt(held_member, "cells");
    for (std::size_t c = 0; was != nullptr && c < cells->get_array().size() && c < was->size();
         ++c) {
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

// The PATCH body that gives the held block the edited block's content whole (no merge: the
// two texts are not one edited).
std::optional<json::object> TextBody(const EditEntry& held, const EditEntry& edited) {
  json::object member;
  if (const json::object* m = Member(edited.written)) member = *m;
  member.erase("children");
  json::object body;
  body[std::string(BlockType(held.fetched))] = std::move(member);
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

// What became of each block of one list, on both sides of the edit: the one structure every
// phase of the planner reads and refines.
struct Alignment {
  enum class Fate {
    kGone,       // old: deleted; new: written from the file
    kSame,       // unchanged, left alone
    kUpdated,    // changed in place (its text merged with what it held)
    kTakesText,  // the old first block takes the text of the new first one (see PlaceAboveFirst)
    kMoved,      // new only: re-created from the old block `other`, which is deleted
  };
  struct Slot {
    Fate fate = Fate::kGone;
    int other = -1;  // the block on the other side
  };
  std::vector<Slot> old_side, new_side;
  std::string anchor;  // what the blocks above the first one that stays are inserted after

  Alignment(std::size_t old_count, std::size_t new_count)
      : old_side(old_count), new_side(new_count) {}
  void Tie(std::size_t i, std::size_t j, Fate fate) {
    old_side[i] = {fate, static_cast<int>(j)};
    new_side[j] = {fate, static_cast<int>(i)};
  }
  void Untie(std::size_t i, std::size_t j) {
    old_side[i] = {};
    new_side[j] = {};
  }
  // Whether new block j stands where an old block stays.
  bool Stays(std::size_t j) const {
    return new_side[j].fate == Fate::kSame || new_side[j].fate == Fate::kUpdated ||
           new_side[j].fate == Fate::kTakesText;
  }
};
using Fate = Alignment::Fate;

class Planner {
 public:
  explicit Planner(EditPlan& plan) : plan_(plan) {}

  Result<void> List(const std::string& parent, const std::vector<EditEntry>& old,
                    const std::vector<EditEntry>& now) {
    Alignment al(old.size(), now.size());
    MatchSame(old, now, al);
    PairChanged(old, now, al);
    FindMoved(old, now, al);
    if (auto placed = PlaceAboveFirst(old, now, al); !placed) return placed;
    if (auto written = EmitWrites(parent, old, now, al); !written) return written;
    EmitDeletes(old, al);
    return {};
  }

 private:
  // Blocks that read the same on both sides, in order.
  static void MatchSame(const std::vector<EditEntry>& old, const std::vector<EditEntry>& now,
                        Alignment& al) {
    std::vector<std::string_view> old_keys, new_keys;
    old_keys.reserve(old.size());
    new_keys.reserve(now.size());
    for (const EditEntry& e : old) old_keys.push_back(e.key);
    for (const EditEntry& e : now) new_keys.push_back(e.key);
    KeySequence a, b;
    InternKeys(old_keys, new_keys, a, b);
    std::vector<int> a_to_b, b_to_a;
    DiffSequences(a, b, a_to_b, b_to_a);
    for (std::size_t i = 0; i < old.size(); ++i) {
      if (a_to_b[i] >= 0) al.Tie(i, static_cast<std::size_t>(a_to_b[i]), Fate::kSame);
    }
  }

  // Between two blocks that stayed, the changed ones pair up in order when their types allow
  // an update in place.
  static void PairChanged(const std::vector<EditEntry>& old, const std::vector<EditEntry>& now,
                          Alignment& al) {
    std::size_t i = 0, j = 0;
    std::vector<std::size_t> gap_old, gap_new;
    while (i < old.size() || j < now.size()) {
      gap_old.clear();
      gap_new.clear();
      while (i < old.size() && al.old_side[i].fate != Fate::kSame) gap_old.push_back(i++);
      while (j < now.size() && al.new_side[j].fate != Fate::kSame) gap_new.push_back(j++);
      for (std::size_t t = 0; t < gap_old.size() && t < gap_new.size(); ++t) {
        if (Pairable(old[gap_old[t]], now[gap_new[t]]))
          al.Tie(gap_old[t], gap_new[t], Fate::kUpdated);
      }
      if (i < old.size()) ++i;  // the matched pair that closes this gap
      if (j < now.size()) ++j;
    }
  }

  // A block that appears elsewhere than it stood was moved: it is re-created from what the
  // page holds, so its look and nested blocks come along.
  static void FindMoved(const std::vector<EditEntry>& old, const std::vector<EditEntry>& now,
                        Alignment& al) {
    std::unordered_multimap<std::string_view, int> gone;
    for (std::size_t i = 0; i < old.size(); ++i) {
      if (al.old_side[i].fate == Fate::kGone) gone.emplace(old[i].key, static_cast<int>(i));
    }
    for (std::size_t j = 0; j < now.size() && !gone.empty(); ++j) {
      if (al.new_side[j].fate != Fate::kGone) continue;
      if (auto found = gone.find(now[j].key); found != gone.end()) {
        al.new_side[j] = {Fate::kMoved, found->second};
        gone.erase(found);
      }
    }
  }

  // Nothing can be inserted before the first block of a list: blocks go after a block. When
  // the first block that stays is not the list's first, the new blocks above it go after the
  // old first block, which is deleted. When it is, and the new first block is of its type,
  // the old block takes the new text (keeping its ID) and its own text moves to a new block
  // below; otherwise it is re-created below the new blocks and the plan says so.
  Result<void> PlaceAboveFirst(const std::vector<EditEntry>& old, const std::vector<EditEntry>& now,
                               Alignment& al) {
    for (std::size_t j = 0; j < now.size(); ++j) {
      if (!al.Stays(j)) continue;
      if (j == 0) return {};
      const std::size_t i = static_cast<std::size_t>(al.new_side[j].other);
      if (i > 0) {  // the blocks above it go, and the new ones can follow the first of them
        al.anchor = old[0].id;
        return {};
      }
      if (TakesText(old[0], now[0], al.new_side[0].fate)) {
        const bool same = al.new_side[j].fate == Fate::kSame;
        al.Untie(0, j);
        al.Tie(0, 0, Fate::kTakesText);
        // Its own text: a copy of what it held, or the edited form when it was changed too.
        if (same) al.new_side[j] = {Fate::kMoved, 0};
        plan_.notes.push_back(DescribeBlock(old[0].fetched) +
                              " takes the new first line's text and its own text moves to a "
                              "new block below it (the service inserts blocks only after "
                              "another block)");
        return {};
      }
      if (al.new_side[j].fate == Fate::kUpdated) {  // written anew below the new blocks
        al.Untie(0, j);
        continue;
      }
      if (auto why = WhyNotRecreatable(old[0].fetched)) {
        return Fail("new blocks cannot go above " + DescribeBlock(old[0].fetched) +
                    ", the first block of its list: the service inserts blocks only after "
                    "another block, and " +
                    why->substr(why->find(": ") + 2) + ". Move the new lines below it");
      }
      al.anchor = old[0].id;
      al.Untie(0, j);
      al.new_side[j] = {Fate::kMoved, 0};
      plan_.notes.push_back(DescribeBlock(old[0].fetched) +
                            " is re-created below the new first lines and gets a new ID (the "
                            "service inserts blocks only after another block)");
      return {};
    }
    return {};
  }

  // Whether the old first block can take the text of the new first block in place.
  static bool TakesText(const EditEntry& held, const EditEntry& edited, Fate edited_fate) {
    if (edited_fate != Fate::kGone || held.marker || edited.marker) return false;
    const std::string_view type = BlockType(held.fetched);
    if (type != BlockType(edited.fetched) || !UpdatableInPlace(type) || type == "table")
      return false;
    if (HasChildren(held.fetched) || HasChildren(edited.fetched)) return false;
    return !WhyNotRecreatable(held.fetched);
  }

  static bool HasChildren(const json::object& block) {
    const json::value* flag = block.if_contains("has_children");
    return flag != nullptr && flag->is_bool() && flag->get_bool();
  }

  // Updates and inserts in page order, nested lists of updated blocks within.
  Result<void> EmitWrites(const std::string& parent, const std::vector<EditEntry>& old,
                          const std::vector<EditEntry>& now, const Alignment& al) {
    std::string prev;
    EditChange run;
    auto flush = [&] {
      if (run.blocks.empty()) return;
      run.kind = EditChange::Kind::kInsert;
      run.block_id = parent;
      run.after = prev.empty() ? al.anchor : prev;
      run.count = static_cast<int>(run.blocks.size());
      run.what = "insert of " +
                 (run.blocks.size() == 1 ? DescribeBlock(run.blocks[0].as_object())
                                         : std::to_string(run.blocks.size()) + " blocks") +
                 (run.after.empty() ? std::string(" at the end") : " after block " + run.after);
      plan_.changes.push_back(std::move(run));
      run = EditChange();
    };
    for (std::size_t j = 0; j < now.size(); ++j) {
      const Alignment::Slot& slot = al.new_side[j];
      switch (slot.fate) {
        case Fate::kSame:
          flush();
          prev = old[slot.other].id;
          continue;
        case Fate::kUpdated:
        case Fate::kTakesText: {
          flush();
          const EditEntry& held = old[slot.other];
          auto body =
              slot.fate == Fate::kUpdated ? UpdateBody(held, now[j]) : TextBody(held, now[j]);
          if (body) {
            EditChange update;
            update.kind = EditChange::Kind::kUpdate;
            update.block_id = held.id;
            update.body = std::move(*body);
            update.held = AsHeld(held.fetched);
            update.what = "update of " + DescribeBlock(held.fetched);
            plan_.changes.push_back(std::move(update));
          }
          if (slot.fate == Fate::kUpdated) {
            if (auto below =
                    List(held.id, HeldChildren(held.fetched), EditedChildren(now[j].written));
                !below) {
              return below;
            }
          }
          prev = held.id;
          continue;
        }
        case Fate::kMoved:
        case Fate::kGone: break;
      }
      const int from = slot.fate == Fate::kMoved ? slot.other : -1;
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
    }
    flush();
    return {};
  }

  void EmitDeletes(const std::vector<EditEntry>& old, const Alignment& al) {
    for (std::size_t i = 0; i < old.size(); ++i) {
      if (al.old_side[i].fate != Fate::kGone) continue;
      EditChange del;
      del.kind = EditChange::Kind::kDelete;
      del.block_id = old[i].id;
      del.held = AsHeld(old[i].fetched);
      del.what = "delete of " + DescribeBlock(old[i].fetched);
      NoteTrashed(old[i].fetched, old[i].fetched, del);
      plan_.changes.push_back(std::move(del));
    }
  }

  // A deleted child page or database is not only a line of this page: the page and what it
  // holds move to the trash. Said before anything is written, whether it is the deleted block
  // or nested in it.
  void NoteTrashed(const json::object& block, const json::object& deleted, EditChange& del) {
    const std::string_view type = BlockType(block);
    if (type == "child_page" || type == "child_database") {
      const json::object* member = Member(block);
      const std::string title(member != nullptr ? StringMember(*member, "title") : "");
      const std::string what =
          (type == "child_page" ? "child page " : "database ") + util::Quote(title);
      del.trashed.push_back(what);
      std::string note = what + " (id " + std::string(StringMember(block, "id")) + ")";
      if (&block != &deleted) note += ", inside " + DescribeBlock(deleted) + ",";
      note += " moves to the trash with everything in it";
      plan_.notes.push_back(std::move(note));
    }
    const json::value* children = block.if_contains("_children");
    if (children == nullptr || !children->is_array()) return;
    for (const json::value& child : children->get_array()) {
      if (child.is_object()) NoteTrashed(child.get_object(), deleted, del);
    }
  }

  EditPlan& plan_;
};

// What the plan sends is in the request form: the file's parser gives mentions the name they
// show (`plain_text`, so that they read back as shown), and a request has no such member.
void InRequestMember(json::object& member) {
  for (const char* key : {"rich_text", "caption"}) {
    if (json::value* rich = member.if_contains(key); rich && rich->is_array()) {
      for (json::value& item : rich->get_array()) {
        if (item.is_object()) item = WritableRichTextItem(item.get_object());
      }
    }
  }
  if (json::value* cells = member.if_contains("cells"); cells && cells->is_array()) {
    for (json::value& cell : cells->get_array()) {
      if (!cell.is_array()) continue;
      for (json::value& item : cell.get_array()) {
        if (item.is_object()) item = WritableRichTextItem(item.get_object());
      }
    }
  }
  if (json::value* children = member.if_contains("children"); children && children->is_array()) {
    for (json::value& child : children->get_array()) {
      if (json::object* block = child.if_object()) InRequestForm(*block);
    }
  }
}

void InRequestForm(json::object& block) {
  const std::string type(BlockType(block));
  if (json::value* member = type.empty() ? nullptr : block.if_contains(type);
      member != nullptr && member->is_object()) {
    InRequestMember(member->get_object());
  }
}

}  // namespace

Result<EditPlan> PlanEdit(const std::string& page_id, const std::vector<EditEntry>& old,
                          const std::vector<EditEntry>& now) {
  EditPlan plan;
  Planner planner(plan);
  if (auto done = planner.List(page_id, old, now); !done) return std::unexpected(done.error());
  for (EditChange& change : plan.changes) {
    for (json::value& block : change.blocks) {
      if (json::object* written = block.if_object()) InRequestForm(*written);
    }
    if (change.kind == EditChange::Kind::kUpdate) {
      for (auto& [type, member] : change.body) {
        if (json::object* m = member.if_object()) InRequestMember(*m);
      }
    }
  }
  return plan;
}

std::string DescribeChanges(const EditPlan& plan, std::size_t applied, std::size_t partial) {
  std::size_t changed = 0, added = 0, removed = 0;
  bool renamed = false;
  if (applied < plan.changes.size() && plan.changes[applied].kind == EditChange::Kind::kInsert) {
    added += partial;
  }
  for (std::size_t k = 0; k < applied && k < plan.changes.size(); ++k) {
    const EditChange& change = plan.changes[k];
    switch (change.kind) {
      case EditChange::Kind::kUpdate: changed += static_cast<std::size_t>(change.count); break;
      case EditChange::Kind::kInsert: added += static_cast<std::size_t>(change.count); break;
      case EditChange::Kind::kDelete: removed += static_cast<std::size_t>(change.count); break;
      case EditChange::Kind::kTitle: renamed = true; break;
    }
  }
  return std::to_string(changed) + " changed, " + std::to_string(added) + " added, " +
         std::to_string(removed) + " removed" + (renamed ? ", title renamed" : "");
}

std::vector<std::string> TrashedBy(const EditPlan& plan, std::size_t applied) {
  std::vector<std::string> trashed;
  for (std::size_t k = 0; k < applied && k < plan.changes.size(); ++k) {
    const auto& these = plan.changes[k].trashed;
    trashed.insert(trashed.end(), these.begin(), these.end());
  }
  return trashed;
}

std::string DescribeTrashed(const std::vector<std::string>& trashed) {
  constexpr std::size_t kNamed = 3;
  std::string out;
  for (std::size_t k = 0; k < trashed.size() && k < kNamed; ++k) {
    if (k > 0) out += k + 1 == trashed.size() ? " and " : ", ";
    out += trashed[k];
  }
  if (trashed.size() > kNamed) out += " and " + std::to_string(trashed.size() - kNamed) + " more";
  return out;
}

std::size_t CountWrites(const EditPlan& plan) {
  std::size_t writes = 0;
  for (const EditChange& change : plan.changes) {
    writes += change.kind == EditChange::Kind::kInsert ? CountBlocks(change.blocks) : 1;
  }
  return writes;
}

}  // namespace quillet::content
