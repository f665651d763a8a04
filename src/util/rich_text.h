#pragma once
#include <boost/json/array.hpp>
#include <boost/json/value.hpp>
#include <string>
#include <string_view>

namespace quillet::util {

// The rich-text array the program writes: one {"text": {"content": ...}} item, or for text
// over 2000 UTF-16 units, consecutive items of at most 2000 units each.
boost::json::array PlainRichText(std::string_view text);

// The text of a rich-text array the service sent: its items' plain_text joined. Items that are
// not objects, or whose plain_text is not a string, add nothing; a null pointer or a value
// that is not an array is no text.
void AppendPlainText(std::string& out, const boost::json::value* rich_text);
std::string PlainText(const boost::json::value& rich_text);

}  // namespace quillet::util
