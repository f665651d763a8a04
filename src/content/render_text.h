#pragma once
// Blocks as plain terminal text: one line (or a code section) per block, with a type glyph.
// Output is appended to one string so that a large tree costs no stream call per block.
#include <boost/json/object.hpp>
#include <string>

namespace quillet::content {

// Appends at most one item for `block`, indented by `indent` levels of two spaces.
void renderBlock(std::string& out, const boost::json::object& block, int indent);

// renderBlock, then every object in `_children`, one level deeper.
void renderBlockRecursive(std::string& out, const boost::json::object& block, int indent);

}  // namespace quillet::content
