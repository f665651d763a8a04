// ResolveID and FormatUUID over any text: never fail, never grow without bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "util/resolve_id.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  auto id = quillet::util::ResolveID(input);
  // The result is the trimmed input or an identifier taken from it.
  if (id.size() > size + 4) std::abort();
  auto dashed = quillet::util::FormatUUID(input);
  if (dashed.size() > size + 4) std::abort();
  return 0;
}
