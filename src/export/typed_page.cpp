#include "export/typed_page.h"

#include <simdjson.h>

#include <boost/json.hpp>

#include "client/client.h"
#include "export/json_reader.h"
#include "export/query_reply.h"

namespace quillet::exporting {
namespace {

// As deep as Boost.JSON reads replies: a deeper page goes to it and fails as elsewhere.
constexpr std::size_t kMaxDepth = 512;

template <class Reader>
Result<bool> AddRows(const typename Reader::Value& page, ExportText& text,
                     const std::function<bool(const RowStamp&)>& keep) {
  const bool incomplete = IsIncompleteStatus<Reader>(Reader::Member(page, "request_status"));
  Result<void> added;
  Reader::Each(Reader::Member(page, "results"), [&](const typename Reader::Value& el) {
    if (!added) return;
    if (keep(RowStampOf<Reader>(el))) added = text.AddTyped(*el);
  });
  if (!added) return std::unexpected(added.error());
  return incomplete;
}

}  // namespace

TypedPageReader::TypedPageReader() : parser_(std::make_unique<simdjson::dom::parser>()) {}
TypedPageReader::~TypedPageReader() = default;

Result<bool> TypedPageReader::Read(const std::string& reply, PageArena& arena, ExportText& text,
                                   const std::function<bool(const RowStamp&)>& keep,
                                   std::vector<std::string>& notes) {
  // Room for pages a little larger than this one; without it (no memory), Boost.JSON reads.
  // The document is sized here too: left to the parse, it is sized to each page exactly and
  // made anew, in memory not touched yet, whenever a page is a few bytes longer than any
  // before.
  const std::size_t size = reply.size();
  const bool ready = (parser_->capacity() >= size && parser_->doc.capacity() >= size &&
                      parser_->max_depth() == kMaxDepth) ||
                     (parser_->allocate(size + size / 4, kMaxDepth) == simdjson::SUCCESS &&
                      parser_->doc.allocate(size + size / 4) == simdjson::SUCCESS);
  const bool padded = reply.capacity() - reply.size() >= simdjson::SIMDJSON_PADDING;
  simdjson::dom::element page;
  if (ready && parser_->parse(reply.data(), reply.size(), !padded).get(page) == simdjson::SUCCESS &&
      page.type() == simdjson::dom::element_type::OBJECT)
    return AddRows<SimdReader>(page, text, keep);
  // Whatever simdjson refuses, and a reply that is no object, reads as any other reply.
  auto decoded = DecodeQueryPage(reply, arena.Fresh(), notes);
  if (!decoded) return std::unexpected(decoded.error());
  const boost::json::value value(std::move(*decoded));
  return AddRows<BoostReader>(&value, text, keep);
}

}  // namespace quillet::exporting
