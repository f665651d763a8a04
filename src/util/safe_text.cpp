/*
 * Makes text fit for a terminal line. SafeText copies runs of harmless ASCII whole and decodes
 * only at the bytes that stop a run, where it either escapes or copies one character. ClipText
 * shortens by code points and escapes nothing itself.
 */
#include "util/safe_text.h"

#include "util/utf8.h"

namespace quillet::util {
namespace {

constexpr char kHex[] = "0123456789abcdef";

bool KeptAsIs(unsigned char c, LineBreaks breaks) {
  if (c >= 0x20 && c < 0x7f) return true;
  return c == '\t' || (c == '\n' && breaks == LineBreaks::kKeep);
}

void AppendByteEscape(std::string& out, unsigned char c) {
  out += "\\x";
  out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0xF]);
}

void AppendCodeEscape(std::string& out, char32_t code) {
  out += "\\u";
  // Four digits are enough because the codes escaped here end at 0x2069; 0x202e gives 2, 0, 2, e.
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(code >> shift) & 0xF]);
}

}  // namespace

bool IsHiddenControl(char32_t code) {
  return (code >= 0x80 && code <= 0x9f) || (code >= 0x202a && code <= 0x202e) ||
         (code >= 0x2066 && code <= 0x2069);
}

std::string SafeText(std::string_view text, LineBreaks breaks) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = i;
    while (j < text.size() && KeptAsIs(static_cast<unsigned char>(text[j]), breaks)) ++j;
    out.append(text.data() + i, j - i);
    i = j;
    if (i >= text.size()) break;
    const auto c = static_cast<unsigned char>(text[i]);
    // An ASCII byte that stopped the run is a control or DEL, so it needs no decoding: 0x1b
    // becomes \x1b.
    if (c < 0x80) {
      AppendByteEscape(out, c);
      ++i;
      continue;
    }
    const Rune r = DecodeRune(text, i);
    if (!r.valid) {
      AppendByteEscape(out, c);  // a lone 0x9b byte is CSI to some terminals
    } else if (IsHiddenControl(r.code)) {
      AppendCodeEscape(out, r.code);
    } else {
      out.append(text.data() + i, r.size);
    }
    i += r.size;
  }
  return out;
}

std::string ClipText(std::string_view text, std::size_t max_chars) {
  std::size_t i = 0;
  for (std::size_t chars = 0; i < text.size(); ++chars) {
    // Tested only while text remains, so "abc" with a limit of 3 comes back whole, and with 2
    // becomes "ab…", the mark coming on top of the limit.
    if (chars == max_chars) return std::string(text.substr(0, i)) + "…";
    i += DecodeRune(text, i).size;
  }
  return std::string(text);
}

}  // namespace quillet::util
