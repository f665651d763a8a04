/*
 * Builds runs of inline text, turns them into the service's rich text items, and helps with
 * attribute lists, links and character entities. Append grows the list runs_, joining neighbours
 * of the same look; TakeAttributes, Trim and DropPrefix cut from its ends, and ToRichText writes
 * out what is left. ParseAttributeList and AttributesAllowed decide whether a trailing brace group
 * is really an attribute list or just text. The link and entity functions work on their arguments
 * alone and share no state with the runs.
 */
#include "content/inline_runs.h"

#include <algorithm>
#include <boost/json/object.hpp>
#include <boost/json/parse.hpp>
#include <charconv>
#include <iterator>
#include <utility>
#include <vector>

#include "util/text.h"
#include "util/utf8.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Only marks that are set are written, and a run without marks or colour gets no annotations
// member at all. The storage pointer is handed down so that the nested objects live in the same
// memory as the item and can be moved into it without a copy.
void AddAnnotations(json::object& item, const Run& run, const json::storage_ptr& sp) {
  if (run.marks == 0 && run.color == 0) return;
  json::object annotations(6, sp);
  if (run.marks & kBold) annotations.emplace("bold", true);
  if (run.marks & kItalic) annotations.emplace("italic", true);
  if (run.marks & kStrikethrough) annotations.emplace("strikethrough", true);
  if (run.marks & kUnderline) annotations.emplace("underline", true);
  if (run.marks & kCode) annotations.emplace("code", true);
  if (run.color != 0) annotations.emplace("color", kColors[run.color]);
  item.emplace("annotations", std::move(annotations));
}

json::object TextItem(std::string_view content, const Run& run, const json::storage_ptr& sp) {
  json::object text(run.link.empty() ? 1 : 2, sp);
  text.emplace("content", content);
  if (!run.link.empty()) {
    json::object link(1, sp);
    link.emplace("url", run.link);
    text.emplace("link", std::move(link));
  }
  json::object item(run.marks != 0 || run.color != 0 ? 2 : 1, sp);
  item.emplace("text", std::move(text));
  AddAnnotations(item, run, sp);
  return item;
}

}  // namespace

std::uint8_t ColorIndex(std::string_view name) {
  // The search starts at 1 because index 0 stands for no colour; it is also the answer for an
  // unknown name, which is how AttributesAllowed detects one.
  for (std::size_t i = 1; i < std::size(kColors); ++i) {
    if (kColors[i] == name) return static_cast<std::uint8_t>(i);
  }
  return 0;
}

// Reads space-separated pairs such as a="1" b="2" into out, in order and with duplicates kept. A
// value ends at the next quote, as there is no escape for one. An empty list is false too, and
// after a false result out may hold the pairs read before the bad one, so it must not be used.
bool ParseAttributeList(std::string_view list,
                        std::vector<std::pair<std::string, std::string>>& out) {
  out.clear();
  while (true) {
    while (!list.empty() && list.front() == ' ') list.remove_prefix(1);
    if (list.empty()) break;
    const std::size_t eq = list.find("=\"");
    if (eq == std::string_view::npos || eq == 0) return false;
    const std::string_view name = list.substr(0, eq);
    for (char c : name) {
      if (!((c >= 'a' && c <= 'z') || c == '-' || c == '_')) return false;
    }
    const std::size_t close = list.find('"', eq + 2);
    if (close == std::string_view::npos) return false;
    out.emplace_back(std::string(name), std::string(list.substr(eq + 2, close - eq - 2)));
    list.remove_prefix(close + 1);
    if (!list.empty() && list.front() != ' ') return false;
  }
  return !out.empty();
}

std::size_t InlineRuns::PlainSize() const {
  std::size_t n = 0;
  for (const Run& run : runs_) n += run.text.size();
  return n;
}

bool AttributesAllowed(const std::vector<std::pair<std::string, std::string>>& attributes,
                       std::initializer_list<std::string_view> allowed) {
  for (const auto& [name, value] : attributes) {
    if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) return false;
    if (name == "color" && ColorIndex(value) == 0) return false;
  }
  return true;
}

// Takes a closing brace group off the end of the last run, which must be plain, unlinked text. For
// the text Hi {a="b"} with a allowed, the brace is at 3 and the size is 10, so the list is the 5
// bytes a="b" and the run ends up as Hi. If the list does not parse or holds a name or colour that
// is not allowed, the text stays as it was and the result is empty.
std::vector<std::pair<std::string, std::string>> InlineRuns::TakeAttributes(
    std::initializer_list<std::string_view> allowed) {
  std::vector<std::pair<std::string, std::string>> out;
  if (runs_.empty() || runs_.back().kind != Run::Kind::kText || runs_.back().marks != 0 ||
      runs_.back().color != 0 || !runs_.back().link.empty()) {
    return out;
  }
  std::string& text = runs_.back().text;
  if (text.empty() || text.back() != '}') return out;
  const std::size_t open = text.rfind('{');
  if (open == std::string::npos) return out;
  // The left side is the brace's byte offset in the plain text of all runs: the size of the
  // earlier runs plus its place in this one. A brace at the offset in escaped_brace is literal
  // text and opens no list.
  if (PlainSize() - text.size() + open == escaped_brace) return out;
  const std::string_view list = std::string_view(text).substr(open + 1, text.size() - open - 2);
  if (!ParseAttributeList(list, out) || !AttributesAllowed(out, allowed)) return {};
  text.erase(open);
  // Removes the blank that stood before the brace, and the run itself if nothing else was in it.
  Trim();
  return out;
}

// Text that matches the last run in marks, link and colour is joined to it, so one look does not
// end up split over several items. A mention or equation in between prevents the join, since only
// text runs are extended.
void InlineRuns::Append(std::string_view text, std::uint8_t marks, std::string_view link,
                        std::uint8_t color) {
  if (text.empty()) return;
  if (!runs_.empty()) {
    Run& last = runs_.back();
    if (last.kind == Run::Kind::kText && last.marks == marks && last.link == link &&
        last.color == color) {
      last.text.append(text);
      return;
    }
  }
  Run run;
  run.marks = marks;
  run.color = color;
  run.text.assign(text);
  run.link.assign(link);
  runs_.push_back(std::move(run));
}

// Blank text runs at either end are dropped whole and the trimming goes on into the next run; it
// stops at the first other character or at a run that is not text. Blanks inside the line, between
// two runs, are kept.
void InlineRuns::Trim() {
  while (!runs_.empty() && runs_.front().kind == Run::Kind::kText) {
    std::string& t = runs_.front().text;
    std::size_t i = 0;
    while (i < t.size() && IsBlank(t[i])) ++i;
    t.erase(0, i);
    if (!t.empty()) break;
    runs_.erase(runs_.begin());
  }
  while (!runs_.empty() && runs_.back().kind == Run::Kind::kText) {
    std::string& t = runs_.back().text;
    while (!t.empty() && IsBlank(t.back())) t.pop_back();
    if (!t.empty()) break;
    runs_.pop_back();
  }
}

std::string InlineRuns::PlainText() const {
  std::string out;
  for (const Run& run : runs_) out += run.text;
  return out;
}

// Counts bytes across run borders: dropping 3 from the runs "ab" and "cde" removes the first and
// leaves "de". The count must end on a character boundary, or a UTF-8 sequence is cut in two.
// Blanks at both ends are trimmed afterwards, even when the count is 0.
void InlineRuns::DropPrefix(std::size_t bytes) {
  while (bytes > 0 && !runs_.empty()) {
    std::string& t = runs_.front().text;
    const std::size_t n = std::min(bytes, t.size());
    t.erase(0, n);
    bytes -= n;
    if (t.empty()) runs_.erase(runs_.begin());
  }
  Trim();
}

// Gives one item per run, except that long text is split into several items with the same look and
// link. Display and inline equations come out alike, and neither carries annotations.
json::array InlineRuns::ToRichText(const json::storage_ptr& sp, bool mention_names) const {
  json::array items(sp);
  items.reserve(runs_.size());
  for (const Run& run : runs_) {
    if (run.kind == Run::Kind::kEquation || run.kind == Run::Kind::kDisplayEquation) {
      json::object equation(sp);
      equation.emplace("expression", run.text);
      json::object item(sp);
      item.emplace("type", "equation");
      item.emplace("equation", std::move(equation));
      items.emplace_back(std::move(item));
      continue;
    }
    if (run.kind == Run::Kind::kMention) {
      json::object item(sp);
      item.emplace("type", "mention");
      boost::system::error_code ec;
      json::value member = json::parse(run.mention, ec, sp);
      // A mention that does not parse as JSON becomes an empty object, so the item keeps its place
      // and no exception is thrown.
      item.emplace("mention", ec ? json::value(json::object(sp)) : std::move(member));
      AddAnnotations(item, run, sp);
      if (mention_names) item.emplace("plain_text", run.text);
      items.emplace_back(std::move(item));
      continue;
    }
    // Up to 2000 bytes is at most 2000 UTF-16 units: one item without splitting. A link the
    // service cannot take stays on one item, never copied onto every piece: the limit check
    // refuses it before anything is sent.
    if (run.text.size() <= 2000 ||
        (run.link.size() > kMaxLinkUnits && Utf16Units(run.link) > kMaxLinkUnits)) {
      items.emplace_back(TextItem(run.text, run, sp));
      continue;
    }
    for (const std::string& piece : util::SplitUtf16(run.text)) {
      items.emplace_back(TextItem(piece, run, sp));
    }
  }
  return items;
}

// Counts a character from U+10000 up as 2, for its surrogate pair, and any other as 1: a two-byte
// é is 1 unit, a four-byte emoji is 2. An invalid sequence counts as 1.
std::size_t Utf16Units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) {
    const util::Rune r = util::DecodeRune(text, i);
    units += r.valid && r.code >= 0x10000 ? 2 : 1;
    i += r.size;
  }
  return units;
}

namespace {

// "a/b/../c/./d" → "a/c/d", as RFC 3986 removes dot segments from a merged path.
std::string WithoutDotSegments(std::string_view path) {
  std::vector<std::string_view> kept;
  const bool absolute = !path.empty() && path.front() == '/';
  std::size_t start = absolute ? 1 : 0;
  bool trailing = false;
  // The bound includes path.size() so that a final slash yields one last empty segment, which puts
  // the slash back when joining: "/a/" gives "a" and "".
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::string_view segment = path.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    // A path that ends in a dot segment names a directory and keeps its slash: "/a/b/.." becomes
    // "/a/".
    trailing = slash == std::string_view::npos && (segment == "." || segment == "..");
    if (segment == "..") {
      // Going up from the top is ignored, so "/a/../../b" gives "/b".
      if (!kept.empty()) kept.pop_back();
    } else if (segment != ".") {
      kept.push_back(segment);
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out.push_back('/');
    out.append(kept[i]);
  }
  if (trailing && (out.empty() || out.back() != '/')) out.push_back('/');
  return out;
}

}  // namespace

// Resolves a relative target against an absolute base, and gives an empty string when the base has
// no usable scheme or no host. With the base path "/a/b" and the target "../c?d", the part up to
// the last slash gives "/a/../c", which shrinks to "/c", and "?d" is put back.
std::string ResolveLink(std::string_view base, std::string_view target) {
  base = util::TrimSpace(base);
  target = util::TrimSpace(target);
  const std::size_t scheme_end = base.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0 || AbsoluteLink(base).empty()) {
    return {};
  }
  const std::size_t host_start = scheme_end + 3;
  std::size_t path_start = base.find_first_of("/?#", host_start);
  if (path_start == std::string_view::npos) path_start = base.size();
  if (path_start == host_start) return {};
  const std::string_view origin = base.substr(0, path_start);
  std::string_view rest = base.substr(path_start);
  const std::string_view without_fragment = base.substr(0, base.find('#'));
  if (target.empty()) return std::string(without_fragment);
  // A bare fragment replaces the base's fragment but keeps its query, while a target starting with
  // a question mark replaces both.
  if (target.front() == '#') return std::string(without_fragment) + std::string(target);
  const std::string_view path = rest.substr(0, rest.find_first_of("?#"));
  if (target.front() == '?') return std::string(origin) + std::string(path) + std::string(target);
  // This has to come before the test for a single slash, which would take the host for a path. The
  // base lends only its scheme and colon.
  if (util::StartsWith(target, "//")) {
    return std::string(base.substr(0, scheme_end + 1)) + std::string(target);
  }
  // The target's own query and fragment are kept as written; only its path is merged.
  const std::size_t tail_at = target.find_first_of("?#");
  const std::string_view target_path = target.substr(0, tail_at);
  const std::string_view tail =
      tail_at == std::string_view::npos ? std::string_view() : target.substr(tail_at);
  std::string merged;
  if (target.front() == '/') {
    merged = std::string(target_path);
  } else {
    const std::size_t last = path.rfind('/');
    merged = (last == std::string_view::npos ? std::string("/")
                                             : std::string(path.substr(0, last + 1))) +
             std::string(target_path);
  }
  return std::string(origin) + WithoutDotSegments(merged) + std::string(tail);
}

std::string AbsoluteLink(std::string_view target) {
  target = util::TrimSpace(target);
  std::size_t i = 0;
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!target.empty() && alpha(target[0])) {
    i = 1;
    while (i < target.size() && (alpha(target[i]) || (target[i] >= '0' && target[i] <= '9') ||
                                 target[i] == '+' || target[i] == '-' || target[i] == '.')) {
      ++i;
    }
    // A scheme needs at least two characters, so a drive letter as in "C:" is not taken for one.
    if (i < target.size() && target[i] == ':' && i > 1) return std::string(target);
  }
  if (util::StartsWith(target, "www.")) return "https://" + std::string(target);
  if (target.find('@') != std::string_view::npos && target.find('/') == std::string_view::npos &&
      target.find(' ') == std::string_view::npos) {
    return "mailto:" + std::string(target);
  }
  return {};
}

// Anything that is not a known entity comes back exactly as written, so the caller loses no text.
// Names are matched with their case.
std::string DecodeEntity(std::string_view entity) {
  if (entity.size() < 3 || entity.front() != '&' || entity.back() != ';')
    return std::string(entity);
  const std::string_view name = entity.substr(1, entity.size() - 2);
  if (name[0] == '#') {
    unsigned long cp = 0;
    const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
    const std::string_view digits = name.substr(hex ? 2 : 1);
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
    // The digits must be used up to the end: "&#65;" and "&#x41;" both give A, while "&#65z;",
    // "&#;" and a number too large for the type stay as they are.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::string(entity);
    // Zero, surrogates and values past the Unicode range cannot be written as valid text, so they
    // become the replacement character.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    std::string out;
    util::AppendRune(out, static_cast<char32_t>(cp));
    return out;
  }
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
      {"amp", "&"},       {"lt", "<"},    {"gt", ">"},     {"quot", "\""}, {"apos", "'"},
      {"nbsp", "\u00A0"}, {"copy", "©"},  {"reg", "®"},    {"trade", "™"}, {"hellip", "…"},
      {"mdash", "—"},     {"ndash", "–"}, {"larr", "←"},   {"rarr", "→"},  {"uarr", "↑"},
      {"darr", "↓"},      {"times", "×"}, {"middot", "·"}, {"bull", "•"},  {"deg", "°"},
      {"laquo", "«"},     {"raquo", "»"}, {"ldquo", "“"},  {"rdquo", "”"}, {"lsquo", "‘"},
      {"rsquo", "’"},     {"euro", "€"},  {"para", "¶"},   {"sect", "§"},  {"check", "✓"},
  };
  for (const auto& [n, text] : kNamed) {
    if (n == name) return std::string(text);
  }
  return std::string(entity);
}

}  // namespace quillet::content
