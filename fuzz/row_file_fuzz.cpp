// The row file of `db add-bulk`: any text gives rows of string pairs or one error message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "commands/db/row_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto rows = quillet::commands::ParseRowFile(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!rows && rows.error().message().empty()) std::abort();
  return 0;
}
