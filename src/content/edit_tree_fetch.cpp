/*
 * Reads the nested blocks below a list of fetched blocks and hangs them in place for a page edit.
 * Below queues a request for each block worth descending into, Run drives the queue, and Page
 * takes the replies: it either asks for the next page of the same list, or attaches the finished
 * list and calls Below on it one level down. The first error is kept in failure_, which stops
 * further queueing and becomes the result of the whole fetch.
 */
#include "content/edit_tree_fetch.h"

#include <boost/json/object.hpp>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "client/cursor_fields.h"
#include "client/multi_fetch.h"
#include "content/block_copy.h"
#include "content/block_text.h"
#include "util/text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

bool Descends(const json::object& block) {
  const json::value* has = block.if_contains("has_children");
  if (has == nullptr || !has->is_bool() || !has->get_bool()) return false;
  const std::string_view type = BlockType(block);
  return !(type == "child_page" || type == "child_database" || type == "synced_block" ||
           type == "column_list" || type == "column" || type == "link_preview" ||
           type == "unsupported");
}

// The block pointer leads into the caller's tree, so an array holding a queued block must not
// reallocate while requests are in flight. The callbacks share the branch, which keeps the pages
// collected so far between requests.
struct Branch {
  json::object* block;
  std::string id;
  int depth;  // levels still to read below this block's children
  json::array collected;
  std::string cursor;
  std::set<std::string> cursors;
};

class EditTreeFetch {
 public:
  explicit EditTreeFetch(client::Client& c) : multi_(c) {}

  void Below(json::array& blocks, int depth) {
    // With depth 2, the children of these blocks are read, then their children with depth 1; at 0
    // nothing more is queued.
    if (depth <= 0 || failure_) return;
    for (json::value& element : blocks) {
      json::object* block = element.if_object();
      if (block == nullptr || !Descends(*block)) continue;
      const std::string id(StringMember(*block, "id"));
      if (id.empty()) continue;
      Next(std::make_shared<Branch>(Branch{block, id, depth, {}, "", {}}));
    }
  }

  Result<void> Run() {
    multi_.Run();
    if (failure_) return std::unexpected(*failure_);
    return {};
  }

 private:
  void Next(std::shared_ptr<Branch> branch) {
    std::string path = "/v1/blocks/" + util::PathEscape(branch->id) + "/children?page_size=100";
    if (!branch->cursor.empty()) path += "&start_cursor=" + util::PathEscape(branch->cursor);
    multi_.Get(std::move(path),
               [this, branch](Result<json::object> reply) { Page(branch, std::move(reply)); });
  }

  void Page(const std::shared_ptr<Branch>& branch, Result<json::object> reply) {
    if (failure_) return;  // the edit stops: what is still in flight is not looked at
    if (!reply) {
      failure_ = Error::wrap("children of block " + branch->id, reply.error());
      return;
    }
    const client::CursorFields fields = client::CursorFieldsOf(*reply);
    if (json::value* results = reply->if_contains("results"); results && results->is_array()) {
      json::array& page = results->get_array();
      if (auto* progress = multi_.client().progress()) {
        progress->Add(static_cast<std::int64_t>(page.size()));
      }
      for (json::value& block : page) branch->collected.emplace_back(std::move(block));
    }
    if (fields.has_more) {
      // A further page with no cursor, or with one already used, could be asked for without end,
      // so either case fails the fetch.
      if (fields.next_cursor.empty() || !branch->cursors.insert(fields.next_cursor).second) {
        failure_ = Error("children of block " + branch->id + ": the service repeated a cursor");
        return;
      }
      branch->cursor = fields.next_cursor;
      Next(branch);
      return;
    }
    // The list goes to its final place before Below takes pointers to its elements.
    json::value& children = (*branch->block)["_children"] = std::move(branch->collected);
    Below(children.get_array(), branch->depth - 1);
  }

  client::MultiFetch multi_;
  std::optional<Error> failure_;
};

}  // namespace

Result<void> FetchEditTree(client::Client& c, json::array& blocks, int depth) {
  EditTreeFetch tree(c);
  tree.Below(blocks, depth);
  return tree.Run();
}

}  // namespace quillet::content
