#pragma once
// One page of a database query, decoded into a per-page arena: the reply's many small
// strings and objects cost a pointer bump each and are released together when the page is
// dropped, which is what keeps large exports close to the cost of the transfer itself.
#include <boost/json/monotonic_resource.hpp>
#include <boost/json/object.hpp>
#include <boost/json/storage_ptr.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/client.h"
#include "core/error.h"

namespace quillet::exporting {

// Memory reused by the pages of one run, one page at a time: a page must be dropped before
// the next is decoded (the cursor loop does so). Reusing it spares the fresh pages of
// memory (and their faults) every reply would otherwise cost.
class PageArena {
 public:
  explicit PageArena(std::size_t bytes = 4 << 20);
  // Releases the previous page's memory and starts over as new. The pointer is not shared,
  // so values on it are destroyed without walking them.
  boost::json::storage_ptr Fresh();

 private:
  std::size_t bytes_;
  std::unique_ptr<unsigned char[]> buffer_;
  // Made anew for each page: release() alone keeps the grown size of the next overflow
  // block, which doubles with every large page until one request asks for gigabytes.
  std::optional<boost::json::monotonic_resource> resource_;
};

// A query page decoded into `storage`. A reply refused only for lone UTF-16 surrogates in its
// \u escapes is decoded with each read as U+FFFD (util::MendLoneSurrogates), and `notes` gets
// one line for each row that held one ("row ID: …"); any other fault fails as DecodeObject does.
Result<boost::json::object> DecodeQueryPage(std::string_view text,
                                            const boost::json::storage_ptr& storage,
                                            std::vector<std::string>& notes);

// POST /v1/databases/{id}/query, decoded by DecodeQueryPage; errors as the client gives them.
Result<boost::json::object> QueryPage(client::Client& client, std::string_view database_id,
                                      const boost::json::object& body, PageArena& arena,
                                      std::vector<std::string>& notes);

}  // namespace quillet::exporting
