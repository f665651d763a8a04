#include <boost/json/object.hpp>
#include <optional>
#include <string>

#include "commands/block/verbs.h"
#include "content/block_text.h"
#include "content/block_tree.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {

namespace json = boost::json;

namespace {

// The block's parent page, else its parent block; empty when it has neither (a database row).
std::string ParentOf(const json::object& block) {
  const json::value* parent = block.if_contains("parent");
  if (parent == nullptr || !parent->is_object()) return {};
  const json::object& p = parent->get_object();
  for (std::string_view key : {"page_id", "block_id"}) {
    const json::value* v = p.if_contains(key);
    if (v != nullptr && v->is_string()) return std::string(v->get_string());
  }
  return {};
}

// The id of the sibling before `before_id` among the parent's children, if any.
Result<std::optional<std::string>> PositionBefore(client::Client& c, const std::string& parent,
                                                  const std::string& before_id) {
  auto children = content::fetchBlockChildren(c, parent, "", true);
  if (!children) return Wrap("get parent children", children.error());
  const json::value* previous = nullptr;
  for (const json::value& child : *children) {
    const json::object* obj = child.if_object();
    const json::value* id = obj != nullptr ? obj->if_contains("id") : nullptr;
    if (id != nullptr && id->is_string() && id->get_string() == before_id) {
      const json::object* prev = previous != nullptr ? previous->if_object() : nullptr;
      if (prev == nullptr) return std::nullopt;  // first child, or a predecessor without id
      const json::value* prev_id = prev->if_contains("id");
      if (prev_id == nullptr || !prev_id->is_string()) return std::nullopt;
      return std::optional<std::string>(std::string(prev_id->get_string()));
    }
    previous = &child;
  }
  return std::nullopt;
}

}  // namespace

Result<void> RunBlockMove(const BlockMoveOptions& opts, Session& s) {
  auto session_client = s.Client();
  if (!session_client) return std::unexpected(session_client.error());
  client::Client* client = *session_client;
  auto block_id_arg = util::ResolveIDArg(opts.block);
  if (!block_id_arg) return std::unexpected(block_id_arg.error());
  const std::string block_id = std::move(*block_id_arg);
  const std::string after_flag = opts.after;
  const std::string before_flag = opts.before;
  const std::string parent_flag = opts.parent;
  if (after_flag.empty() && before_flag.empty() && parent_flag.empty()) {
    return Fail("at least one of --after, --before, or --parent is required");
  }
  if (!after_flag.empty() && !before_flag.empty()) {
    return Fail("cannot specify both --after and --before");
  }

  // The flags' IDs are checked before the first request.
  std::string parent_arg, before_id, after_id;
  for (auto [flag, id] : {std::pair{&parent_flag, &parent_arg}, std::pair{&before_flag, &before_id},
                          std::pair{&after_flag, &after_id}}) {
    if (flag->empty()) continue;
    auto checked = util::ResolveIDArg(*flag);
    if (!checked) return std::unexpected(checked.error());
    *id = std::move(*checked);
  }

  auto block = client->GetBlock(block_id);
  if (!block) return Wrap("get block", block.error());
  const std::string parent = parent_flag.empty() ? ParentOf(*block) : parent_arg;
  if (parent.empty()) return Fail("could not determine parent block/page");

  std::optional<std::string> position;
  if (!before_flag.empty()) {
    auto found = PositionBefore(*client, parent, before_id);
    if (!found) return std::unexpected(found.error());
    position = std::move(*found);
  } else if (!after_flag.empty()) {
    position = after_id;
  }

  // A page (or anything that cannot be read as a block) is addressed as page_id.
  std::string parent_key = "page_id";
  if (auto target = client->GetBlock(parent)) {
    const std::string_view type = content::BlockType(*target);
    if (!type.empty() && type != "child_page") parent_key = "block_id";
  }

  json::object body;
  body["parent"].emplace_object()[parent_key] = parent;
  if (position) body["after"] = *position;
  auto reply = client->Patch("/v1/blocks/" + util::PathEscape(block_id), body);
  if (!reply) return Wrap("move block", reply.error());
  if (s.JsonMode()) return s.PrintReply(*reply);
  if (position) {
    s.Write("✓ Block moved after " + *position + "\n");
  } else if (!before_flag.empty()) {
    s.Write("✓ Block moved before " + before_id + "\n");
  } else {
    s.Write("✓ Block moved to " + parent + "\n");
  }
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
