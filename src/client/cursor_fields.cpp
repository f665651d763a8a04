#include "client/cursor_fields.h"

#include <array>

#include "client/client.h"
#include "client/json_skip.h"

namespace quillet::client {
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

}  // namespace

CursorFields CursorFieldsOf(const boost::json::object& reply) {
  CursorFields fields;
  if (auto* v = reply.if_contains("has_more"); v && v->is_bool()) fields.has_more = v->get_bool();
  if (auto* v = reply.if_contains("next_cursor"); v && v->is_string())
    fields.next_cursor = v->get_string();
  return fields;
}

std::optional<CursorFields> SkimCursorFields(std::string_view reply_text) {
  return Skimmer(reply_text).Run();
}

Result<CursorFields> ReadCursorFields(std::string_view reply_text) {
  if (auto fields = SkimCursorFields(reply_text)) return std::move(*fields);
  auto decoded = DecodeObject(reply_text);
  if (!decoded) return std::unexpected(decoded.error());
  return CursorFieldsOf(*decoded);
}

}  // namespace quillet::client
