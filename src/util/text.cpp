/*
 * Quotes, escapes, trims, measures, pads and splits UTF-8 text for the rest of the program. The
 * functions share no state and work from their arguments alone. Where characters matter, they walk
 * the text with DecodeRune and advance by the size it reports, so malformed input is handled byte
 * by byte instead of being rejected; the others look at single bytes. Some results are views into
 * the caller's text, which must outlive them.
 */
#include "util/text.h"

#include "util/printable.h"
#include "util/utf8.h"

namespace quillet::util {
namespace {

constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

bool IsSpaceRune(char32_t r) {
  switch (r) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return r >= 0x2000 && r <= 0x200A;
  }
}

// Writes the highest digit first and pads with zeros: 0x9B with 4 digits gives "009b". Bits above
// the requested digits are dropped, so the caller picks a count wide enough for the value.
void AppendHex(std::string& out, char32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
    out.push_back(kLowerHex[(value >> shift) & 0xF]);
}

}  // namespace

std::string Quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back('"');
  for (std::size_t i = 0; i < s.size();) {
    const Rune r = DecodeRune(s, i);
    // The raw byte is written, not a decoded code point, and the loop moves on by just that byte,
    // so a valid character right after it is still recognised.
    if (!r.valid) {
      out += "\\x";
      AppendHex(out, static_cast<unsigned char>(s[i]), 2);
      i += 1;
      continue;
    }
    const char32_t c = r.code;
    // Tested before IsPrintable, since both characters are printable and would otherwise go out
    // unescaped.
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (IsPrintable(c)) {
      out.append(s.data() + i, r.size);
    } else {
      switch (c) {
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        default:
          if (c < ' ' || c == 0x7F) {
            out += "\\x";
            AppendHex(out, c, 2);
          } else if (c < 0x10000) {
            out += "\\u";
            AppendHex(out, c, 4);
          } else {
            out += "\\U";
            AppendHex(out, c, 8);
          }
      }
    }
    i += r.size;
  }
  out.push_back('"');
  return out;
}

std::string PathEscape(std::string_view s) {
  // "." and ".." alone would be dot segments, which the URL parser removes: encode them.
  if (s == "." || s == "..") return s.size() == 1 ? "%2E" : "%2E%2E";
  std::string out;
  out.reserve(s.size());
  // Works on bytes, not characters, so each byte of a multi-byte character gets its own escape:
  // "é" becomes "%C3%A9".
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kUpperHex[c >> 4]);
      out.push_back(kUpperHex[c & 0xF]);
    }
  }
  return out;
}

std::string_view TrimSpace(std::string_view s) {
  std::size_t start = 0;
  while (start < s.size()) {
    const Rune r = DecodeRune(s, start);
    if (!r.valid || !IsSpaceRune(r.code)) break;
    start += r.size;
  }
  std::size_t end = s.size();
  while (end > start) {
    // Step back to the start of the last character (at most 3 continuation bytes).
    std::size_t back = end - 1;
    while (back > start && end - back < 4 && (static_cast<unsigned char>(s[back]) & 0xC0) == 0x80)
      --back;
    const Rune r = DecodeRune(s, back);
    // The size check stops at stray bytes: for a space followed by a lone 0x80, the step back
    // lands on the space, which decodes to one byte and does not reach `end`, so nothing is
    // trimmed.
    if (!r.valid || back + r.size != end || !IsSpaceRune(r.code)) break;
    end = back;
  }
  return s.substr(start, end - start);
}

std::size_t CharCount(std::string_view s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); i += DecodeRune(s, i).size) ++count;
  return count;
}

// Gives 0 when the first character alone is longer than `max_bytes`, so a caller that cuts in a
// loop must handle no progress. "aé" with a limit of 2 gives 1, as "é" would end at byte 3.
std::size_t CutAtCharBoundary(std::string_view s, std::size_t max_bytes) {
  if (s.size() <= max_bytes) return s.size();
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t next = i + DecodeRune(s, i).size;
    if (next > max_bytes) break;
    i = next;
  }
  return i;
}

std::string PadRight(std::string_view s, std::size_t width) {
  std::string out(s);
  const std::size_t chars = CharCount(s);
  // The subtraction is unsigned and would wrap for text wider than `width`; such text is returned
  // uncut.
  if (chars < width) out.append(width - chars, ' ');
  return out;
}

// Changes ASCII letters only; the bytes of multi-byte characters are all 0x80 or above, so they
// pass through and the length stays the same.
std::string ToUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string ToLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.starts_with(prefix); }

std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t pos = s.find(sep, start);
    if (pos == std::string_view::npos) {
      // The remainder is added even when empty: "a," gives "a" and "", and empty text gives one
      // empty part.
      parts.emplace_back(s.substr(start));
      return parts;
    }
    parts.emplace_back(s.substr(start, pos - start));
    start = pos + 1;
  }
}

std::vector<std::string> SplitUtf16(std::string_view text, std::size_t max_units) {
  std::vector<std::string> pieces;
  if (max_units < 2) max_units = 2;  // a supplementary character needs two units
  std::size_t start = 0, units = 0, i = 0;
  while (i < text.size()) {
    const Rune r = DecodeRune(text, i);
    const std::size_t need = r.valid && r.code >= 0x10000 ? 2 : 1;
    // With a limit of 3, "ab😀c" closes "ab" here, because the emoji's two units would make 4; the
    // next piece is "😀c". As the limit is at least 2, this cannot fire on an empty piece.
    if (units + need > max_units) {
      pieces.emplace_back(text.substr(start, i - start));
      start = i;
      units = 0;
    }
    units += need;
    i += r.size;
  }
  // Empty text still yields one (empty) piece: callers always write one item.
  if (start < text.size() || pieces.empty()) pieces.emplace_back(text.substr(start));
  return pieces;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (true) {
    const std::size_t nl = text.find('\n');
    // Without a newline `nl` is npos, and substr then takes the whole remainder. A "\r" before the
    // newline stays in the line.
    lines.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

std::string_view TrimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  return line;
}

}  // namespace quillet::util
