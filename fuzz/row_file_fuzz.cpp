// The row file of `db add-bulk`: any text, read in each form (JSON, NDJSON, CSV) and in the
// form its content suggests, gives rows of string pairs or one error message.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "commands/db/row_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using quillet::commands::RowFileForm;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (RowFileForm form : {RowFileForm::kJson, RowFileForm::kNdjson, RowFileForm::kCsv,
                           quillet::commands::DetectRowFileForm("rows", text)}) {
    auto rows = quillet::commands::ParseRowFile(text, form);
    if (!rows && rows.error().message().empty()) std::abort();
  }
  return 0;
}
