/*
 * Turns a block's JSON into terminal lines appended to the caller's string, with glyph and layout
 * chosen by the block's type. renderBlock writes a single block, while renderBlockRecursive and
 * renderBlockList call each other to walk _children, one indent level deeper per generation. The
 * list walk keeps the running number for numbered items and passes it down, since a block alone
 * cannot tell its place in a run. Where an unhandled type has no text, its indentation is taken
 * back by cutting the string to its earlier length.
 */
#include "content/render_text.h"

#include <boost/json/array.hpp>

#include "content/block_text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

// prefix + lead + text + "\n"
void Line(std::string& out, int indent, std::string_view lead, const json::object& block,
          std::string_view type) {
  AppendIndent(out, indent);
  out.append(lead);
  AppendBlockText(out, block, type);
  out.push_back('\n');
}

// A missing or mistyped to_do or checked member counts as unchecked, so partial JSON still gets an
// empty box.
bool Checked(const json::object& block) {
  const json::value* to_do = block.if_contains("to_do");
  if (to_do == nullptr || !to_do->is_object()) return false;
  const json::value* checked = to_do->get_object().if_contains("checked");
  return checked != nullptr && checked->is_bool() && checked->get_bool();
}

}  // namespace

void renderBlock(std::string& out, const json::object& block, int indent, int number) {
  const std::string_view type = BlockType(block);
  if (type == "paragraph") {
    const std::size_t start = out.size();
    AppendIndent(out, indent);
    // End of the indentation: if the size is still this after the text is appended, the text was
    // empty.
    const std::size_t text_start = out.size();
    AppendBlockText(out, block, type);
    // An empty paragraph is a bare blank line, without indentation.
    if (out.size() == text_start) out.resize(start);
    out.push_back('\n');
  } else if (type == "heading_1") {
    Line(out, indent, "# ", block, type);
  } else if (type == "heading_2") {
    Line(out, indent, "## ", block, type);
  } else if (type == "heading_3") {
    Line(out, indent, "### ", block, type);
  } else if (type == "bulleted_list_item") {
    Line(out, indent, "• ", block, type);
  } else if (type == "numbered_list_item") {
    Line(out, indent, std::to_string(number) + ". ", block, type);
  } else if (type == "to_do") {
    Line(out, indent, Checked(block) ? "☑ " : "☐ ", block, type);
  } else if (type == "toggle") {
    Line(out, indent, "▸ ", block, type);
  } else if (type == "quote") {
    Line(out, indent, "│ ", block, type);
  } else if (type == "callout") {
    Line(out, indent, "💡 ", block, type);
  } else if (type == "code") {
    AppendIndent(out, indent);
    out.append("```");
    out.append(NestedString(block, "code", "language"));
    out.push_back('\n');
    Line(out, indent, "", block, type);
    AppendIndent(out, indent);
    out.append("```\n");
  } else if (type == "divider") {
    AppendIndent(out, indent);
    out.append("───\n");
  } else if (type == "bookmark") {
    const json::value* bookmark = block.if_contains("bookmark");
    // Checked before anything is appended, so a block without its bookmark object leaves the
    // output untouched.
    if (bookmark == nullptr || !bookmark->is_object()) return;
    AppendIndent(out, indent);
    out.append("🔗 ");
    out.append(NestedString(block, "bookmark", "url"));
    out.push_back('\n');
  } else if (type == "image") {
    AppendIndent(out, indent);
    out.append("🖼  [image]\n");
  } else {
    const std::size_t start = out.size();
    AppendIndent(out, indent);
    const std::size_t text_start = out.size();
    AppendBlockText(out, block, type);
    if (out.size() == text_start) {
      out.resize(start);  // nothing to show for this type
      return;
    }
    out.push_back('\n');
  }
}

void renderBlockRecursive(std::string& out, const json::object& block, int indent, int number) {
  renderBlock(out, block, indent, number);
  const json::value* children = block.if_contains("_children");
  // Children are written even when the block itself wrote nothing, so text nested under an
  // unhandled type still shows.
  if (children != nullptr && children->is_array()) {
    renderBlockList(out, children->get_array(), indent + 1, true);
  }
}

void renderBlockList(std::string& out, const json::array& blocks, int indent, bool recursive) {
  int number = 0;
  for (const json::value& element : blocks) {
    const json::object* block = element.if_object();
    if (block == nullptr) continue;
    // Any other object block resets the run: numbered, numbered, paragraph, numbered gives 1, 2,
    // 0, 1. Elements that are not objects are skipped above and do not break a run. Nested lists
    // count in their own call, so walking a block's children leaves this count alone.
    number = BlockType(*block) == "numbered_list_item" ? number + 1 : 0;
    if (recursive) {
      renderBlockRecursive(out, *block, indent, number);
    } else {
      renderBlock(out, *block, indent, number);
    }
  }
}

}  // namespace quillet::content
