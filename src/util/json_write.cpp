#include "util/json_write.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <boost/json.hpp>

#include "util/safe_text.h"
#include "util/utf8.h"

namespace quillet::util {
namespace {

namespace json = boost::json;

// As deep as any value the program decodes (its parsers stop at 512 to 1000 levels), and
// shallow enough for a sanitizer build's frames on any thread's stack.
constexpr int kMaxDepth = 1000;

constexpr char kHex[] = "0123456789abcdef";

void AppendUnicodeEscape(std::string& out, unsigned code) {
  out += "\\u";
  out.push_back(kHex[(code >> 12) & 0xF]);
  out.push_back(kHex[(code >> 8) & 0xF]);
  out.push_back(kHex[(code >> 4) & 0xF]);
  out.push_back(kHex[code & 0xF]);
}

// True for bytes that go out as they are; everything else takes the slow path.
constexpr bool IsPlain(unsigned char c) {
  return c >= 0x20 && c < 0x7f && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
}

// The length of the run of plain bytes `text` starts with: sixteen bytes at a time where the
// processor can, the rest one by one.
std::size_t PlainRun(std::string_view text) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20);
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    // Signed: bytes of 0x80 and above read as below a space, with the controls.
    __m128i special = _mm_cmplt_epi8(v, space);
    for (const char c : {'\x7f', '"', '\\', '<', '>', '&'})
      special = _mm_or_si128(special, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
    if (const int mask = _mm_movemask_epi8(special); mask != 0)
      return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  while (i < text.size() && IsPlain(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}

// Numbers of the source text beyond the double range, by the value they were read into.
using RawNumbers = std::unordered_map<const json::value*, std::string_view>;

class Printer {
 public:
  Printer(std::string& out, bool indent, const RawNumbers* raw = nullptr)
      : out_(out), indent_(indent), raw_(raw) {}

  Result<void> Value(const json::value& v, int depth) {
    switch (v.kind()) {
      case json::kind::null: out_ += "null"; return {};
      case json::kind::bool_: out_ += v.get_bool() ? "true" : "false"; return {};
      case json::kind::int64: return Number(static_cast<double>(v.get_int64()));
      case json::kind::uint64: return Number(static_cast<double>(v.get_uint64()));
      case json::kind::double_:
        if (raw_ != nullptr && std::isinf(v.get_double())) {
          if (auto it = raw_->find(&v); it != raw_->end()) {
            out_ += it->second;
            return {};
          }
        }
        return Number(v.get_double());
      case json::kind::string: AppendQuoted(out_, v.get_string()); return {};
      case json::kind::array: return Array(v.get_array(), depth);
      case json::kind::object: return Object(v.get_object(), depth);
    }
    return {};
  }

 private:
  Result<void> Number(double d) {
    if (std::isnan(d)) return Fail("json: unsupported value: NaN");
    if (std::isinf(d))
      return Fail(d > 0 ? "json: unsupported value: +Inf" : "json: unsupported value: -Inf");
    AppendNumber(out_, d);
    return {};
  }

  void Newline(int depth) {
    if (!indent_) return;
    out_.push_back('\n');
    out_.append(static_cast<std::size_t>(depth) * 2, ' ');
  }

  Result<void> Array(const json::array& a, int depth) {
    if (depth >= kMaxDepth) return Fail("json: value nested too deeply");
    if (a.empty()) {
      out_ += "[]";
      return {};
    }
    out_.push_back('[');
    bool first = true;
    for (const auto& item : a) {
      if (!first) out_.push_back(',');
      first = false;
      Newline(depth + 1);
      if (auto r = Value(item, depth + 1); !r) return r;
    }
    Newline(depth);
    out_.push_back(']');
    return {};
  }

  Result<void> Object(const json::object& o, int depth) {
    if (depth >= kMaxDepth) return Fail("json: value nested too deeply");
    if (o.empty()) {
      out_ += "{}";
      return {};
    }
    // One scratch list per depth, reused across the objects of that depth.
    if (scratch_.size() <= static_cast<std::size_t>(depth))
      scratch_.resize(static_cast<std::size_t>(depth) + 1);
    auto& members = scratch_[static_cast<std::size_t>(depth)];
    members.clear();
    for (const auto& kv : o) members.push_back(&kv);
    std::sort(members.begin(), members.end(),
              [](const json::key_value_pair* a, const json::key_value_pair* b) {
                return a->key() < b->key();
              });
    out_.push_back('{');
    bool first = true;
    for (const auto* kv : members) {
      if (!first) out_.push_back(',');
      first = false;
      Newline(depth + 1);
      AppendQuoted(out_, kv->key());
      out_ += indent_ ? ": " : ":";
      if (auto r = Value(kv->value(), depth + 1); !r) return r;
    }
    Newline(depth);
    out_.push_back('}');
    return {};
  }

  std::string& out_;
  bool indent_;
  const RawNumbers* raw_;
  std::vector<std::vector<const json::key_value_pair*>> scratch_;
};

Result<std::string> Encode(const json::value& value, bool indent, const RawNumbers* raw = nullptr) {
  std::string out;
  Printer printer(out, indent, raw);
  if (auto r = printer.Value(value, 0); !r) return std::unexpected(r.error());
  return out;
}

// The number literals of JSON text, in order, that a double cannot hold (1e400, -1e999).
std::vector<std::string_view> OverflowingNumbers(std::string_view text) {
  std::vector<std::string_view> found;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '"') {  // skip the string, escapes included
      for (++i; i < text.size() && text[i] != '"'; ++i)
        if (text[i] == '\\') ++i;
      ++i;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      const std::size_t start = i;
      while (i < text.size() &&
             std::string_view("+-.eE0123456789").find(text[i]) != std::string_view::npos)
        ++i;
      const std::string literal(text.substr(start, i - start));
      if (std::isinf(std::strtod(literal.c_str(), nullptr)))
        found.push_back(text.substr(start, i - start));
    } else {
      ++i;
    }
  }
  return found;
}

// The infinite doubles of `v` in document order (objects keep the order of their text).
void Infinities(const json::value& v, std::vector<const json::value*>& out, int depth = 0) {
  if (depth > kMaxDepth) return;
  if (v.is_double() && std::isinf(v.get_double())) out.push_back(&v);
  if (const auto* a = v.if_array())
    for (const auto& item : *a) Infinities(item, out, depth + 1);
  if (const auto* o = v.if_object())
    for (const auto& kv : *o) Infinities(kv.value(), out, depth + 1);
}

}  // namespace

std::string FormatNumber(double value) {
  std::string out;
  AppendNumber(out, value);
  return out;
}

void AppendNumber(std::string& out, double value) {
  if (value == 0) {  // also -0, as ECMAScript prints it
    out.push_back('0');
    return;
  }
  // Integral values below 2^53 are exact as integers: the common case, printed directly.
  if (value > -9007199254740992.0 && value < 9007199254740992.0 && value == std::trunc(value)) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(value));
    out.append(buf, res.ptr);
    return;
  }
  if (value < 0) {
    out.push_back('-');
    value = -value;
  }
  // Shortest round-trip digits in scientific form: d[.ddd]e[+-]XX.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const auto e_pos = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_pos))
    if (c != '.') digits.push_back(c);
  int exp10 = 0;
  std::from_chars(sci.data() + e_pos + 1 + (sci[e_pos + 1] == '+' ? 1 : 0), sci.data() + sci.size(),
                  exp10);
  const int k = static_cast<int>(digits.size());
  const int n = exp10 + 1;  // position of the decimal point relative to the digits
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(digits, 0, static_cast<std::size_t>(n));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out.push_back(digits[0]);
    if (k > 1) {
      out.push_back('.');
      out.append(digits, 1);
    }
    out.push_back('e');
    out.push_back(n - 1 >= 0 ? '+' : '-');
    out += std::to_string(n - 1 >= 0 ? n - 1 : -(n - 1));
  }
}

void AppendQuoted(std::string& out, std::string_view s) {
  out.push_back('"');
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    // Copy the longest run of plain bytes in one go.
    const std::size_t j = i + PlainRun(s.substr(i));
    out.append(s.data() + i, j - i);
    i = j;
    if (i >= n) break;
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default: AppendUnicodeEscape(out, c); break;  // other controls, DEL and < > &
      }
      ++i;
      continue;
    }
    const util::Rune r = util::DecodeRune(s, i);
    if (!r.valid) {
      out += "\\ufffd";
    } else if (r.code == 0x2028 || r.code == 0x2029 || util::IsHiddenControl(r.code)) {
      // C1 and bidirectional controls too: JSON shown on a terminal must not act on it.
      AppendUnicodeEscape(out, r.code);
    } else {
      out.append(s.data() + i, r.size);
    }
    i += r.size;
  }
  out.push_back('"');
}

Result<std::string> Indented(const boost::json::value& value) { return Encode(value, true); }

Result<std::string> Compact(const boost::json::value& value) { return Encode(value, false); }

Result<void> AppendCompact(std::string& out, const boost::json::value& value) {
  const std::size_t before = out.size();
  Printer printer(out, false);
  auto printed = printer.Value(value, 0);
  if (!printed) out.resize(before);
  return printed;
}

Result<std::string> IndentedFromSource(const boost::json::value& value, std::string_view source) {
  auto text = Indented(value);
  if (!text && !source.empty()) {
    // Only a number beyond the double range has no JSON form: it is written as the source
    // has it, so that no reply is lost for one such number.
    std::vector<const json::value*> infinities;
    Infinities(value, infinities);
    const auto literals = OverflowingNumbers(source);
    if (!infinities.empty() && infinities.size() == literals.size()) {
      RawNumbers raw;
      for (std::size_t i = 0; i < literals.size(); ++i) raw.emplace(infinities[i], literals[i]);
      text = Encode(value, true, &raw);
    }
  }
  return text;
}

}  // namespace quillet::util
