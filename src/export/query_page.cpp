#include "export/query_page.h"

#include <boost/json.hpp>

#include "util/text.h"

namespace quillet::exporting {

namespace json = boost::json;

// Not zeroed: memory is touched only as pages use it. A page larger than the buffer
// continues on the heap.
PageArena::PageArena(std::size_t bytes) : bytes_(bytes), buffer_(new unsigned char[bytes]) {}

json::storage_ptr PageArena::Fresh() {
  resource_.emplace(buffer_.get(), bytes_);
  return json::storage_ptr(&*resource_);
}

Result<json::object> QueryPage(client::Client& client, std::string_view database_id,
                               const json::object& body, PageArena& page_arena) {
  // Parsed while it arrives, straight into the arena: the reply text is never held.
  json::value request = body;
  return client.DoObject("POST", "/v1/databases/" + util::PathEscape(database_id) + "/query",
                         &request, page_arena.Fresh());
}

}  // namespace quillet::exporting
