#include "util/json_surrogates.h"

#include <cstring>
#include <optional>

namespace quillet::util {
namespace {

// The code unit of the \uXXXX escape at `at` (its backslash), or nothing.
std::optional<unsigned> EscapeUnit(const std::string& t, std::size_t at) {
  if (at + 6 > t.size() || t[at] != '\\' || t[at + 1] != 'u') return std::nullopt;
  unsigned unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const char c = t[i];
    unit <<= 4;
    if (c >= '0' && c <= '9')
      unit |= static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f')
      unit |= static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      unit |= static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
  }
  return unit;
}

bool IsHigh(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::vector<std::size_t> MendLoneSurrogates(std::string& t) {
  std::vector<std::size_t> mended;
  // Backslashes appear only inside strings, and each starts an escape: taking every escape
  // whole (an escaped backslash included) keeps the walk on escape boundaries.
  for (std::size_t at = t.find('\\'); at != std::string::npos; at = t.find('\\', at)) {
    const auto unit = EscapeUnit(t, at);
    if (!unit) {
      at += 2;
      continue;
    }
    if (IsHigh(*unit)) {
      if (const auto next = EscapeUnit(t, at + 6); next && IsLow(*next)) {
        at += 12;  // a pair
        continue;
      }
    } else if (!IsLow(*unit)) {
      at += 6;
      continue;
    }
    std::memcpy(&t[at + 2], "fffd", 4);
    mended.push_back(at);
    at += 6;
  }
  return mended;
}

}  // namespace quillet::util
