#pragma once
// Blocks as plain terminal text: one line (or a code section) per block, with a type glyph.
// Output is appended to one string so that a large tree costs no stream call per block.
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <string>

namespace quillet::content {

// Appends at most one item for `block`, indented by `indent` levels of two spaces. A
// numbered list item shows `number` ("3. text").
void renderBlock(std::string& out, const boost::json::object& block, int indent, int number = 1);

// renderBlock, then every object in `_children`, one level deeper.
void renderBlockRecursive(std::string& out, const boost::json::object& block, int indent,
                          int number = 1);

// Sibling blocks in order, consecutive numbered items counted 1., 2., 3. from each run's
// start; with `recursive`, each block's `_children` below it.
void renderBlockList(std::string& out, const boost::json::array& blocks, int indent,
                     bool recursive);

}  // namespace quillet::content
