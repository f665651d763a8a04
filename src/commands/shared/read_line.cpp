#include "commands/shared/read_line.h"

#include "util/text.h"

namespace quillet::commands {

std::optional<std::string> ReadAnswerLine(std::istream& in) {
  // A line of this many bytes or more (newline excluded) does not fit the 64 KiB buffer.
  constexpr std::size_t kMaxLine = 64 * 1024 - 1;
  std::string line;
  bool got_any = false;
  std::streambuf* buf = in.rdbuf();
  if (buf == nullptr || !in.good()) return std::nullopt;
  for (;;) {
    int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      if (!got_any) return std::nullopt;
      break;
    }
    got_any = true;
    if (c == '\n') break;
    if (line.size() == kMaxLine) return std::nullopt;
    line.push_back(static_cast<char>(c));
  }
  return std::string(util::TrimSpace(line));
}

}  // namespace quillet::commands
