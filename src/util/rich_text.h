#pragma once
#include <boost/json/array.hpp>
#include <string_view>

namespace quillet::util {

// The rich-text array the program writes: one {"text": {"content": ...}} item, or for text
// over 2000 UTF-16 units, consecutive items of at most 2000 units each.
boost::json::array PlainRichText(std::string_view text);

}  // namespace quillet::util
