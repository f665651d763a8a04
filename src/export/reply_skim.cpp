#include "export/reply_skim.h"

#include <array>

#include "client/error_decode.h"
#include "export/json_skip.h"

namespace quillet::exporting {

using client::CursorFields;
namespace {

constexpr std::array<bool, 256> ByteSet(std::string_view bytes) {
  std::array<bool, 256> set{};
  for (char c : bytes) set[static_cast<unsigned char>(c)] = true;
  return set;
}

// Outside strings only quotes and brackets matter; inside, the closing quote and escapes.
constexpr auto kStructural = ByteSet("\"{}[]");
constexpr auto kStringStop = ByteSet("\"\\");

class Skimmer {
 public:
  explicit Skimmer(std::string_view text) : t_(text) {}

  // Walks the members of the top-level object; nested values are skipped whole.
  std::optional<CursorFields> Run() {
    SkipSpace();
    if (!At('{')) return std::nullopt;
    ++i_;
    CursorFields fields;
    for (;;) {
      i_ = Find(kStructural, i_);
      if (i_ >= t_.size()) return std::nullopt;
      const char c = t_[i_];
      if (c == '{' || c == '[') {
        i_ = SkipNested(t_, i_ + 1);
        if (i_ == std::string_view::npos) return std::nullopt;
        continue;
      }
      if (c != '"') {  // the end of the object
        ++i_;
        SkipSpace();
        if (i_ != t_.size()) return std::nullopt;
        return fields;
      }
      bool escaped = false;
      auto text = String(escaped);
      if (!text) return std::nullopt;
      SkipSpace();
      if (!At(':')) continue;  // a member's value
      if (escaped) return std::nullopt;
      ++i_;
      SkipSpace();
      if (*text == "has_more") {
        fields.has_more = t_.substr(i_, 4) == "true";
      } else if (*text == "next_cursor") {
        fields.next_cursor.clear();
        if (At('"')) {
          auto cursor = String(escaped);
          if (!cursor || escaped) return std::nullopt;
          fields.next_cursor = *cursor;
        }
      }
    }
  }

 private:
  // The first position from `from` on whose byte is in `set`, or the size. Locals only: a
  // loop over members would reload them at every byte (chars may alias anything).
  std::size_t Find(const std::array<bool, 256>& set, std::size_t from) const {
    const char* p = t_.data() + from;
    const char* const end = t_.data() + t_.size();
    while (p < end && !set[static_cast<unsigned char>(*p)]) ++p;
    return static_cast<std::size_t>(p - t_.data());
  }
  bool At(char c) const { return i_ < t_.size() && t_[i_] == c; }
  void SkipSpace() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t'))
      ++i_;
  }
  // The raw contents of the string that starts here; moves past its closing quote.
  std::optional<std::string_view> String(bool& escaped) {
    const std::size_t start = ++i_;
    for (;;) {
      i_ = Find(kStringStop, i_);
      if (i_ >= t_.size()) return std::nullopt;
      if (t_[i_] == '"') return t_.substr(start, i_++ - start);
      escaped = true;
      i_ += 2;  // the backslash and the byte it escapes
    }
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

// The service puts the cursor fields after `results`, in the last few hundred bytes of a
// page: read backwards from the end, they are found without a pass over the page. Reading
// backwards is exact on well-formed text: outside strings every quote opens or closes one,
// and a quote is escaped when an odd run of backslashes comes before it. Whatever this
// reader cannot tell (other layouts, large values after the fields, escapes in a key) is
// left to the forward pass.
class TailReader {
 public:
  explicit TailReader(std::string_view text) : t_(text), i_(text.size()) {}

  std::optional<CursorFields> Run() {
    SkipSpace();
    if (!Before('}')) return std::nullopt;
    --i_;
    CursorFields fields;
    bool has_more_seen = false, cursor_seen = false;
    for (bool first = true;; first = false) {
      SkipSpace();
      if (Before('{')) {  // the object's start: only space may come before it
        --i_;
        SkipSpace();
        if (i_ != 0) return std::nullopt;
        return fields;
      }
      if (!first) {
        if (!Before(',')) return std::nullopt;
        --i_;
        SkipSpace();
      }
      // A member, value first.
      const std::size_t value_end = i_;
      if (!SkipValue()) return std::nullopt;
      const std::string_view value = t_.substr(i_, value_end - i_);
      SkipSpace();
      if (!Before(':')) return std::nullopt;
      --i_;
      SkipSpace();
      if (!Before('"')) return std::nullopt;
      const std::size_t key_end = i_ - 1;
      if (!SkipString()) return std::nullopt;
      const std::string_view key = t_.substr(i_ + 1, key_end - i_ - 1);
      if (key.find('\\') != std::string_view::npos) return std::nullopt;
      // The last occurrence counts, as for the decoder: it is the first one met here.
      if (key == "has_more" && !has_more_seen) {
        has_more_seen = true;
        fields.has_more = value == "true";
      } else if (key == "next_cursor" && !cursor_seen) {
        cursor_seen = true;
        if (value.size() >= 2 && value.front() == '"') {
          if (value.find('\\') != std::string_view::npos) return std::nullopt;
          fields.next_cursor = value.substr(1, value.size() - 2);
        }
      }
      if (has_more_seen && cursor_seen) return fields;
    }
  }

 private:
  // The furthest this reader walks back over one nested value before leaving the page to
  // the forward pass, which is quicker over long stretches.
  static constexpr std::size_t kMaxNested = 4096;

  bool Before(char c) const { return i_ > 0 && t_[i_ - 1] == c; }
  void SkipSpace() {
    while (i_ > 0 &&
           (t_[i_ - 1] == ' ' || t_[i_ - 1] == '\n' || t_[i_ - 1] == '\r' || t_[i_ - 1] == '\t'))
      --i_;
  }
  // Whether the quote at `at` is escaped: an odd run of backslashes just before it.
  bool Escaped(std::size_t at) const {
    std::size_t run = 0;
    while (at > run && t_[at - run - 1] == '\\') ++run;
    return run % 2 == 1;
  }
  // i_ is just past a closing quote: moves to its opening quote.
  bool SkipString() {
    std::size_t at = i_ - 1;
    for (;;) {
      const std::size_t quote = at == 0 ? std::string_view::npos : t_.rfind('"', at - 1);
      if (quote == std::string_view::npos) return false;
      at = quote;
      if (!Escaped(at)) break;
    }
    i_ = at;
    return true;
  }
  // Moves from just past a value to its first byte.
  bool SkipValue() {
    if (i_ == 0) return false;
    const char c = t_[i_ - 1];
    if (c == '"') return SkipString();
    if (c == '}' || c == ']') {
      const std::size_t end = i_;
      std::size_t depth = 0;
      while (i_ > 0 && end - i_ <= kMaxNested) {
        const char b = t_[i_ - 1];
        if (b == '"') {
          if (!SkipString()) return false;
          continue;
        }
        --i_;
        if (b == '}' || b == ']') {
          ++depth;
        } else if ((b == '{' || b == '[') && --depth == 0) {
          return true;
        }
      }
      return false;
    }
    const std::size_t end = i_;
    while (i_ > 0 && IsLiteralByte(t_[i_ - 1])) --i_;
    return i_ != end;
  }
  static bool IsLiteralByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' ||
           c == 'E';
  }

  std::string_view t_;
  std::size_t i_;  // the reader is just before this position
};

}  // namespace

std::optional<CursorFields> SkimCursorFields(std::string_view reply_text) {
  if (auto fields = TailReader(reply_text).Run()) return fields;
  return Skimmer(reply_text).Run();
}

Result<CursorFields> ReadCursorFields(std::string_view reply_text) {
  if (auto fields = SkimCursorFields(reply_text)) return std::move(*fields);
  auto decoded = client::DecodeObject(reply_text);
  if (!decoded) return std::unexpected(decoded.error());
  return client::CursorFieldsOf(*decoded);
}

}  // namespace quillet::exporting
