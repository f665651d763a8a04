#pragma once
// Rich text for the text view. Each item's text is made safe (util::SafeText) on its own and
// only then wrapped in our escapes, so the result may carry our SGR styles and OSC 8 links
// but never a control from the service. It must be written as it is, not escaped again.
#include <boost/json/value.hpp>
#include <cstddef>
#include <string>
#include <string_view>

namespace quillet::content {

struct TextStyle {
  bool color = false;     // ANSI styles and OSC 8 links; off: no escapes, links as "text [address]"
  bool one_line = false;  // line breaks shown as ⏎ (table cells)
};

// The SGR parameters for a service colour ("red", "blue_background"…), empty for "default"
// and for names we do not know.
std::string_view ColorCode(std::string_view color);

// Appends the items of a rich-text array; `base` is an SGR sequence in force around the text
// (a block's colour), restored after each styled item. Returns the columns the visible text
// takes.
std::size_t AppendStyledText(std::string& out, const boost::json::value* rich_text,
                             const TextStyle& style, std::string_view base = {});

// An address as an OSC 8 target: bytes outside printable ASCII percent-encoded, so the link
// cannot end early or carry a control.
std::string LinkTarget(std::string_view url);

// `url` made absolute: the service's relative page links ("/abc…") point into notion.so.
std::string AbsoluteUrl(std::string_view url);

}  // namespace quillet::content
