#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <vector>

#include "commands/block/verbs.h"
#include "content/block_copy.h"
#include "content/block_text.h"
#include "content/block_tree.h"
#include "core/error_note.h"
#include "core/try.h"
#include "render/json.h"
#include "util/resolve_id.h"
#include "util/safe_text.h"
#include "util/text.h"

namespace quillet::commands {

namespace json = boost::json;

namespace {

// Nested blocks deeper than this are not copied: the move is refused instead.
constexpr int kMoveDepth = 32;

// The block's parent page, else its parent block; empty when it has neither (a database row).
std::string ParentOf(const json::object& block) {
  const json::value* parent = block.if_contains("parent");
  if (parent == nullptr || !parent->is_object()) return {};
  const json::object& p = parent->get_object();
  // The order of the keys is the order of preference: page_id is tried first, and block_id counts
  // only when page_id is missing or not a string.
  for (std::string_view key : {"page_id", "block_id"}) {
    const json::value* v = p.if_contains(key);
    if (v != nullptr && v->is_string()) return std::string(v->get_string());
  }
  return {};
}

// The id of the sibling before `before_id` among the parent's children. Under 2022-06-28 the
// service inserts only after a block, so a place before the first child cannot be reached;
// under 2026-03-11 (`can_start`) it is content::kStartOfParent.
// The moved block itself does not count: it leaves its place.
Result<std::string> PositionBefore(const json::array& children, const std::string& parent,
                                   const std::string& before_id, const std::string& moved_id,
                                   bool can_start) {
  std::string previous;
  for (const json::value& child : children) {
    const json::object* obj = child.if_object();
    const std::string_view id = obj != nullptr ? content::StringMember(*obj, "id") : "";
    if (id == before_id) {
      if (previous.empty()) {
        if (can_start) return std::string(content::kStartOfParent);
        return Fail("cannot place a block before " + before_id +
                    ", the first block of its parent: blocks can only be inserted after another "
                    "block (use --after, or --parent alone to put it at the end)");
      }
      return previous;
    }
    if (id != moved_id) previous = id;
  }
  return Fail("block " + before_id + " is not a child of " + parent);
}

std::vector<std::string> IdsOf(const json::array& children) {
  std::vector<std::string> ids;
  for (const json::value& child : children) {
    const json::object* obj = child.if_object();
    if (obj != nullptr) ids.emplace_back(content::StringMember(*obj, "id"));
  }
  return ids;
}

// The message without its hint line: for a note that goes on.
std::string_view WithoutHint(const std::string& message) {
  return std::string_view(message).substr(0, message.find(kHintMark));
}

// Tells whether the block or anything nested in it has this ID, by walking down the "_children"
// arrays. It sees only what was fetched into the tree, so the subtree must be loaded before the
// call. A block without such an array counts as a leaf.
bool Holds(const json::object& block, std::string_view id) {
  if (content::StringMember(block, "id") == id) return true;
  const json::value* children = block.if_contains("_children");
  if (children == nullptr || !children->is_array()) return false;
  for (const json::value& child : children->get_array()) {
    if (child.is_object() && Holds(child.get_object(), id)) return true;
  }
  return false;
}

// A page is moved as a page: same id, placed at the end of its new parent.
Result<void> MovePage(const BlockMoveOptions& opts, Session& s, client::Client& c,
                      const std::string& page_id, const std::string& parent) {
  // Refused before the request, so that a position the user asked for is not dropped silently.
  if (!opts.after.empty() || !opts.before.empty()) {
    return Fail(
        "a child page moves as a page, which its new parent shows at the end: --after and "
        "--before cannot place it (use --parent alone)");
  }
  json::object body{{"parent", json::object{{"page_id", parent}}}};
  auto reply = c.Post("/v1/pages/" + util::PathEscape(page_id) + "/move", body);
  if (!reply) return Wrap("move page", reply.error());
  if (s.JsonMode()) return s.PrintReply(*reply);
  s.Write("✓ Block moved to " + parent + "\n");
  return {};
}

}  // namespace

Result<void> RunBlockMove(const BlockMoveOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string block_id, util::ResolveBlockIDArg(opts.block));
  const std::string after_flag = opts.after;
  const std::string before_flag = opts.before;
  const std::string parent_flag = opts.parent;
  if (after_flag.empty() && before_flag.empty() && parent_flag.empty()) {
    return Fail(ErrorKind::kUsage, "at least one of --after, --before, or --parent is required");
  }
  if (!after_flag.empty() && !before_flag.empty()) {
    return Fail(ErrorKind::kUsage, "cannot specify both --after and --before");
  }

  // The flags' IDs are checked before the first request.
  std::string parent_arg, before_id, after_id;
  for (auto [flag, id] : {std::pair{&parent_flag, &parent_arg}, std::pair{&before_flag, &before_id},
                          std::pair{&after_flag, &after_id}}) {
    if (flag->empty()) continue;
    auto checked = util::ResolveBlockIDArg(*flag);
    if (!checked) return std::unexpected(checked.error());
    *id = std::move(*checked);
  }

  auto block = client->GetBlock(block_id);
  if (!block) return Wrap("get block", block.error());
  const std::string parent = parent_flag.empty() ? ParentOf(*block) : parent_arg;
  if (parent.empty()) return Fail("could not determine parent block/page");
  if (content::BlockType(*block) == "child_page") {
    return MovePage(opts, s, *client, block_id, parent);
  }

  // The service moves no block: it is copied to its new place, then the original goes. So
  // everything in it must be something that can be written again, before anything is.
  json::array tree;
  tree.emplace_back(std::move(*block));
  if (auto fetched = content::FetchSubtrees(*client, tree, kMoveDepth); !fetched) {
    return Wrap("get block children", fetched.error());
  }
  const json::object& original = tree[0].as_object();
  if (auto why = content::WhyNotRecreatable(original)) {
    return Fail("cannot move the block: " + *why + "; nothing was changed");
  }
  if (Holds(original, parent)) return Fail("cannot move a block into itself");

  if (!after_flag.empty() && after_id == block_id) {
    return Fail("cannot place a block after itself");
  }

  // The parent's children before the copy is written: a copy whose answer is lost is told
  // from them when it is read back.
  auto siblings = content::FetchBlockChildren(*client, parent, "", true);
  if (!siblings) return Wrap("get parent children", siblings.error());
  std::string after;
  if (!before_flag.empty()) {
    auto found = PositionBefore(*siblings, parent, before_id, block_id, client->SpeaksLatest());
    if (!found) return std::unexpected(found.error());
    after = std::move(*found);
  } else if (!after_flag.empty()) {
    after = after_id;
  }

  json::array copy;
  copy.emplace_back(content::WritableCopy(original));
  const std::vector<std::string> present = IdsOf(*siblings);
  content::TreeWriteReport report;
  auto created = content::WriteBlockTree(*client, parent, after, copy, &present, &report);
  if (!created) {
    const bool clean = report.left.empty() && !report.unknown;
    return Wrap(
        clean ? "copy block (nothing was changed)" : "copy block (the original is untouched)",
        created.error());
  }
  const std::string new_id = created->front();

  // A failed DELETE may have been applied: what happens to the copy depends on what reading
  // the original back shows, and the copy is never removed while the original may be gone.
  std::optional<Error> failure;
  switch (content::RemoveBlock(*client, block_id, &failure)) {
    case content::Removal::kRemoved:
      if (failure) {
        s.ctx().Err() << "Note: the delete of the original block was answered with an error ("
                      << util::SafeText(WithoutHint(failure->message()))
                      << "), but reading it back shows it deleted.\n";
      }
      break;
    case content::Removal::kStands: {
      std::string note;
      switch (content::RemoveBlock(*client, new_id)) {
        case content::Removal::kRemoved:
          note = " (the copy was removed again: nothing was changed)";
          break;
        case content::Removal::kStands:
          note = " (the block now stands twice: the original " + block_id + " and the copy " +
                 new_id + " under " + parent + ")";
          break;
        case content::Removal::kUnknown:
          note = " (the block may now stand twice: the original " + block_id +
                 " stands, and the copy " + new_id + " under " + parent +
                 " could not be removed or read back)";
          break;
      }
      return Wrap("delete the original block", WithNote(*failure, note));
    }
    case content::Removal::kUnknown:
      return Wrap(
          "delete the original block",
          WithNote(*failure, " (whether it was deleted could not be read back: the copy " + new_id +
                                 " stands under " + parent + "; if the original " + block_id +
                                 " still stands, delete it with `quillet block delete " + block_id +
                                 "`)"));
  }
  if (s.JsonMode()) {
    auto moved = client->GetBlock(new_id);
    if (!moved) return Wrap("get block", moved.error());
    return s.PrintJSON(*moved);
  }
  s.Write("✓ Block moved (new ID: " + new_id + ")\n");
  return {};
}

std::unique_ptr<cli::Command> NewBlockMoveCmd(RunFn<BlockMoveOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "move <block-id|url>";
  cmd->short_help = "Move a block to a new position";
  cmd->long_help =
      "Move a block within its parent or to a different parent.\n\n"
      "Use --after to position after a specific block.\n"
      "Use --before to position before a specific block.\n"
      "Use --parent to move to a different parent block/page.\n\n"
      "Notion moves no block but a page. A child page moves as a page (same ID, at the end\n"
      "of its new parent). Any other block is copied to its new place with everything in\n"
      "it, then the original is deleted: the moved block has a new ID. Blocks that cannot be\n"
      "written again (child pages or databases inside it, synced blocks, link previews,\n"
      "files stored by Notion, columns) are reported and nothing is moved.\n\n"
      "A request that fails may still have been carried out, so what it did is read back\n"
      "before anything is undone: the copy is removed again only while the original is\n"
      "known to stand, and the error says where the block is.\n\n"
      "Examples:\n"
      "  quillet block move <block-id> --after <target-block-id>\n"
      "  quillet block move <block-id> --before <target-block-id>\n"
      "  quillet block move <block-id> --parent <new-parent-id>\n"
      "  quillet block move <block-id> --parent <new-parent-id> --after <target-block-id>";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("after", 0, "", "Block ID to position after", &BlockMoveOptions::after)
      .String("before", 0, "", "Block ID to position before", &BlockMoveOptions::before)
      .String("parent", 0, "", "New parent block/page ID to move to", &BlockMoveOptions::parent);
  SetRun<BlockMoveOptions>(*cmd, std::move(run), {{&BlockMoveOptions::block}});
  return cmd;
}

}  // namespace quillet::commands
