#pragma once
// The Markdown the page edit file speaks, in one place: which renderer writes a block, which
// parser reads it back, and the two shapes a block takes (as the service sends it and as the
// program writes it). Everything the edit compares goes through these functions, so a change of
// parser or renderer is a change here only.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <string>
#include <string_view>

namespace quillet::content {

// The block (and its fetched `_children`) as Markdown, line ends trimmed, no blank lines
// before or after: the form two blocks are compared in.
std::string EditMarkdown(const boost::json::object& fetched);

// Markdown text → blocks as the program writes them (children under the type's member).
boost::json::array ParseEditMarkdown(std::string_view text);

// A written block in the shape the service sends back: rich-text items with `type`,
// `plain_text`, `href` and every annotation, children under `_children`. What the renderers
// read, so that a parsed block renders as the fetched one would.
boost::json::object AsFetched(const boost::json::object& written);

// Trailing blanks removed from every line, leading and trailing blank lines dropped.
std::string TrimLineEnds(std::string_view text);

}  // namespace quillet::content
