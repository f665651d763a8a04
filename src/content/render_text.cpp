/*
 * Turns blocks from the service's JSON into terminal lines, all appended to one caller-owned
 * string. RenderBlockList walks siblings and keeps the running number, RenderBlockRecursive adds a
 * block's children below it, and RenderBlock picks the form by block type. Most text types go
 * through Line, which puts the block's colour around glyph and text; tables go to TableGrid, which
 * measures all rows before it writes the first. Types without a branch of their own are shown as
 * bare text, or not at all when they have none.
 */
#include "content/render_text.h"

#include <algorithm>
#include <boost/json/array.hpp>
#include <vector>

#include "content/block_text.h"
#include "util/display_width.h"
#include "util/safe_text.h"

namespace quillet::content {

namespace json = boost::json;

namespace {

// Ends all styling at once, bold and colour together, so one reset closes whatever a block's base
// opened.
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kBold = "\x1b[1m";

// The result points into `block` and lives no longer than it. Null means the type has no object of
// its own, or that object has no text member.
const json::value* RichTextOf(const json::object& block, std::string_view type) {
  const json::value* member = block.if_contains(type);
  if (member == nullptr || !member->is_object()) return nullptr;
  return member->get_object().if_contains(TextKey(type));
}

// The SGR sequence for the block's own colour (and bold for headings), empty without colour.
std::string BlockBase(const json::object& block, std::string_view type, const TextStyle& style) {
  // An empty base also tells the callers to write no reset, so output without colour carries no
  // escape sequence from here.
  if (!style.color) return {};
  std::string base;
  if (type.starts_with("heading_")) base = kBold;
  // Bold comes first and the colour is added to it, so a coloured heading gets two sequences in a
  // row, while a plain paragraph gets an empty string.
  const std::string_view code = ColorCode(NestedString(block, type, "color"));
  if (!code.empty()) base += "\x1b[" + std::string(code) + "m";
  return base;
}

// indent + lead + styled text + "\n", in the block's colour.
void Line(std::string& out, int indent, std::string_view lead, const json::object& block,
          std::string_view type, const TextStyle& style) {
  AppendIndent(out, indent);
  // The base goes both in front of the lead, so that the glyph takes the block's colour, and into
  // AppendStyledText, which has to know what surrounds the styled runs.
  const std::string base = BlockBase(block, type, style);
  out += base;
  out.append(lead);
  AppendStyledText(out, RichTextOf(block, type), style, base);
  if (!base.empty()) out += kReset;
  out.push_back('\n');
}

// Only a JSON `true` counts. A missing member, null or the string "true" all leave the box
// unchecked.
bool Checked(const json::object& block) {
  const json::value* to_do = block.if_contains("to_do");
  if (to_do == nullptr || !to_do->is_object()) return false;
  const json::value* checked = to_do->get_object().if_contains("checked");
  return checked != nullptr && checked->is_bool() && checked->get_bool();
}

// Absent and mistyped members read as false, so a table without header flags is drawn as plain
// rows.
bool BoolMember(const json::object& block, std::string_view outer, std::string_view key) {
  const json::value* member = block.if_contains(outer);
  if (member == nullptr || !member->is_object()) return false;
  const json::value* v = member->get_object().if_contains(key);
  return v != nullptr && v->is_bool() && v->get_bool();
}

// The callout's own icon: its emoji, a custom emoji's name, a picture for an image icon;
// 💡 only when it has none.
std::string CalloutIcon(const json::object& block) {
  // Each lookup checks the kind of value before going deeper, so a callout with a null or
  // malformed icon ends at the default.
  const json::value* callout = block.if_contains("callout");
  const json::value* icon = callout != nullptr && callout->is_object()
                                ? callout->get_object().if_contains("icon")
                                : nullptr;
  if (icon == nullptr || !icon->is_object()) return "💡";
  const json::object& o = icon->get_object();
  const json::value* type = o.if_contains("type");
  const std::string_view kind =
      type != nullptr && type->is_string() ? std::string_view(type->get_string()) : "";
  if (kind == "emoji") {
    const json::value* emoji = o.if_contains("emoji");
    // An empty emoji does not return here but falls through to the default at the end; an empty
    // custom emoji name does the same.
    if (emoji != nullptr && emoji->is_string() && !emoji->get_string().empty())
      return util::SafeText(emoji->get_string());
  } else if (kind == "custom_emoji") {
    const std::string_view name = NestedString(o, "custom_emoji", "name");
    if (!name.empty()) return ":" + util::SafeText(name) + ":";
  } else if (kind == "file" || kind == "external") {
    return "🖼";
  }
  return "💡";
}

// `text` may hold escape sequences, so its length says nothing about columns; `width` keeps the
// display width apart for the padding.
struct Cell {
  std::string text;
  std::size_t width = 0;
};

// The rows under a table as a grid: columns as wide as their widest cell (display width),
// "│" between them, and a rule under the first row when it is the column header.
void TableGrid(std::string& out, const json::object& block, int indent, const TextStyle& style) {
  // The rows are child blocks, not part of the table object. A table whose children were not
  // fetched prints nothing.
  const json::value* kids = block.if_contains("_children");
  if (kids == nullptr || !kids->is_array()) return;
  const bool column_header = BoolMember(block, "table", "has_column_header");
  const bool row_header = BoolMember(block, "table", "has_row_header");
  TextStyle cell_style = style;
  // A line break inside a cell would tear the grid apart, as each row is written as one output
  // line.
  cell_style.one_line = true;
  std::vector<std::vector<Cell>> rows;
  std::vector<std::size_t> widths;
  for (const json::value& element : kids->get_array()) {
    const json::object* row = element.if_object();
    if (row == nullptr || BlockType(*row) != "table_row") continue;
    const json::value* member = row->if_contains("table_row");
    const json::value* cells = member != nullptr && member->is_object()
                                   ? member->get_object().if_contains("cells")
                                   : nullptr;
    // The row is added before its cells are checked, so a row without cells keeps its place as a
    // blank line. The reference is valid only until the next row is added, which happens in the
    // next pass of the loop.
    auto& shown = rows.emplace_back();
    if (cells == nullptr || !cells->is_array()) continue;
    for (const json::value& rich : cells->get_array()) {
      // `rows` already holds the current row, so size 1 means the first one; `shown` does not yet
      // hold the current cell, so empty means the first column.
      const bool header =
          style.color && ((column_header && rows.size() == 1) || (row_header && shown.empty()));
      Cell cell;
      if (header) cell.text = kBold;
      // The width is taken from the return value, so the bold and reset around a header cell do
      // not count as columns.
      cell.width = AppendStyledText(cell.text, &rich, cell_style, header ? kBold : "");
      if (header) cell.text += kReset;
      // Rows may differ in length: a column is added when the first row reaching it appears, and
      // shorter rows are filled with blanks below.
      if (widths.size() <= shown.size()) widths.push_back(0);
      widths[shown.size()] = std::max(widths[shown.size()], cell.width);
      shown.push_back(std::move(cell));
    }
  }
  // Without a single cell there is no column to draw, so not even blank lines are written.
  if (rows.empty() || widths.empty()) return;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    AppendIndent(line, indent);
    for (std::size_t c = 0; c < widths.size(); ++c) {
      if (c > 0) line += " │ ";
      const Cell* cell = c < rows[r].size() ? &rows[r][c] : nullptr;
      if (cell != nullptr) line += cell->text;
      // Since the column width is the maximum over its cells, the subtraction cannot go below
      // zero. With widths 5 and 3, a first cell of width 2 gets 3 spaces; the last column gets
      // none.
      if (c + 1 < widths.size()) line.append(widths[c] - (cell != nullptr ? cell->width : 0), ' ');
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line;
    out.push_back('\n');
    if (r == 0 && column_header) {
      AppendIndent(out, indent);
      for (std::size_t c = 0; c < widths.size(); ++c) {
        // Three columns wide like the " │ " between cells, so the crossings stand under the bars.
        if (c > 0) out += "─┼─";
        for (std::size_t i = 0; i < widths[c]; ++i) out += "─";
      }
      out.push_back('\n');
    }
  }
}

}  // namespace

void RenderBlock(std::string& out, const json::object& block, int indent, int number,
                 const TextStyle& style) {
  const std::string_view type = BlockType(block);
  if (type == "paragraph") {
    // The start is kept so that indentation and colour can be taken back if no text follows. The
    // size after the base, not before it, shows whether any text was added.
    const std::size_t start = out.size();
    AppendIndent(out, indent);
    const std::string base = BlockBase(block, type, style);
    out += base;
    const std::size_t before = out.size();
    AppendStyledText(out, RichTextOf(block, type), style, base);
    // An empty paragraph is a bare blank line, without indentation.
    if (out.size() == before) {
      // This drops the opening colour sequence too, which is why no reset is needed on this path.
      out.resize(start);
    } else if (!base.empty()) {
      out += kReset;
    }
    out.push_back('\n');
  } else if (type == "heading_1") {
    Line(out, indent, "# ", block, type, style);
  } else if (type == "heading_2") {
    Line(out, indent, "## ", block, type, style);
  } else if (type == "heading_3") {
    Line(out, indent, "### ", block, type, style);
  } else if (type == "bulleted_list_item") {
    Line(out, indent, "• ", block, type, style);
  } else if (type == "numbered_list_item") {
    // `number` is used by this type alone; the caller does the counting.
    Line(out, indent, std::to_string(number) + ". ", block, type, style);
  } else if (type == "to_do") {
    Line(out, indent, Checked(block) ? "☑ " : "☐ ", block, type, style);
  } else if (type == "toggle") {
    Line(out, indent, "▸ ", block, type, style);
  } else if (type == "quote") {
    Line(out, indent, "│ ", block, type, style);
  } else if (type == "callout") {
    Line(out, indent, CalloutIcon(block) + " ", block, type, style);
  } else if (type == "code") {
    AppendIndent(out, indent);
    out.append("```");
    out.append(util::SafeText(NestedString(block, "code", "language")));
    out.push_back('\n');
    AppendIndent(out, indent);
    // Code is shown as written: no styles, no link addresses.
    out += util::SafeText(BlockText(block, type), util::LineBreaks::kKeep);
    out.push_back('\n');
    AppendIndent(out, indent);
    out.append("```\n");
  } else if (type == "divider") {
    AppendIndent(out, indent);
    out.append("───\n");
  } else if (type == "bookmark") {
    const json::value* bookmark = block.if_contains("bookmark");
    // A bookmark without its object leaves no trace, and the check comes before the indentation so
    // that nothing has to be undone.
    if (bookmark == nullptr || !bookmark->is_object()) return;
    AppendIndent(out, indent);
    out.append("🔗 ");
    out.append(util::SafeText(NestedString(block, "bookmark", "url")));
    out.push_back('\n');
  } else if (type == "image") {
    AppendIndent(out, indent);
    out.append("🖼  [image]\n");
  } else if (type == "equation") {
    const json::value* equation = block.if_contains("equation");
    if (equation == nullptr || !equation->is_object()) return;
    AppendIndent(out, indent);
    out.append(
        util::SafeText(NestedString(block, "equation", "expression"), util::LineBreaks::kKeep));
    out.push_back('\n');
  } else if (type == "table") {
    TableGrid(out, block, indent, style);
  } else if (type == "child_page" || type == "child_database") {
    std::string title = util::SafeText(NestedString(block, type, "title"));
    if (title.empty()) title = type == "child_page" ? "Untitled page" : "Untitled database";
    AppendIndent(out, indent);
    out.append(type == "child_page" ? "📄 " : "🗃️ ");
    out.append(title);
    out.push_back('\n');
  } else {
    // An unknown type is tried as text. Unlike an empty paragraph, one without text leaves not
    // even a blank line.
    const std::size_t start = out.size();
    AppendIndent(out, indent);
    const std::size_t text_start = out.size();
    AppendStyledText(out, RichTextOf(block, type), style);
    if (out.size() == text_start) {
      out.resize(start);  // nothing to show for this type
      return;
    }
    out.push_back('\n');
  }
}

void RenderBlockRecursive(std::string& out, const json::object& block, int indent, int number,
                          const TextStyle& style) {
  RenderBlock(out, block, indent, number, style);
  const std::string_view type = BlockType(block);
  // A table's rows are its grid; a child page's or database's blocks are another page.
  if (type == "table" || type == "child_page" || type == "child_database") return;
  const json::value* children = block.if_contains("_children");
  if (children == nullptr || !children->is_array()) return;
  // Containers print no line of their own, so indenting below them would show a level that has no
  // visible parent.
  const bool container = type == "column_list" || type == "column" || type == "synced_block";
  RenderBlockList(out, children->get_array(), container ? indent : indent + 1, true, style);
}

void RenderBlockList(std::string& out, const json::array& blocks, int indent, bool recursive,
                     const TextStyle& style) {
  // The count is local to one call, so a nested list starts at 1 again and the outer list goes on
  // unharmed after it.
  int number = 0;
  for (const json::value& element : blocks) {
    const json::object* block = element.if_object();
    if (block == nullptr) continue;
    // Two numbered items, a paragraph and another numbered item get 1, 2, 0, 1. An element that is
    // not an object is skipped before this line and does not break a run.
    number = BlockType(*block) == "numbered_list_item" ? number + 1 : 0;
    if (recursive) {
      RenderBlockRecursive(out, *block, indent, number, style);
    } else {
      RenderBlock(out, *block, indent, number, style);
    }
  }
}

}  // namespace quillet::content
