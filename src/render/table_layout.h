#pragma once
// The text of a table. Two layouts:
// - plain (a pipe or a file): widths in bytes, capped at 60, long cells cut to 59 bytes and
//   "…", padding by characters: the bytes scripts have always received;
// - terminal: widths in display columns (wide characters count two), capped at 60, and the
//   table fitted to the terminal: the widest columns shrink first, none below a few columns,
//   the title column last; cut cells end in "…".
// `wide` shows every cell whole in either (padded by display width).
// In both, a line break inside a cell shows as "⏎", so that a row is always one line.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::render {

struct TableStyle {
  bool color = false;              // bold white headers
  bool terminal = false;           // false: the plain layout
  std::size_t terminal_width = 0;  // 0: unknown, nothing to fit to
  bool wide = false;
  std::optional<std::size_t> title_column;  // shrinks after every other column
};

// Header line, rule line and one line per row; "No results.\n" without rows.
std::string FormatTable(const std::vector<std::string>& headers,
                        const std::vector<std::vector<std::string>>& rows, const TableStyle& style);
// The same, taking the cells over (laid out in place).
std::string FormatTable(const std::vector<std::string>& headers,
                        std::vector<std::vector<std::string>>&& rows, const TableStyle& style);
// The same text handed to `put` in pieces as the rows are laid out, each row freed after.
void FormatTableTo(const std::vector<std::string>& headers,
                   std::vector<std::vector<std::string>>&& rows, const TableStyle& style,
                   const std::function<void(std::string_view)>& put);

// The widths the columns get on a terminal of `terminal_width` columns, given the widths
// they want (each column is followed by two spaces).
std::vector<std::size_t> FitColumns(std::vector<std::size_t> wanted, std::size_t terminal_width,
                                    std::optional<std::size_t> title_column);

// Line breaks (CR LF, LF, CR) replaced by "⏎".
std::string OneLine(std::string_view cell);

}  // namespace quillet::render
