// MIME sniffing of leading bytes, and the readers of the system's MIME databases.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "util/mime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  if (quillet::util::SniffContentType(in).empty()) std::abort();
  auto ext = quillet::util::FileExtension(in);
  quillet::util::MimeTable table;
  table.AddMimeTypesText(in);
  table.AddGlobs2Text(in);
  table.Lookup(ext);
  quillet::util::BuiltinMimeTable().Lookup(ext);
  return 0;
}
