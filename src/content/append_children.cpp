#include "content/append_children.h"

#include <algorithm>
#include <boost/json/serialize.hpp>
#include <string>
#include <utility>

#include "util/text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

// The id of the last block a children reply lists: where the next batch continues.
std::string LastCreatedId(const json::object& reply) {
  const json::value* results = reply.if_contains("results");
  if (results == nullptr || !results->is_array() || results->get_array().empty()) return {};
  const json::object* last = results->get_array().back().if_object();
  if (last == nullptr) return {};
  const json::value* id = last->if_contains("id");
  return id != nullptr && id->is_string() ? std::string(id->get_string()) : std::string();
}

}  // namespace

Result<std::string> AppendChildren(client::Client& c, std::string_view parent_id,
                                    const json::array& blocks, const std::string_view* after) {
  const std::string path = "/v1/blocks/" + util::PathEscape(parent_id) + "/children";
  std::string position = after != nullptr ? std::string(*after) : std::string();
  json::object merged;
  json::array created;
  std::size_t sent = 0;
  do {
    const std::size_t count = std::min(kMaxChildrenPerRequest, blocks.size() - sent);
    json::object body;
    json::array& batch = body["children"].emplace_array();
    batch.reserve(count);
    for (std::size_t i = 0; i < count; ++i) batch.push_back(blocks[sent + i]);
    if (after != nullptr) body["after"] = position;
    auto reply = c.Patch(path, body);
    if (!reply) return std::unexpected(reply.error());
    sent += count;
    if (sent == blocks.size() && sent <= kMaxChildrenPerRequest) return std::move(*reply);
    auto decoded = client::DecodeObject(*reply);
    if (!decoded) return Fail("parse response: " + decoded.error().message());
    if (after != nullptr && sent < blocks.size()) {
      position = LastCreatedId(*decoded);
      // Without it the next batch would land at the end of the parent, out of order.
      if (position.empty()) {
        return Fail("reply lists no created block to continue after (" + std::to_string(sent) +
                    " of " + std::to_string(blocks.size()) + " blocks written)");
      }
    }
    if (json::value* results = decoded->if_contains("results"); results && results->is_array()) {
      for (json::value& block : results->get_array()) created.emplace_back(std::move(block));
    }
    merged = std::move(*decoded);
  } while (sent < blocks.size());
  merged["results"] = std::move(created);
  return json::serialize(merged);
}

}  // namespace quillet::content
