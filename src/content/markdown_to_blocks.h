#pragma once
// Markdown text → block objects, one block per non-blank line or fenced code section. Line
// based on purpose: no inline formatting, no nesting, no joining of lines.
#include <boost/json/array.hpp>
#include <string_view>

namespace quillet::content {

boost::json::array parseMarkdownToBlocks(std::string_view content);

}  // namespace quillet::content
