// The quick cursor pass over a list reply against the decoder: whenever both read a text,
// they must agree, and the pass must never read past the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/client.h"
#include "export/reply_skim.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly `size` bytes, so that AddressSanitizer sees any read past the end.
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto skimmed = quillet::exporting::SkimCursorFields(text);
  auto decoded = quillet::client::DecodeObject(text);
  if (!skimmed || !decoded) return 0;
  auto fields = quillet::client::CursorFieldsOf(*decoded);
  if (fields.has_more != skimmed->has_more || fields.next_cursor != skimmed->next_cursor)
    std::abort();
  return 0;
}
