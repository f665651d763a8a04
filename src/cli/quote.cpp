/*
 * Wraps a byte string in double quotes and escapes whatever would not show plainly. Quote walks
 * the input one decoded sequence at a time: printable runes keep their original bytes, other valid
 * ones become escapes, and a byte that starts no valid sequence is written as \x with two hex
 * digits.
 */
#include "cli/quote.h"

#include <cstdint>

namespace quillet::cli {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHex(std::string& out, std::uint32_t v, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(v >> shift) & 0xF];
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when the bytes are invalid.
std::size_t DecodeRune(std::string_view s, std::size_t i, std::uint32_t& rune) {
  auto b0 = static_cast<unsigned char>(s[i]);
  // A stray continuation byte (0x80 to 0xBF) or a lead of 0xF8 and above matches no pattern and
  // gets 0.
  std::size_t len = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  if (len == 1) {
    rune = b0;
    return 1;
  }
  // The mask strips the length bits from the lead byte: for C3 A9, 0xC3 & 0x1F is 3, and (3 << 6)
  // | 0x29 gives 0xE9.
  rune = b0 & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b >> 6) != 0x2) return 0;
    rune = (rune << 6) | (b & 0x3F);
  }
  static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms (C0 80 decodes to 0, below 0x80), surrogates and values past the
  // Unicode range.
  if (rune < kMin[len] || rune > 0x10FFFF || (rune >= 0xD800 && rune <= 0xDFFF)) return 0;
  return len;
}

// Runes that Go's IsPrint rejects among the ones a command line may plausibly carry.
bool Printable(std::uint32_t r) {
  if (r < 0x20 || r == 0x7F || (r >= 0x80 && r < 0xA0)) return false;
  return r != 0xAD && r != 0x2028 && r != 0x2029 && r != 0xFEFF;
}

}  // namespace

std::string Quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t r = 0;
    std::size_t len = DecodeRune(s, i, r);
    if (len == 0) {
      out += "\\x";
      AppendHex(out, static_cast<unsigned char>(s[i]), 2);
      // Skips just the bad byte, so in E2 41 the 'A' after \xe2 still comes through.
      ++i;
      continue;
    }
    switch (r) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      default:
        if (Printable(r)) {
          out.append(s.substr(i, len));
        } else if (r < 0x20 || r == 0x7F) {
          out += "\\x";
          AppendHex(out, r, 2);
        } else if (r < 0x10000) {
          out += "\\u";
          AppendHex(out, r, 4);
        } else {
          out += "\\U";
          AppendHex(out, r, 8);
        }
    }
    i += len;
  }
  out += '"';
  return out;
}

}  // namespace quillet::cli
