/*
 * Sends one planned change of a page edit to the service, and checks a whole plan against the
 * block limits. Before a rename, and before an update or delete that holds the earlier block,
 * ApplyEditChange reads the target again and stops with write.conflict set when it differs; only
 * then does it patch, delete or hand the blocks to Insert. ChangeWrite carries what the result
 * alone cannot tell: the conflict, the count of blocks written and the decoded reply.
 */
#include "content/edit_writes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/array.hpp>

#include "content/append_children.h"
#include "content/block_copy.h"
#include "content/block_text.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

// Whether the block on the page is still the one the plan was made from: nothing when it is,
// else what changed.
Result<std::optional<std::string>> CheckUnchanged(client::Client& c, const EditChange& change) {
  auto now = c.GetBlock(change.block_id);
  if (!now) return std::unexpected(now.error());
  const json::object& held = change.held;
  const std::string type(BlockType(held));
  // A member missing on both sides counts as the same; one missing on a single side counts as a
  // change.
  auto same = [&](std::string_view key) {
    const json::value* a = held.if_contains(key);
    const json::value* b = now->if_contains(key);
    return (a == nullptr) == (b == nullptr) && (a == nullptr || *a == *b);
  };
  if (!same("type") || !same(type) || !same("has_children") || !same("last_edited_time") ||
      !same("in_trash") || !same("archived")) {
    // The conflict text is returned as a value, because an error from here means that the read
    // itself failed. The caller turns the text into a failure and sets the conflict flag.
    return DescribeBlock(held) + " was changed on the page since the file was made (" +
           std::string(StringMember(held, "last_edited_time")) + ", now " +
           std::string(StringMember(*now, "last_edited_time")) + "); it was not written over";
  }
  return std::optional<std::string>();
}

// One insert, in batches the service takes; `written` counts the blocks of the batches done.
Result<void> Insert(client::Client& c, const EditChange& change, std::size_t& written) {
  std::string after = change.after;
  const json::array& blocks = change.blocks;
  // With a limit of 100, 250 blocks go as 100, 100 and 50. The count in written is added to and
  // not reset, so it has to start at zero for each insert.
  for (std::size_t start = 0; start < blocks.size();) {
    const std::size_t count = std::min(kMaxChildrenPerRequest, blocks.size() - start);
    json::array batch(blocks.begin() + static_cast<std::ptrdiff_t>(start),
                      blocks.begin() + static_cast<std::ptrdiff_t>(start + count));
    auto created = WriteBlockTree(c, change.block_id, after, batch);
    if (!created) {
      // With nothing written the error passes through untouched; later it gains the progress so
      // far but keeps its kind and service, so that callers can still tell errors apart.
      if (written == 0) return std::unexpected(created.error());
      const Error& e = created.error();
      return std::unexpected(Error(e.message() + " (" + std::to_string(written) + " of " +
                                       std::to_string(blocks.size()) + " blocks written)",
                                   e.kind(), e.service()));
    }
    written += count;
    start += count;
    if (start < blocks.size()) {
      // The created ids matter only while blocks remain, so a reply without them after the last
      // batch is no failure.
      if (created->empty() || created->back().empty()) {
        return Fail("the reply lists no created block to continue after (" +
                    std::to_string(written) + " of " + std::to_string(blocks.size()) +
                    " blocks written)");
      }
      // Placed after a block, or at the end: the next batch follows this one either way.
      if (!after.empty()) after = created->back();
    }
  }
  return {};
}

// The page's title is read again before it is renamed, as a block is before its PATCH.
Result<std::optional<std::string>> CheckTitleUnchanged(client::Client& c,
                                                       const EditChange& change) {
  auto now = c.GetPage(change.block_id);
  if (!now) return std::unexpected(now.error());
  // The title is looked up under the property name noted when the plan was made. If that property
  // is gone, the title reads as empty, which is a conflict unless the old title was empty too.
  const std::string_view name = StringMember(change.held, "property");
  const std::string_view was = StringMember(change.held, "title");
  std::string title;
  if (const json::value* props = now->if_contains("properties"); props && props->is_object()) {
    if (const json::value* prop = props->get_object().if_contains(name);
        prop && prop->is_object()) {
      title = util::PlainText(prop->get_object().contains("title") ? prop->get_object().at("title")
                                                                   : json::value());
    }
  }
  if (title == was) return std::optional<std::string>();
  return "the page's title was changed since the file was made (" + util::Quote(was) + ", now " +
         util::Quote(title) + "); it was not renamed";
}

}  // namespace

Result<void> ApplyEditChange(client::Client& c, const EditChange& change, ChangeWrite& write) {
  using Kind = EditChange::Kind;
  // A rename is handled apart because its block_id is a page's id, which goes to the pages path
  // and not the blocks path.
  if (change.kind == Kind::kTitle) {
    auto checked = CheckTitleUnchanged(c, change);
    if (!checked) return Wrap("read page " + change.block_id, checked.error());
    if (*checked) {
      write.conflict = true;
      return Fail(std::move(**checked));
    }
    auto reply = c.Patch("/v1/pages/" + util::PathEscape(change.block_id), change.body);
    if (!reply) return std::unexpected(reply.error());
    // The write has already happened here, so a reply that cannot be decoded leaves write.reply
    // empty and is not reported as a failure.
    if (auto page = client::DecodeObject(*reply)) write.reply = std::move(*page);
    return {};
  }
  const std::string path = "/v1/blocks/" + util::PathEscape(change.block_id);
  // An insert has no earlier block to compare, and a change whose held block is empty is written
  // without the second read.
  if (change.kind != Kind::kInsert && !change.held.empty()) {
    auto checked = CheckUnchanged(c, change);
    if (!checked) return Wrap("read block " + change.block_id, checked.error());
    if (*checked) {
      write.conflict = true;
      return Fail(std::move(**checked));
    }
  }
  switch (change.kind) {
    case Kind::kUpdate: {
      auto reply = c.Patch(path, change.body);
      if (!reply) return std::unexpected(reply.error());
      if (auto block = client::DecodeObject(*reply)) write.reply = std::move(*block);
      return {};
    }
    case Kind::kDelete:
      if (auto reply = c.Delete(path); !reply) return std::unexpected(reply.error());
      return {};
    case Kind::kInsert: return Insert(c, change, write.written);
    case Kind::kTitle: break;
  }
  return {};
}

Result<void> ApplyEditChange(client::Client& c, const EditChange& change) {
  ChangeWrite write;
  return ApplyEditChange(c, change, write);
}

Result<void> CheckPlanLimits(const EditPlan& plan) {
  for (const EditChange& change : plan.changes) {
    // The limit check takes whole blocks, so an update's body is dressed up as one in this copy: a
    // body with the member "paragraph" becomes a block of type "paragraph" with that member
    // inside.
    json::array blocks = change.blocks;
    if (change.kind == EditChange::Kind::kUpdate) {
      for (const auto& [type, member] : change.body) {
        json::object block{{"object", "block"}, {"type", type}};
        block[type] = member;
        blocks.emplace_back(std::move(block));
      }
    }
    if (auto fits = CheckBlockLimits(blocks); !fits) return fits;
  }
  return {};
}

}  // namespace quillet::content
