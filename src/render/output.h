#pragma once
// Human-readable output primitives. All write to ctx.Out(); colour follows ctx.color.
#include <boost/json/fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "render/table_layout.h"

namespace quillet::render {

void Title(const Context& ctx, std::string_view icon, std::string_view text);
void Subtitle(const Context& ctx, std::string_view text);
void Separator(const Context& ctx);
void Field(const Context& ctx, std::string_view key, std::string_view value);
// What a table's columns hold (render/table_layout.h), and whether its command has
// `--columns` to choose them. Without roles, our own headers "ID" are IDs and "CREATED" and
// "LAST EDITED" short values.
struct TableColumns {
  std::vector<ColumnRole> roles;
  bool columns_flag = false;
};

// Laid out as render/table_layout.h says: fitted to the terminal when stdout is one;
// `title_column` shrinks after the other text. Columns left out to fit are named on stderr
// with the flags that show them.
void Table(const Context& ctx, const std::vector<std::string>& headers,
           const std::vector<std::vector<std::string>>& rows,
           std::optional<std::size_t> title_column = std::nullopt, const TableColumns& kinds = {});
// The same, taking the cells over: each is made safe in place, so a large table is not held
// twice.
void Table(const Context& ctx, const std::vector<std::string>& headers,
           std::vector<std::vector<std::string>>&& rows,
           std::optional<std::size_t> title_column = std::nullopt, const TableColumns& kinds = {});

// Title of a page or database as plain text; "(untitled)" when empty.
std::string ExtractTitle(const boost::json::object& obj);
std::string ExtractPlainText(const boost::json::value& rich_text);

}  // namespace quillet::render
