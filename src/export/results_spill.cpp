#include "export/results_spill.h"

#include <cerrno>

#include "render/json.h"
#include "util/os_error.h"

namespace quillet::exporting {
namespace {

constexpr std::size_t kFlushAt = 1 << 20;
constexpr std::string_view kIndent = "    ";  // an element's depth: object, then the array

}  // namespace

// Without a temporary file (none can be made), the text stays in memory, as it always did.
ResultsSpill::ResultsSpill() : file_(std::tmpfile()) {}

Result<void> ResultsSpill::Put(std::string_view text) {
  pending_.append(text);
  if (!file_ || pending_.size() < kFlushAt) return {};
  if (std::fwrite(pending_.data(), 1, pending_.size(), file_.get()) != pending_.size())
    return Fail(ErrorKind::kLocalFile, "write temporary file: " + util::ErrnoText(errno));
  pending_.clear();
  return {};
}

Result<void> ResultsSpill::Add(const boost::json::value& element) {
  auto text = render::Indented(element);
  if (!text) return std::unexpected(text.error());
  // JSON text holds no raw line break inside a string: each line is indented as a whole.
  std::string shifted;
  shifted.reserve(text->size() + text->size() / 8 + 8);
  shifted += count_ == 0 ? "\n" : ",\n";
  shifted += kIndent;
  for (char c : *text) {
    shifted += c;
    if (c == '\n') shifted += kIndent;
  }
  ++count_;
  return Put(shifted);
}

Result<void> ResultsSpill::Write(const std::function<Result<void>(std::string_view)>& sink) {
  std::string head = "{\n  \"count\": " + std::to_string(count_) + ",\n  \"results\": ";
  if (count_ == 0) return sink(head + "null\n}\n");
  head += '[';
  if (auto r = sink(head); !r) return r;
  if (file_) {
    std::rewind(file_.get());
    std::string chunk(1 << 16, '\0');
    for (;;) {
      const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), file_.get());
      if (n > 0)
        if (auto r = sink(std::string_view(chunk.data(), n)); !r) return r;
      if (n < chunk.size()) break;
    }
    if (std::ferror(file_.get()))
      return Fail(ErrorKind::kLocalFile, "read temporary file: " + util::ErrnoText(errno));
  }
  if (auto r = sink(pending_); !r) return r;
  return sink("\n  ]\n}\n");
}

}  // namespace quillet::exporting
