/*
 * Reads block subtrees, decides whether they can be written again, and writes copies under another
 * parent. FetchSubtrees stores each block's children under "_children". It has to run first,
 * because WhyNotRecreatable refuses a block that reports children but has none stored.
 * WritableCopy then turns the stored tree into blocks fit for a request and does no refusing
 * itself, so the check belongs before it. WriteBlockTree sends those copies level by level and,
 * when a later step fails, tries to delete the blocks whose ids it has.
 */
#include "content/block_copy.h"

#include <boost/json/serialize.hpp>
#include <utility>

#include "client/client.h"
#include "content/append_children.h"
#include "content/block_text.h"
#include "content/block_tree.h"
#include "content/rich_text_merge.h"
#include "util/text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

bool IsMedia(std::string_view type) {
  return type == "image" || type == "video" || type == "file" || type == "pdf" || type == "audio";
}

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
  if (type == "unsupported" || type == "template" || type.empty()) {
    return "the service does not let this block be written";
  }
  return {};
}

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

void CleanRichText(json::value* rich) {
  if (rich == nullptr || !rich->is_array()) return;
  for (json::value& element : rich->get_array()) {
    if (element.is_object()) element = WritableRichTextItem(element.get_object());
  }
}

std::vector<std::string> CreatedIds(const json::object& reply) {
  std::vector<std::string> ids;
  const json::value* results = reply.if_contains("results");
  if (results == nullptr || !results->is_array()) return ids;
  for (const json::value& block : results->get_array()) {
    const json::object* obj = block.if_object();
    // An entry without an id still takes a slot, so index i here stays the i-th block of the
    // reply.
    ids.emplace_back(obj != nullptr ? StringMember(*obj, "id") : std::string_view());
  }
  return ids;
}

// Deletes the blocks a failed write created; says what could not be removed.
std::string RollBack(client::Client& c, const std::vector<std::string>& created) {
  std::string left;
  // A failed delete is noted and the remaining ids are still tried.
  for (const std::string& id : created) {
    if (id.empty()) continue;
    if (!c.Delete("/v1/blocks/" + util::PathEscape(id))) left += (left.empty() ? "" : ", ") + id;
  }
  return left;
}

}  // namespace

// `depth` is the number of levels to load. With 2, children and grandchildren are read; a
// grandchild with children of its own gets no "_children", and WhyNotRecreatable then refuses it
// instead of letting it be copied without them.
Result<void> FetchSubtrees(client::Client& c, json::array& blocks, int depth) {
  if (depth <= 0) return {};
  for (json::value& element : blocks) {
    json::object* block = element.if_object();
    if (block == nullptr) continue;
    const json::value* has = block->if_contains("has_children");
    if (has == nullptr || !has->is_bool() || !has->get_bool()) continue;
    const std::string_view type = BlockType(*block);
    // TypeRefusal turns down each of these types, so reading their children would be wasted
    // requests.
    if (type == "child_page" || type == "child_database" || type == "synced_block" ||
        type == "column_list" || type == "column" || type == "link_preview" ||
        type == "unsupported") {
      continue;
    }
    const std::string id(StringMember(*block, "id"));
    if (id.empty()) continue;
    auto children = fetchBlockChildren(c, id, "", true);
    if (!children) return std::unexpected(children.error());
    if (auto below = FetchSubtrees(c, *children, depth - 1); !below) return below;
    (*block)["_children"] = std::move(*children);
  }
  return {};
}

// The view points into `o` and lasts only as long as that string does. Missing, non-string and
// empty members look the same to the caller.
std::string_view StringMember(const json::object& o, std::string_view key) {
  const json::value* v = o.if_contains(key);
  return v != nullptr && v->is_string() ? std::string_view(v->get_string()) : std::string_view();
}

// The first reason found is the one reported: type, then a file held by the service, then
// mentions, then unread children. Only a block that passes has its children checked, and the
// answer then describes the nested block that was refused.
std::optional<std::string> WhyNotRecreatable(const json::object& fetched) {
  const std::string_view type = BlockType(fetched);
  std::string_view why = TypeRefusal(type);
  const json::object* member = Member(fetched);
  if (why.empty() && IsMedia(type) && member != nullptr && StringMember(*member, "type") == "file") {
    why = "the file is held by the service under a link that expires";
  }
  if (why.empty() && member != nullptr) why = RichTextRefusal(member->if_contains("rich_text"));
  const json::value* has_children = fetched.if_contains("has_children");
  const json::value* children = fetched.if_contains("_children");
  if (why.empty() && has_children != nullptr && has_children->is_bool() &&
      has_children->get_bool() && (children == nullptr || !children->is_array())) {
    why = "its nested blocks could not be read";
  }
  if (!why.empty()) return DescribeBlock(fetched) + ": " + std::string(why);
  if (children != nullptr && children->is_array()) {
    for (const json::value& child : children->get_array()) {
      if (!child.is_object()) continue;
      if (auto refused = WhyNotRecreatable(child.get_object())) return refused;
    }
  }
  return std::nullopt;
}

json::object WritableCopy(const json::object& fetched) {
  const std::string type(BlockType(fetched));
  json::object member;
  // Works on a copy of the member, so `fetched` stays as it was read.
  if (const json::object* held = Member(fetched)) member = *held;
  CleanRichText(member.if_contains("rich_text"));
  CleanRichText(member.if_contains("caption"));
  if (json::value* cells = member.if_contains("cells"); cells && cells->is_array()) {
    for (json::value& cell : cells->get_array()) CleanRichText(&cell);
  }
  // Children move from "_children" beside the type member to "children" inside it, where
  // WriteBlockTree looks for them.
  if (const json::value* children = fetched.if_contains("_children");
      children && children->is_array() && !children->get_array().empty()) {
    json::array copies;
    for (const json::value& child : children->get_array()) {
      if (child.is_object()) copies.emplace_back(WritableCopy(child.get_object()));
    }
    member["children"] = std::move(copies);
  }
  // Built from nothing, so the id, "has_children" and other outer members of the fetched block
  // stay behind.
  json::object block;
  block["object"] = "block";
  block["type"] = type;
  block[type] = std::move(member);
  return block;
}

// Creates one level, then each block's children under the id that block was given, and returns the
// ids of this level in order. `blocks` must hold objects only, since `as_object` throws on
// anything else.
Result<std::vector<std::string>> WriteBlockTree(client::Client& c, std::string_view parent,
                                                std::string_view after,
                                                const json::array& blocks) {
  // This level without its children, except a table's rows, which the service wants with
  // the table itself.
  json::array level;
  level.reserve(blocks.size());
  std::vector<const json::array*> nested;
  for (const json::value& element : blocks) {
    json::object block = element.as_object();
    const std::string type(BlockType(block));
    const json::array* children = nullptr;
    if (json::value* member = block.if_contains(type); member && member->is_object()) {
      const json::value* kids = member->get_object().if_contains("children");
      if (kids != nullptr && kids->is_array() && type != "table") {
        // Points into the caller's `blocks`, because the local copy loses its children on the next
        // line.
        children = &element.as_object().at(type).as_object().at("children").as_array();
        member->get_object().erase("children");
      }
    }
    // Pushed for blocks without children too, so that nested[i], level[i] and created[i] stand for
    // the same block.
    nested.push_back(children);
    level.emplace_back(std::move(block));
  }
  const std::string_view* position = after.empty() ? nullptr : &after;
  auto reply = AppendChildren(c, parent, level, position);
  if (!reply) return std::unexpected(reply.error());
  auto decoded = client::DecodeObject(*reply);
  std::vector<std::string> created = decoded ? CreatedIds(*decoded) : std::vector<std::string>();
  // Deletes this level's known blocks before failing, and adds to the message the ids that could
  // not be deleted.
  auto fail = [&](std::string message) -> Result<std::vector<std::string>> {
    const std::string left = RollBack(c, created);
    if (!left.empty()) message += " (the partial copy could not be removed: " + left + ")";
    return Fail(std::move(message));
  };
  if (!decoded) return fail("parse response: " + decoded.error().message());
  // With a different count the index no longer tells which id belongs to which block, and children
  // could end up under the wrong parent.
  if (created.size() != level.size()) {
    return fail("the reply lists " + std::to_string(created.size()) + " created blocks of " +
                std::to_string(level.size()));
  }
  for (std::size_t i = 0; i < nested.size(); ++i) {
    if (nested[i] == nullptr || nested[i]->empty()) continue;
    if (created[i].empty()) return fail("the reply lists a created block without an id");
    // Undoing runs from the inside out: when a nested call ends in its own `fail`, it has tried to
    // delete its blocks before this level deletes the parents.
    auto below = WriteBlockTree(c, created[i], "", *nested[i]);
    if (!below) return fail(below.error().message());
  }
  return created;
}

std::string DescribeBlock(const json::object& block) {
  const std::string_view type = BlockType(block);
  std::string text;
  if (const json::object* member = Member(block)) {
    // A title, when there is one, is used alone; otherwise the text of the rich-text items is
    // joined.
    text = StringMember(*member, "title");
    if (text.empty()) {
      if (const json::value* rich = member->if_contains("rich_text"); rich && rich->is_array()) {
        for (const json::value& element : rich->get_array()) {
          const json::object* item = element.if_object();
          if (item == nullptr) continue;
          // An item without "plain_text" falls back to the content of its "text" object, so blocks
          // built for a request can be described too.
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
    // A cut below the full size means text was dropped, and only then is the ellipsis added.
    const std::size_t cut = util::CutAtCharBoundary(text, kShown);
    out += " " + util::Quote(cut < text.size() ? text.substr(0, cut) + "…" : text);
  }
  if (const std::string_view id = StringMember(block, "id"); !id.empty()) {
    out += " (id " + std::string(id) + ")";
  }
  return out;
}

}  // namespace quillet::content
