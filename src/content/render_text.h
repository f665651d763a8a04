#pragma once
// Blocks as terminal text: one line (or a code section, or a table's grid) per block, with a
// type glyph. Output is appended to one string so that a large tree costs no stream call per
// block. The service's text in it is already made safe (content/styled_text.h): write it as
// it is, never through another escaping, or our own colours and links would be escaped too.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <string>

#include "content/styled_text.h"

namespace quillet::content {

// Appends at most one item for `block`, indented by `indent` levels of two spaces. A
// numbered list item shows `number` ("3. text"). A table shows the rows hung under its
// `_children`.
void RenderBlock(std::string& out, const boost::json::object& block, int indent, int number = 1,
                 const TextStyle& style = {});

// RenderBlock, then every object in `_children`: one level deeper, but where a column or
// synced block stands (they are only containers); a child page's or database's children are
// its own and not shown.
void RenderBlockRecursive(std::string& out, const boost::json::object& block, int indent,
                          int number = 1, const TextStyle& style = {});

// Sibling blocks in order, consecutive numbered items counted 1., 2., 3. from each run's
// start; with `recursive`, each block's `_children` below it.
void RenderBlockList(std::string& out, const boost::json::array& blocks, int indent, bool recursive,
                     const TextStyle& style = {});

}  // namespace quillet::content
