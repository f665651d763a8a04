#pragma once
// Blocks as Markdown, in the dialect markdown_to_blocks reads: annotations (colour and
// underline as <span>), links, mentions (as <mention-…> tags) and equations in rich text;
// block colour as a trailing {color="…"}; nested children by indentation (or inside `>` and
// `<details>`); tables as GFM tables. Blocks may be in the service's form (rich text with
// `plain_text`, children fetched under `_children`) or in the form we write (`text.content`,
// children under the type member's `children`). A markup character is escaped only where it
// would otherwise be read as markup, so plain text renders unchanged.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <string>
#include <vector>

namespace quillet::content {

// How deep the Markdown views fetch nested blocks unless told otherwise.
inline constexpr int kMarkdownDepth = 10;

// A list of sibling blocks as a Markdown document: a blank line between blocks, none between
// items of one list.
void RenderMarkdown(std::string& out, const boost::json::array& blocks);
// RenderMarkdown, noting in `starts` the offset in `out` where each top-level block's text
// begins (a place a long page may be cut).
void RenderMarkdown(std::string& out, const boost::json::array& blocks,
                    std::vector<std::size_t>& starts);

// One block and its children, `indent` levels of two spaces deep.
void RenderBlockMarkdown(std::string& out, const boost::json::object& block, int indent);

// One block without its children: the form `page edit` compares and shows.
void RenderBlockMarkdownToBuffer(std::string& buf, const boost::json::object& block, int indent);

// A rich-text array as inline Markdown (no line prefix; line breaks as "\\\n").
void AppendRichTextMarkdown(std::string& out, const boost::json::value* rich_text);

}  // namespace quillet::content
