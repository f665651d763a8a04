/*
 * Turns a JSON rich-text array into terminal text and reports how wide its last line is.
 * AppendStyledText drives the work: for each item it cleans the text, resolves the link, then
 * writes either plain text with the address in brackets or the text wrapped in an OSC 8 link and
 * SGR codes. What the reader sees is also gathered without escapes in a second string, and the
 * width is measured on that. Malformed items are skipped, not reported.
 */
#include "content/styled_text.h"

#include <array>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <utility>

#include "util/display_width.h"
#include "util/safe_text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kLinkOpen = "\x1b]8;;";
constexpr std::string_view kLinkEnd = "\x1b\\";

// The service's palette in the 256-colour set where the eight basic colours have no match.
constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kColors = {{
    {"gray", "90"},
    {"brown", "38;5;130"},
    {"orange", "38;5;208"},
    {"yellow", "33"},
    {"green", "32"},
    {"blue", "34"},
    {"purple", "35"},
    {"pink", "38;5;205"},
    {"red", "31"},
    {"gray_background", "100"},
    {"brown_background", "48;5;130"},
    {"orange_background", "48;5;208"},
    {"yellow_background", "43"},
    {"green_background", "42"},
    {"blue_background", "44"},
    {"purple_background", "45"},
    {"pink_background", "48;5;205"},
    {"red_background", "41"},
}};

// A missing annotations object, a missing name and a value that isn't a boolean all count as off.
bool Flag(const json::object* annotations, std::string_view name) {
  if (annotations == nullptr) return false;
  const json::value* v = annotations->if_contains(name);
  return v != nullptr && v->is_bool() && v->get_bool();
}

// The view points into `obj`, so it holds only while that JSON stays alive and unchanged. Absent
// and non-string values, null included, give an empty view.
std::string_view StringAt(const json::object& obj, std::string_view key) {
  const json::value* v = obj.if_contains(key);
  return v != nullptr && v->is_string() ? std::string_view(v->get_string()) : std::string_view();
}

// The item's link: `href`, else the text's own link.
std::string_view Href(const json::object& item) {
  // An empty or null `href` falls through to the nested text.link.url.
  if (std::string_view href = StringAt(item, "href"); !href.empty()) return href;
  const json::value* text = item.if_contains("text");
  if (text == nullptr || !text->is_object()) return {};
  const json::value* link = text->get_object().if_contains("link");
  if (link == nullptr || !link->is_object()) return {};
  return StringAt(link->get_object(), "url");
}

// Safe text for the view: lines kept, or shown as ⏎ on one line.
std::string Visible(std::string_view text, bool one_line) {
  // Cleaning comes first, with line breaks kept, so that the loop below still finds each '\n' to
  // replace.
  std::string safe = util::SafeText(text, util::LineBreaks::kKeep);
  if (!one_line) return safe;
  std::string out;
  out.reserve(safe.size());
  for (char c : safe) {
    if (c == '\n') {
      out += "⏎";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// The width of the last line of `text` (what a grid cell measures is one line).
std::size_t Width(std::string_view text) {
  const std::size_t newline = text.rfind('\n');
  return util::DisplayWidth(newline == std::string_view::npos ? text : text.substr(newline + 1));
}

}  // namespace

std::string_view ColorCode(std::string_view color) {
  for (const auto& [name, code] : kColors) {
    if (name == color) return code;
  }
  return {};
}

std::string AbsoluteUrl(std::string_view url) {
  // "/abc" gets the origin put in front; "//host/x" already names a host and stays as it is, as
  // does an empty address, which callers read as no link.
  if (url.starts_with("/") && !url.starts_with("//"))
    return "https://www.notion.so" + std::string(url);
  return std::string(url);
}

std::string LinkTarget(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  // Bytes are taken unsigned: a signed char of 0x80 or above would be negative and index kHex out
  // of range. A space becomes "%20", "é" (C3 A9) becomes "%C3%A9", and an existing '%' is kept, so
  // encoded addresses aren't encoded twice.
  for (unsigned char c : url) {
    if (c > 0x20 && c < 0x7f) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0f]);
    }
  }
  return out;
}

std::size_t AppendStyledText(std::string& out, const json::value* rich_text, const TextStyle& style,
                             std::string_view base) {
  if (rich_text == nullptr || !rich_text->is_array()) return 0;
  std::size_t width = 0;
  std::string line;  // the visible text since the last line break, for the width
  for (const json::value& element : rich_text->get_array()) {
    const json::object* item = element.if_object();
    if (item == nullptr) continue;
    const json::value* plain = item->if_contains("plain_text");
    if (plain == nullptr || !plain->is_string() || plain->get_string().empty()) continue;
    const std::string_view raw = plain->get_string();
    const std::string text = Visible(raw, style.one_line);
    const std::string url = AbsoluteUrl(Href(*item));
    line += text;
    if (!style.color) {
      out += text;
      // A link whose text already is its address isn't printed twice. The bracketed address is
      // visible, so it joins `line` too and counts in the width.
      if (!url.empty() && url != raw) {
        const std::string shown = " [" + util::SafeText(url) + "]";
        out += shown;
        line += shown;
      }
      continue;
    }
    const json::value* a = item->if_contains("annotations");
    const json::object* annotations = a != nullptr ? a->if_object() : nullptr;
    std::string codes;
    // Joins parameters with ';' and drops empty ones, which is how an unknown colour adds nothing:
    // bold and red give "1;31", written below as one sequence.
    auto add = [&codes](std::string_view code) {
      if (code.empty()) return;
      if (!codes.empty()) codes.push_back(';');
      codes += code;
    };
    if (Flag(annotations, "bold")) add("1");
    if (Flag(annotations, "italic")) add("3");
    if (Flag(annotations, "underline")) add("4");
    if (Flag(annotations, "code")) add("7");
    if (Flag(annotations, "strikethrough")) add("9");
    if (annotations != nullptr) add(ColorCode(StringAt(*annotations, "color")));
    if (!url.empty()) {
      out += kLinkOpen;
      out += LinkTarget(url);
      out += kLinkEnd;
    }
    if (!codes.empty()) {
      out += "\x1b[";
      out += codes;
      out += 'm';
    }
    out += text;
    if (!codes.empty()) {
      // A reset also ends the style around the item, so `base` has to be written again after it.
      out += kReset;
      out += base;
    }
    if (!url.empty()) {
      // An OSC 8 sequence with an empty target closes the link; without it the following text
      // would belong to the link as well.
      out += kLinkOpen;
      out += kLinkEnd;
    }
  }
  // Measured once over all items, because a break in a later item discards what came before: "ab"
  // then "c\nd" gives the width of "d".
  width = Width(line);
  return width;
}

}  // namespace quillet::content
