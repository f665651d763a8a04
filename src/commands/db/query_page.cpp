#include "commands/db/query_page.h"

#include <boost/json.hpp>

#include "util/text.h"

namespace quillet::commands {

namespace json = boost::json;

// Not zeroed: memory is touched only as pages use it. A page larger than the buffer
// continues on the heap.
PageArena::PageArena(std::size_t bytes)
    : buffer_(new unsigned char[bytes]), resource_(buffer_.get(), bytes) {}

json::storage_ptr PageArena::Fresh() {
  resource_.release();
  return json::storage_ptr(&resource_);
}

Result<json::object> QueryPage(client::Client& client, std::string_view database_id,
                               const json::object& body, PageArena& page_arena) {
  auto reply = client.Post("/v1/databases/" + util::PathEscape(database_id) + "/query", body);
  if (!reply) return std::unexpected(reply.error());

  json::storage_ptr arena = page_arena.Fresh();
  json::parse_options opts;
  opts.max_depth = 512;
  opts.allow_invalid_utf8 = true;  // as every other reply: shown with U+FFFD, not refused
  try {
    // Constructed, never assigned: assigning into a value of other storage copies it all.
    boost::system::error_code ec;
    json::value v = json::parse(*reply, ec, arena, opts);
    if (ec) return Fail("invalid JSON reply: " + ec.message());
    if (v.is_null()) return json::object(arena);
    // Other kinds: the client's own wording for them.
    if (!v.is_object()) return client::DecodeObject(*reply);
    return std::move(v.get_object());
  } catch (const std::exception& e) {
    return Fail(std::string("invalid JSON reply: ") + e.what());
  }
}

}  // namespace quillet::commands
