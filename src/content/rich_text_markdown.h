#pragma once
// Rich text as inline Markdown, for the block renderer.
#include <boost/json/value.hpp>
#include <string>

namespace quillet::content {

// AppendRichTextMarkdown; `in_cell` also escapes `|`, which ends a table cell.
void AppendRichTextMarkdownIn(std::string& out, const boost::json::value* rich_text, bool in_cell);

}  // namespace quillet::content
