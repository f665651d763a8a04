// The terminal sanitiser: whatever the input, the output holds no control but tab and
// newline, no C1 or bidirectional control, is valid UTF-8, and sanitising it again
// changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "util/safe_text.h"
#include "util/utf8.h"

namespace {

void Check(std::string_view in, quillet::util::LineBreaks breaks) {
  const std::string out = quillet::util::SafeText(in, breaks);
  for (std::size_t i = 0; i < out.size();) {
    const auto r = quillet::util::DecodeRune(out, i);
    if (!r.valid) std::abort();
    if (r.code < 0x20 && r.code != '\t' && r.code != '\n') std::abort();
    if (r.code == '\n' && breaks == quillet::util::LineBreaks::kEscape) std::abort();
    if (r.code == 0x7f || quillet::util::IsHiddenControl(r.code)) std::abort();
    i += r.size;
  }
  if (quillet::util::SafeText(out, breaks) != out) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  Check(in, quillet::util::LineBreaks::kEscape);
  Check(in, quillet::util::LineBreaks::kKeep);
  const std::string clipped = quillet::util::ClipText(in, size % 97);
  if (clipped.size() > in.size() + 3) std::abort();
  return 0;
}
