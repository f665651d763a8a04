/*
 * Copies blocks to a new place and undoes the copy when it fails part way. A fetched tree carries
 * its nested blocks under `_children`; it is tested for parts that cannot be written, then rebuilt
 * in request form with the children under the type's member. Writing goes level by level: a batch
 * is sent, the ids in its reply are matched to its blocks by position, and those ids become the
 * parents of the next level. On failure the top-level ids collected so far, plus those found by
 * reading the parent back, are deleted, and what could not be settled is told in the error and the
 * report.
 */
#include "content/block_copy.h"

#include <algorithm>
#include <boost/json/serialize.hpp>
#include <optional>
#include <utility>

#include "client/client.h"
#include "content/append_children.h"
#include "content/block_text.h"
#include "content/block_tree.h"
#include "content/rich_text_merge.h"
#include "core/error_note.h"
#include "util/text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

bool IsMedia(std::string_view type) {
  return type == "image" || type == "video" || type == "file" || type == "pdf" || type == "audio";
}

// The pointer goes into `block` and is valid only as long as that object is unchanged. Null covers
// a missing type, a missing member and a member that is no object.
const json::object* Member(const json::object& block) {
  const std::string_view type = BlockType(block);
  const json::value* member = type.empty() ? nullptr : block.if_contains(type);
  return member != nullptr && member->is_object() ? &member->get_object() : nullptr;
}

// The reason a block of this type cannot be written again, empty when it can.
std::string_view TypeRefusal(std::string_view type) {
  if (type == "child_page") return "a page moves only as a page, not inside another block";
  if (type == "child_database") return "a database cannot be copied";
  if (type == "synced_block") return "a synced block cannot be copied without breaking its sync";
  if (type == "link_preview") return "link previews are made by the service, not written";
  if (type == "column_list" || type == "column") return "column layouts cannot be copied";
  // A block without a type is refused here as well, so the code after a passed check can count on
  // a type name.
  if (type == "unsupported" || type == "template" || type.empty()) {
    return "the service does not let this block be written";
  }
  return {};
}

// Gives the first reason found, or an empty view when nothing stands in the way; a missing or
// non-array value counts as no text at all. Items that are not mentions are passed over.
std::string_view RichTextRefusal(const json::value* rich) {
  if (rich == nullptr || !rich->is_array()) return {};
  for (const json::value& element : rich->get_array()) {
    const json::object* item = element.if_object();
    const json::object* mention =
        item != nullptr && item->if_contains("mention") && item->at("mention").is_object()
            ? &item->at("mention").get_object()
            : nullptr;
    if (mention == nullptr) continue;
    const std::string_view kind = StringMember(*mention, "type");
    if (kind == "link_preview" || kind == "template_mention") {
      return "its text holds a mention the service does not let be written";
    }
  }
  return {};
}

// Takes a pointer so that the result of `if_contains` can be handed over directly: null and
// non-array values are left as they are. Items are replaced in place, so their order stays.
void CleanRichText(json::value* rich) {
  if (rich == nullptr || !rich->is_array()) return;
  for (json::value& element : rich->get_array()) {
    if (element.is_object()) element = WritableRichTextItem(element.get_object());
  }
}

// Keeps one entry per result, empty where a result has no id, so that entry k still belongs to
// block k of the batch. WriteLevel refuses a wrong count and an empty entry separately.
std::vector<std::string> CreatedIds(const json::object& reply) {
  std::vector<std::string> ids;
  const json::value* results = reply.if_contains("results");
  if (results == nullptr || !results->is_array()) return ids;
  for (const json::value& block : results->get_array()) {
    const json::object* obj = block.if_object();
    ids.emplace_back(obj != nullptr ? StringMember(*obj, "id") : std::string_view());
  }
  return ids;
}

// Either flag set to true is enough; an absent flag or one that is not a boolean counts as not in
// the trash.
bool InTrash(const json::object& block) {
  for (std::string_view key : {"archived", "in_trash"}) {
    const json::value* v = block.if_contains(key);
    if (v != nullptr && v->is_bool() && v->get_bool()) return true;
  }
  return false;
}

std::string Joined(const std::vector<std::string>& ids) {
  std::string out;
  for (const std::string& id : ids) out += (out.empty() ? "" : ", ") + id;
  return out;
}

// The service's limits on one request, as append_children keeps to them.
constexpr std::size_t kMaxBlocksPerRequest = 1000;
// Measured over the serialized blocks alone, without the body around them. A single block above
// this size is still sent, in a batch of its own.
constexpr std::size_t kMaxBatchBytes = 400 * 1024;

// One block of a level as its request carries it, and what goes under it afterwards.
struct LevelBlock {
  json::object block;
  json::array later;  // written under the created block, one level per request
  // Blocks this entry adds to a request: itself and the table rows left inline, so a table of 250
  // rows counts 101.
  std::size_t count = 1;
  std::size_t bytes = 0;
};

// The block without its children, except a table's rows, which the service wants with the
// table itself: the first 100 go with it, the rest are appended to it.
LevelBlock Split(const json::object& source) {
  LevelBlock out;
  out.block = source;
  const std::string type(BlockType(source));
  if (json::value* member = out.block.if_contains(type); member && member->is_object()) {
    json::value* kids = member->get_object().if_contains("children");
    if (kids != nullptr && kids->is_array()) {
      json::array& children = kids->get_array();
      // A table of 250 rows keeps 100 and leaves 150 for `later`; a paragraph with 3 children
      // keeps none and leaves all 3.
      const std::size_t inline_count =
          type == "table" ? std::min(children.size(), kMaxChildrenPerRequest) : 0;
      for (std::size_t i = inline_count; i < children.size(); ++i) {
        out.later.push_back(std::move(children[i]));
      }
      // The tail was moved from just above, so these elements are only husks and must go before
      // the block is serialized.
      children.erase(children.begin() + static_cast<std::ptrdiff_t>(inline_count), children.end());
      out.count += inline_count;
      // Without this a block whose children all went to `later` would be sent with an empty
      // `children` array.
      if (children.empty()) member->get_object().erase("children");
    }
  }
  // Taken after the split, so that the size is that of what the request carries and not of the
  // whole subtree.
  out.bytes = json::serialize(out.block).size();
  return out;
}

// Writes one level under `parent` and, after each batch, the levels below it. The ids this
// level created go to `created`, batch by batch. When the failing request is this level's
// own and may have been applied, `lost` (when given) gets the blocks it carried.
Result<void> WriteLevel(client::Client& c, std::string_view parent, std::string_view after,
                        const json::array& blocks, std::vector<std::string>& created,
                        std::optional<json::array>* lost) {
  const std::string path = "/v1/blocks/" + util::PathEscape(parent) + "/children";
  std::vector<LevelBlock> level;
  level.reserve(blocks.size());
  for (const json::value& element : blocks) {
    if (const json::object* block = element.if_object()) level.push_back(Split(*block));
  }
  // Holds the place for the next batch only. After a batch it becomes the id of the last block
  // created, so later batches follow on in order even when the first went to the start or the end
  // of the parent.
  std::string position(after);
  std::size_t next = 0;
  do {
    std::size_t end = next, count = 0, bytes = 0;
    // The first block of a batch is taken whatever its size, otherwise `end` would stay at `next`
    // and the loop would never get on. The others must keep within all three limits: of tables
    // counting 101 blocks each, nine fit (909), as a tenth would make 1010.
    while (end < level.size() && end - next < kMaxChildrenPerRequest &&
           (end == next || (count + level[end].count <= kMaxBlocksPerRequest &&
                            bytes + level[end].bytes <= kMaxBatchBytes))) {
      count += level[end].count;
      bytes += level[end].bytes;
      ++end;
    }
    json::object body;
    // The reference is used only until the position is put in: adding a member to a Boost.JSON
    // object can move the values it holds. `lose` therefore looks `children` up again.
    json::array& batch = body["children"].emplace_array();
    for (std::size_t i = next; i < end; ++i) batch.push_back(level[i].block);
    if (position == kStartOfParent) {
      PutStartPosition(body);
    } else if (!position.empty()) {
      PutAppendPosition(c, body, position);
    }
    auto reply = c.Patch(path, body);
    // Past this point the service has written the batch; a reply that does not say what it
    // made is as good as a lost one.
    auto lose = [&](const Error& e) -> Result<void> {
      if (lost != nullptr && MayHaveBeenApplied(e)) *lost = body.at("children").as_array();
      return std::unexpected(e);
    };
    if (!reply) return lose(reply.error());
    auto decoded = client::DecodeObject(*reply);
    if (!decoded) return lose(Error("parse response: " + decoded.error().message()));
    std::vector<std::string> ids = CreatedIds(*decoded);
    // Ids are tied to blocks by position alone, so with a different count the nested blocks could
    // end up under the wrong parent.
    if (ids.size() != end - next) {
      return lose(Error("the reply lists " + std::to_string(ids.size()) + " created blocks of " +
                        std::to_string(end - next)));
    }
    // An empty id would give a path without a parent for the nested blocks, and as `position` it
    // would mean the end of the parent.
    if (std::find(ids.begin(), ids.end(), std::string()) != ids.end()) {
      return lose(Error("the reply lists a created block without an id"));
    }
    // Recorded before anything is written below these blocks, so that a failure further down still
    // leaves the caller their ids to delete.
    created.insert(created.end(), ids.begin(), ids.end());
    for (std::size_t i = next; i < end; ++i) {
      if (level[i].later.empty()) continue;
      // What goes wrong below goes with the block it is under, which the caller removes.
      std::vector<std::string> below;
      // `ids` starts anew with each batch while `i` runs over the level: with `next` at 100, block
      // 103 has `ids[3]`. The empty position appends, which puts a table's rows past the first 100
      // below those sent with it. Neither `below` nor a lost batch is passed up, since the block
      // above them is already in `created`.
      if (auto written = WriteLevel(c, ids[i - next], "", level[i].later, below, nullptr);
          !written) {
        return written;
      }
    }
    position = ids.back();
    next = end;
  } while (next < level.size());
  return {};
}

// Among the parent's children now, the blocks a lost batch wrote: those neither there
// before (`present`) nor known as created. They are the batch's only when they are of its
// types in its order.
struct Written {
  // While this is false the other two members say nothing.
  bool read = false;     // the children could be read
  bool matches = false;  // what is new is the batch's (or nothing is new)
  std::vector<std::string> ids;
};

// Takes the children as they stand now, leaves out those in the trash, without an id, in `present`
// or in `created`, and compares the types of the rest with the batch from its first block on. For
// a batch of paragraph, to_do, quote, a new paragraph and to_do match; a lone new to_do does not.
Written FindWritten(client::Client& c, std::string_view parent,
                    const std::vector<std::string>& present,
                    const std::vector<std::string>& created, const json::array& batch) {
  Written out;
  auto children = FetchBlockChildren(c, parent, "", true);
  if (!children) return out;
  out.read = true;
  std::vector<std::string_view> types;
  for (const json::value& child : *children) {
    const json::object* block = child.if_object();
    if (block == nullptr || InTrash(*block)) continue;
    const std::string id(StringMember(*block, "id"));
    if (id.empty() || std::ranges::find(present, id) != present.end() ||
        std::ranges::find(created, id) != created.end()) {
      continue;
    }
    out.ids.push_back(id);
    types.push_back(BlockType(*block));
  }
  // More new blocks than were sent cannot all come from this batch.
  out.matches = out.ids.size() <= batch.size();
  for (std::size_t i = 0; out.matches && i < out.ids.size(); ++i) {
    const json::object* sent = batch[i].if_object();
    out.matches = sent != nullptr && BlockType(*sent) == types[i];
  }
  return out;
}

}  // namespace

// With `depth` 2 the children and grandchildren are fetched. A block at the cut-off keeps
// `has_children` true without `_children`, which WhyNotRecreatable then takes as nested blocks
// that could not be read. After a failure, blocks handled earlier in the list keep the `_children`
// they were given.
Result<void> FetchSubtrees(client::Client& c, json::array& blocks, int depth) {
  if (depth <= 0) return {};
  for (json::value& element : blocks) {
    json::object* block = element.if_object();
    if (block == nullptr) continue;
    const json::value* has = block->if_contains("has_children");
    if (has == nullptr || !has->is_bool() || !has->get_bool()) continue;
    const std::string_view type = BlockType(*block);
    if (type == "child_page" || type == "child_database" || type == "synced_block" ||
        type == "column_list" || type == "column" || type == "link_preview" ||
        type == "unsupported") {
      continue;
    }
    const std::string id(StringMember(*block, "id"));
    if (id.empty()) continue;
    auto children = FetchBlockChildren(c, id, "", true);
    if (!children) return std::unexpected(children.error());
    if (auto below = FetchSubtrees(c, *children, depth - 1); !below) return below;
    (*block)["_children"] = std::move(*children);
  }
  return {};
}

// A member that is not a string reads as empty too. The view points into `o`, so copy it before
// `o` changes or goes away.
std::string_view StringMember(const json::object& o, std::string_view key) {
  const json::value* v = o.if_contains(key);
  return v != nullptr && v->is_string() ? std::string_view(v->get_string()) : std::string_view();
}

// The tests run from the type down to the nested blocks and the first reason found is kept.
// Descendants are searched depth first, and the text then names the descendant at fault, not the
// block asked about.
std::optional<std::string> WhyNotRecreatable(const json::object& fetched) {
  const std::string_view type = BlockType(fetched);
  std::string_view why = TypeRefusal(type);
  const json::object* member = Member(fetched);
  // Only media whose member says `file` is refused; with another kind of source the member can be
  // written again as it is.
  if (why.empty() && IsMedia(type) && member != nullptr &&
      StringMember(*member, "type") == "file") {
    why = "the file is held by the service under a link that expires";
  }
  if (why.empty() && member != nullptr) why = RichTextRefusal(member->if_contains("rich_text"));
  const json::value* has_children = fetched.if_contains("has_children");
  const json::value* children = fetched.if_contains("_children");
  if (why.empty() && has_children != nullptr && has_children->is_bool() &&
      has_children->get_bool() && (children == nullptr || !children->is_array())) {
    why = "its nested blocks could not be read";
  }
  // The planner in block_diff.cpp looks for the ": " put here to take the reason alone, so the
  // separator has to stay.
  if (!why.empty()) return DescribeBlock(fetched) + ": " + std::string(why);
  if (children != nullptr && children->is_array()) {
    for (const json::value& child : children->get_array()) {
      if (!child.is_object()) continue;
      if (auto refused = WhyNotRecreatable(child.get_object())) return refused;
    }
  }
  return std::nullopt;
}

// Meant for blocks that WhyNotRecreatable lets pass; nothing is refused here. The type's member is
// copied whole and then cleaned, whereas the block around it is built anew from `object`, `type`
// and that member, so the old id and `has_children` do not come along.
json::object WritableCopy(const json::object& fetched) {
  const std::string type(BlockType(fetched));
  json::object member;
  if (const json::object* held = Member(fetched)) member = *held;
  CleanRichText(member.if_contains("rich_text"));
  CleanRichText(member.if_contains("caption"));
  // A table row holds an array of cells, each a rich-text array of its own, hence the extra loop.
  if (json::value* cells = member.if_contains("cells"); cells && cells->is_array()) {
    for (json::value& cell : cells->get_array()) CleanRichText(&cell);
  }
  if (const json::value* children = fetched.if_contains("_children");
      children && children->is_array() && !children->get_array().empty()) {
    json::array copies;
    for (const json::value& child : children->get_array()) {
      if (child.is_object()) copies.emplace_back(WritableCopy(child.get_object()));
    }
    member["children"] = std::move(copies);
  }
  json::object block;
  block["object"] = "block";
  block["type"] = type;
  block[type] = std::move(member);
  return block;
}

Removal RemoveBlock(client::Client& c, std::string_view id, std::optional<Error>* failure) {
  auto deleted = c.Delete("/v1/blocks/" + util::PathEscape(id));
  if (deleted) return Removal::kRemoved;
  // Set before the read-back, so `failure` can hold an error although the result is kRemoved.
  if (failure != nullptr) *failure = deleted.error();
  auto back = c.GetBlock(id);
  // Any failed read ends here, whatever its cause: it is not taken as proof that the block is
  // gone.
  if (!back) return Removal::kUnknown;
  return InTrash(*back) ? Removal::kRemoved : Removal::kStands;
}

// For an answer from the service, 400 to 499 gives false: 404 is a refusal, while 503 or 200
// leaves it open.
bool MayHaveBeenApplied(const Error& e) {
  if (e.kind() != ErrorKind::kService) return true;
  const long status = e.service().status;
  return status < 400 || status >= 500;
}

Result<std::vector<std::string>> WriteBlockTree(client::Client& c, std::string_view parent,
                                                std::string_view after, const json::array& blocks,
                                                const std::vector<std::string>* present,
                                                TreeWriteReport* report) {
  TreeWriteReport own;
  // With no report asked for, the facts go to a local one, so the code below needs no null checks.
  // The reset clears what an earlier call left in a reused report.
  TreeWriteReport& facts = report != nullptr ? *report : own;
  facts = {};
  std::vector<std::string> created;
  std::optional<json::array> lost;
  auto written = WriteLevel(c, parent, after, blocks, created, &lost);
  if (written) return created;

  // The blocks to remove: those the replies named, and those a lost write is read back to
  // have made. A block not known to be this call's is never deleted.
  std::string note;
  // Top-level ids are enough: what was nested goes to the trash with the block above it.
  std::vector<std::string> remove = created;
  bool found_more = false;
  if (lost) {
    const std::string where = "under " + std::string(parent) +
                              (after.empty()             ? std::string()
                               : after == kStartOfParent ? std::string(" at its start")
                                                         : " after " + std::string(after));
    if (present == nullptr) {
      facts.unknown = true;
      note += " (the service may have written the blocks nonetheless: look " + where + ")";
    } else if (Written found = FindWritten(c, parent, *present, created, *lost); !found.read) {
      facts.unknown = true;
      note += " (whether the service wrote the blocks nonetheless could not be read back: look " +
              where + ")";
    } else if (!found.matches) {
      // Someone else's blocks may be among them: none is deleted.
      facts.unknown = true;
      note += " (blocks the service may have written nonetheless were left " + where + ": " +
              Joined(found.ids) + ")";
    } else {
      // Found blocks are deleted along with the known ones; an empty list means the lost batch
      // left nothing to remove.
      found_more = !found.ids.empty();
      remove.insert(remove.end(), found.ids.begin(), found.ids.end());
    }
  }
  for (const std::string& id : remove) {
    // Both kStands and kUnknown count as left behind, so the caller hears of a block whose fate is
    // not known.
    if (RemoveBlock(c, id) != Removal::kRemoved) facts.left.push_back(id);
  }
  if (!facts.left.empty()) {
    note += " (the partial copy could not be removed: " + Joined(facts.left) + " under " +
            std::string(parent) + ")";
  } else if (found_more) {
    note += " (what the service wrote nonetheless was removed again)";
  }
  return std::unexpected(WithNote(written.error(), note));
}

// A `title` wins over rich text. Otherwise the items' texts are joined, from `plain_text` as in
// fetched blocks or from `text.content` as in blocks made for a request, so both forms can be
// described.
std::string DescribeBlock(const json::object& block) {
  const std::string_view type = BlockType(block);
  std::string text;
  if (const json::object* member = Member(block)) {
    text = StringMember(*member, "title");
    if (text.empty()) {
      if (const json::value* rich = member->if_contains("rich_text"); rich && rich->is_array()) {
        for (const json::value& element : rich->get_array()) {
          const json::object* item = element.if_object();
          if (item == nullptr) continue;
          if (item->contains("plain_text")) {
            text += StringMember(*item, "plain_text");
          } else if (const json::value* t = item->if_contains("text"); t && t->is_object()) {
            text += StringMember(t->get_object(), "content");
          }
        }
      }
    }
  }
  std::string out(type.empty() ? std::string_view("block") : type);
  if (!text.empty()) {
    constexpr std::size_t kShown = 30;
    // The ellipsis is added only when `cut` falls short of the text's end; a text that fits is
    // quoted whole.
    const std::size_t cut = util::CutAtCharBoundary(text, kShown);
    out += " " + util::Quote(cut < text.size() ? text.substr(0, cut) + "…" : text);
  }
  // Blocks not yet written have no id, and the description then ends with the text.
  if (const std::string_view id = StringMember(block, "id"); !id.empty()) {
    out += " (id " + std::string(id) + ")";
  }
  return out;
}

}  // namespace quillet::content
