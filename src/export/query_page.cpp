/*
 * Decodes query replies into an arena, trying the text as it came and making a mended copy only
 * when that fails. After a mend, the text is scanned for where each row lies, so that the mended
 * offsets can be reported as rows. The object returned lives in the storage passed in, so with a
 * PageArena it must be gone before the next Fresh.
 */
#include "export/query_page.h"

#include "client/data_sources.h"

#include <algorithm>
#include <boost/json.hpp>
#include <iterator>

#include "export/json_skip.h"
#include "util/json_surrogates.h"
#include "util/text.h"

namespace quillet::exporting {

namespace json = boost::json;

// Not zeroed: memory is touched only as pages use it. A page larger than the buffer
// continues on the heap.
PageArena::PageArena(std::size_t bytes) : bytes_(bytes), buffer_(new unsigned char[bytes]) {}

json::storage_ptr PageArena::Fresh() {
  // Destroys the previous resource first, which gives back its heap blocks, then starts again at
  // the front of the same buffer.
  resource_.emplace(buffer_.get(), bytes_);
  return json::storage_ptr(&*resource_);
}

namespace {

// Where each element of the top-level `results` array lies in the text: [begin, end).
std::vector<std::pair<std::size_t, std::size_t>> ResultRanges(std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  std::size_t at = text.find("\"results\"");
  if (at == std::string_view::npos) return ranges;
  at = text.find_first_not_of(" \t\r\n", at + 9);
  if (at == std::string_view::npos || text[at] != ':') return ranges;
  at = text.find_first_not_of(" \t\r\n", at + 1);
  if (at == std::string_view::npos || text[at] != '[') return ranges;
  // Commas are skipped like blanks and the first non-object ends the list, so a range's index is
  // also its row's index in the array. {"results":[{"a":1},{}]} gives [12, 19) and [20, 22).
  for (++at;;) {
    at = text.find_first_not_of(" \t\r\n,", at);
    if (at == std::string_view::npos || text[at] != '{') return ranges;
    const std::size_t end = SkipNested(text, at + 1);
    if (end == std::string_view::npos) return ranges;
    ranges.emplace_back(at, end);
    at = end;
  }
}

// One line for each row of `page` whose text held an escape mended at `mended`.
std::vector<std::string> MendedRows(std::string_view text, const std::vector<std::size_t>& mended,
                                    const json::object& page) {
  const auto ranges = ResultRanges(text);
  const json::value* results = page.if_contains("results");
  std::vector<std::string> notes;
  // No row has this index, so the first row found is not taken for a repeat.
  std::size_t last = ranges.size();
  bool outside = false;
  for (std::size_t at : mended) {
    // Only the range before the first one starting past the offset can hold it: with [12, 19) and
    // [20, 22), 15 is in row 0, while 19, the comma, is outside.
    auto it = std::upper_bound(ranges.begin(), ranges.end(), at,
                               [](std::size_t a, const auto& r) { return a < r.first; });
    if (it == ranges.begin() || at >= std::prev(it)->second) {
      outside = true;
      continue;
    }
    const std::size_t row = static_cast<std::size_t>(std::prev(it) - ranges.begin());
    // Only the row just before is compared, so one line per row relies on a row's offsets coming
    // together.
    if (row == last) continue;
    last = row;
    std::string id;
    if (results != nullptr && results->is_array() && row < results->get_array().size())
      if (const auto* el = results->get_array()[row].if_object())
        if (const auto* v = el->if_contains("id"); v && v->is_string()) id = v->get_string();
    notes.push_back("row " + (id.empty() ? std::to_string(row + 1) : id) +
                    ": a lone UTF-16 surrogate in its text is read as U+FFFD");
  }
  if (outside) notes.push_back("a lone UTF-16 surrogate in a reply is read as U+FFFD");
  return notes;
}

}  // namespace

Result<json::object> DecodeQueryPage(std::string_view text, const json::storage_ptr& storage,
                                     std::vector<std::string>& notes) {
  auto page = client::DecodeObject(text, storage);
  if (page || text.find("\\u") == std::string_view::npos) return page;
  std::string mended(text);
  const std::vector<std::size_t> at = util::MendLoneSurrogates(mended);
  if (at.empty()) return page;
  auto again = client::DecodeObject(mended, storage);
  if (!again) return again;
  std::vector<std::string> rows = MendedRows(mended, at, *again);
  notes.insert(notes.end(), rows.begin(), rows.end());
  return again;
}

Result<json::object> QueryPage(client::Client& client, std::string_view database_id,
                               const json::object& body, PageArena& page_arena,
                               std::vector<std::string>& notes) {
  // The text is held while it is decoded: a reply refused for a lone surrogate is read again.
  const json::value request = body;
  auto text = client.Do("POST", client::QueryPath(client, database_id), &request);
  if (!text) return std::unexpected(text.error());
  // The arena is renewed only once a reply is in, so a failed request leaves the previous page's
  // memory as it was.
  return DecodeQueryPage(*text, page_arena.Fresh(), notes);
}

}  // namespace quillet::exporting
