/*
 * Prints titles, labelled fields and tables for people to read, and pulls title text out of JSON
 * objects. Text, keys, values and cells pass through SafeText first and colour codes are added
 * afterwards, so the codes are not subject to that cleaning. A table's context settings become a
 * TableStyle, FormatTableTo lays the rows out, and the pieces come back through Write. The extract
 * functions print nothing; they return a placeholder when they find no text.
 */
#include "render/output.h"

#include <algorithm>
#include <ostream>

#include <boost/json.hpp>

#include "render/table_layout.h"
#include "util/rich_text.h"
#include "util/safe_text.h"
#include "util/text.h"

namespace quillet::render {
namespace {

constexpr std::string_view kBold = "\x1b[1m";
constexpr std::string_view kFaint = "\x1b[2m";
constexpr std::string_view kCyan = "\x1b[36m";
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kResetFaint = "\x1b[22m";

void Write(const Context& ctx, std::string_view text) {
  ctx.Out().write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace

void Title(const Context& ctx, std::string_view icon, std::string_view text) {
  std::string line;
  if (ctx.color) line += kBold;
  line += icon;
  line += ' ';
  line += util::SafeText(text);
  line += '\n';
  if (ctx.color) line += kReset;  // the reset follows the newline
  Write(ctx, line);
}

void Subtitle(const Context& ctx, std::string_view text) {
  std::string line;
  if (ctx.color) line += kFaint;
  line += util::SafeText(text);
  if (ctx.color) line += kResetFaint;
  line += '\n';
  Write(ctx, line);
}

void Separator(const Context& ctx) { Write(ctx, Repeat("━", 40) + "\n"); }

void Field(const Context& ctx, std::string_view key, std::string_view value) {
  std::string label = util::SafeText(key);
  label += ':';
  std::string line;
  if (ctx.color) line += kCyan;
  // The colon counts towards the 16, so "Status:" is followed by nine blanks. The colour codes
  // stay outside the padded label, as they would otherwise use up its width.
  line += util::PadRight(label, 16);
  if (ctx.color) line += kReset;
  line += util::SafeText(value, util::LineBreaks::kKeep);
  line += '\n';
  Write(ctx, line);
}

void Table(const Context& ctx, const std::vector<std::string>& raw_headers,
           const std::vector<std::vector<std::string>>& raw_rows,
           std::optional<std::size_t> title_column, const TableColumns& kinds) {
  // The layout rewrites and frees cells as it goes, so the caller's const rows are copied here;
  // the temporary selects the overload that takes them over.
  Table(ctx, raw_headers, std::vector<std::vector<std::string>>(raw_rows), title_column, kinds);
}

void Table(const Context& ctx, const std::vector<std::string>& raw_headers,
           std::vector<std::vector<std::string>>&& rows, std::optional<std::size_t> title_column,
           const TableColumns& kinds) {
  // Cells are made safe before they are measured and cut, so no cut can fall inside an
  // escape sequence; line breaks stay for the layout to show.
  std::vector<std::string> headers;
  for (const auto& h : raw_headers) headers.push_back(util::SafeText(h));
  for (auto& row : rows)
    for (auto& cell : row) cell = util::SafeText(cell, util::LineBreaks::kKeep);
  TableStyle style;
  style.color = ctx.color;
  style.terminal = ctx.stdout_is_terminal;
  style.terminal_width = ctx.terminal_columns;
  style.wide = ctx.wide;
  style.title_column = title_column;
  style.roles = kinds.roles;
  // Roles given by the caller replace this guess entirely. The match is on the exact raw header:
  // "ID" is never shrunk, while "Id" counts as ordinary text.
  if (style.roles.empty()) {
    for (const auto& h : raw_headers)
      style.roles.push_back(h == "ID"                              ? ColumnRole::kId
                            : h == "CREATED" || h == "LAST EDITED" ? ColumnRole::kCompact
                                                                   : ColumnRole::kText);
  }
  // The rows are used up after this call. What returns are indexes into `headers`, empty when
  // there are no rows, when `wide` is set or when nothing had to be dropped.
  const std::vector<std::size_t> left_out = FormatTableTo(
      headers, std::move(rows), style, [&](std::string_view text) { Write(ctx, text); });
  if (left_out.empty()) return;
  std::string names;
  for (std::size_t i : left_out) names += (names.empty() ? "" : ", ") + headers[i];
  // The note goes to the error stream, so the table's own output holds nothing but the table.
  ctx.Err() << "Note: left out to fit the terminal: " << names << " (see them with "
            << (kinds.columns_flag ? "--columns, or every column with --wide" : "--wide") << ")\n";
}

std::string ExtractPlainText(const boost::json::value& rich_text) {
  std::string text = util::PlainText(rich_text);
  return text.empty() ? "(untitled)" : text;
}

// A "title" array on the object itself wins, even when its text is empty: the result is then
// "(untitled)" and the properties are not searched. Otherwise the first property whose "type" is
// "title" and which holds a "title" array decides, whatever its key; malformed properties are
// passed over.
std::string ExtractTitle(const boost::json::object& obj) {
  if (const auto* title = obj.if_contains("title"); title != nullptr && title->is_array())
    return ExtractPlainText(*title);
  if (const auto* props = obj.if_contains("properties"); props != nullptr && props->is_object()) {
    for (const auto& kv : props->get_object()) {
      const auto* prop = kv.value().if_object();
      if (prop == nullptr) continue;
      const auto* type = prop->if_contains("type");
      if (type == nullptr || !type->is_string() || type->get_string() != "title") continue;
      const auto* title = prop->if_contains("title");
      if (title == nullptr || !title->is_array()) continue;
      return ExtractPlainText(*title);
    }
  }
  return "(untitled)";
}

}  // namespace quillet::render
