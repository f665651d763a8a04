#pragma once
// Blocks as Markdown. Two renderers with different coverage: the full one (block list, page
// view) walks fetched children and covers media, embeds and equations; the buffer one builds
// the page edit file, one block at a time, and only writes what the file can carry back.
#include <boost/json/object.hpp>
#include <string>

namespace quillet::content {

// Appends the block's Markdown, then its `_children` objects one level deeper.
void renderBlockMarkdown(std::string& out, const boost::json::object& block, int indent);

// Appends the block's Markdown for the edit file; never looks at `_children`.
void renderBlockMarkdownToBuffer(std::string& buf, const boost::json::object& block, int indent);

}  // namespace quillet::content
