#include "content/block_tree.h"

#include <boost/json/object.hpp>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

#include "client/multi_fetch.h"
#include "client/paginate.h"
#include "util/text.h"

namespace quillet::content {

namespace json = boost::json;

Result<json::array> FetchBlockChildren(client::Client& c, std::string_view parentID,
                                       std::string cursor, bool all) {
  json::array blocks;
  const std::string parent(parentID);
  auto done = client::RunCursorLoop(
      std::move(cursor), all,
      [&](const std::string& at) { return c.GetBlockChildren(parent, 100, at); },
      [&](json::object& reply) -> Result<void> {
        json::value* results = reply.if_contains("results");
        if (results == nullptr || !results->is_array()) return {};
        json::array& page = results->get_array();
        if (auto* progress = c.progress()) progress->Add(static_cast<std::int64_t>(page.size()));
        if (blocks.empty()) {
          blocks = std::move(page);
        } else {
          blocks.reserve(blocks.size() + page.size());
          for (json::value& block : page) blocks.emplace_back(std::move(block));
        }
        return {};
      });
  if (!done) return std::unexpected(done.error());
  return blocks;
}

namespace {

// The children of one block, page by page, on their way under its `_children`.
struct ChildrenFetch {
  json::object* block;
  std::string id;
  int remaining_depth;
  json::array collected;
  std::string cursor;
  // Every cursor of this list: a service that hands one out again (A → B → A) would have the
  // walk fetch the same pages forever.
  std::unordered_set<std::string> cursors;
};

std::string ChildrenPath(const std::string& id, const std::string& cursor) {
  std::string path = "/v1/blocks/" + util::PathEscape(id) + "/children?page_size=100";
  if (!cursor.empty()) path += "&start_cursor=" + util::PathEscape(cursor);
  return path;
}

class TreeFetch {
 public:
  explicit TreeFetch(client::Client& c) : multi_(c) {}

  // Queues the children of every block in `blocks` that has some.
  void Below(json::array& blocks, int remaining_depth) {
    if (remaining_depth <= 0) return;
    for (json::value& element : blocks) {
      json::object* block = element.if_object();
      if (block == nullptr) continue;
      const json::value* has_children = block->if_contains("has_children");
      if (has_children == nullptr || !has_children->is_bool() || !has_children->get_bool())
        continue;
      const json::value* id = block->if_contains("id");
      if (id == nullptr || !id->is_string() || id->get_string().empty()) continue;
      auto fetch = std::make_shared<ChildrenFetch>(
          ChildrenFetch{block, std::string(id->get_string()), remaining_depth, {}, "", {}});
      Next(std::move(fetch));
    }
  }
  Result<void> Run() {
    multi_.Run();
    if (failure_) return std::unexpected(*failure_);
    return {};
  }

 private:
  void Next(std::shared_ptr<ChildrenFetch> fetch) {
    std::string path = ChildrenPath(fetch->id, fetch->cursor);
    multi_.Get(std::move(path),
               [this, fetch](Result<json::object> reply) { Page(fetch, std::move(reply)); });
  }

  // A branch that cannot be read fails the whole walk: a tree with a list missing must not
  // pass for the page. Nothing more is asked for.
  void Failed(const ChildrenFetch& fetch, const Error& error) {
    if (!failure_) failure_ = Error::wrap("children of block " + fetch.id, error);
    multi_.DropWaiting();
  }

  // One page of a block's children: the next page is asked for, or the list is complete
  // and hung under the block, and its own children are asked for.
  void Page(const std::shared_ptr<ChildrenFetch>& fetch, Result<json::object> reply) {
    if (failure_) return;
    if (!reply) return Failed(*fetch, reply.error());
    const client::CursorFields fields = client::CursorFieldsOf(*reply);
    if (json::value* results = reply->if_contains("results");
        results != nullptr && results->is_array()) {
      json::array& page = results->get_array();
      if (auto* progress = multi_.client().progress())
        progress->Add(static_cast<std::int64_t>(page.size()));
      if (fetch->collected.empty()) {
        fetch->collected = std::move(page);
      } else {
        for (json::value& block : page) fetch->collected.emplace_back(std::move(block));
      }
    }
    if (fields.has_more) {
      // More pages but no new way to ask for them: stopping would pass for the whole list.
      if (fields.next_cursor.empty() || !fetch->cursors.insert(fields.next_cursor).second)
        return Failed(*fetch, Error("the service repeated a cursor"));
      fetch->cursor = fields.next_cursor;
      Next(fetch);
      return;
    }
    json::value& children = (*fetch->block)["_children"] = ListOrNull(std::move(fetch->collected));
    // The array now sits where it stays: blocks below can be filled in place.
    if (children.is_array()) Below(children.get_array(), fetch->remaining_depth - 1);
  }

  std::optional<Error> failure_;
  client::MultiFetch multi_;
};

}  // namespace

Result<void> FetchNestedBlocks(client::Client& c, json::array& blocks, int remainingDepth) {
  TreeFetch tree(c);
  tree.Below(blocks, remainingDepth);
  return tree.Run();
}

json::value ListOrNull(json::array blocks) {
  if (blocks.empty()) return nullptr;
  return json::value(std::move(blocks));
}

}  // namespace quillet::content
