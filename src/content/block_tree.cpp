#include "content/block_tree.h"

#include <boost/json/object.hpp>
#include <utility>

#include "client/paginate.h"

namespace quillet::content {

namespace json = boost::json;

Result<json::array> fetchBlockChildren(client::Client& c, std::string_view parentID,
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

json::array& fetchNestedBlocks(client::Client& c, json::array& blocks, int remainingDepth) {
  if (remainingDepth <= 0) return blocks;
  for (json::value& element : blocks) {
    json::object* block = element.if_object();
    if (block == nullptr) continue;
    const json::value* has_children = block->if_contains("has_children");
    if (has_children == nullptr || !has_children->is_bool() || !has_children->get_bool()) continue;
    const json::value* id = block->if_contains("id");
    if (id == nullptr || !id->is_string() || id->get_string().empty()) continue;
    auto children = fetchBlockChildren(c, id->get_string(), "", true);
    if (!children) continue;
    if (remainingDepth > 1) fetchNestedBlocks(c, *children, remainingDepth - 1);
    (*block)["_children"] = ListOrNull(std::move(*children));
  }
  return blocks;
}

json::value ListOrNull(json::array blocks) {
  if (blocks.empty()) return nullptr;
  return json::value(std::move(blocks));
}

}  // namespace quillet::content
