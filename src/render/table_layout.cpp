#include "render/table_layout.h"

#include <algorithm>

#include "util/display_width.h"
#include "util/text.h"

namespace quillet::render {
namespace {

constexpr std::string_view kBoldWhite = "\x1b[1;37m";
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kEllipsis = "…";
constexpr std::size_t kMaxColumnWidth = 60;
// A column shrinks no further: a few letters still tell rows apart.
constexpr std::size_t kMinColumnWidth = 6;

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// How one layout measures, cuts and pads text.
struct Measure {
  bool display;  // display columns; otherwise bytes (and padding by characters)

  std::size_t Width(std::string_view s) const { return display ? util::DisplayWidth(s) : s.size(); }
  std::string Pad(std::string_view s, std::size_t width) const {
    return display ? util::PadToDisplayWidth(s, width) : util::PadRight(s, width);
  }
  // `s` in a field of `width`, cut with "…" when longer.
  std::string Fit(std::string_view s, std::size_t width) const {
    if (Width(s) <= width) return Pad(s, width);
    if (width == 0) return {};
    std::string cut(s.substr(0, display ? util::CutAtDisplayWidth(s, width - 1)
                                        : util::CutAtCharBoundary(s, width - 1)));
    cut += kEllipsis;
    return Pad(cut, width);
  }
};

}  // namespace

std::string OneLine(std::string_view cell) {
  if (cell.find_first_of("\r\n") == std::string_view::npos) return std::string(cell);
  std::string out;
  out.reserve(cell.size() + 8);
  for (std::size_t i = 0; i < cell.size(); ++i) {
    const char c = cell[i];
    if (c == '\r' || c == '\n') {
      out += "⏎";
      if (c == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::vector<std::size_t> FitColumns(std::vector<std::size_t> wanted, std::size_t terminal_width,
                                    std::optional<std::size_t> title_column) {
  std::size_t total = 0;
  for (std::size_t w : wanted) total += w + 2;
  // One column at a time, always the widest of those still allowed to shrink, so wide
  // columns meet at one width; the title column only when no other can give any more.
  while (total > terminal_width) {
    std::optional<std::size_t> pick;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      if (i == title_column || wanted[i] <= kMinColumnWidth) continue;
      if (!pick || wanted[i] >= wanted[*pick]) pick = i;
    }
    if (!pick && title_column && *title_column < wanted.size() &&
        wanted[*title_column] > kMinColumnWidth)
      pick = title_column;
    if (!pick) break;  // as narrow as it gets: the terminal wraps the rest
    --wanted[*pick];
    --total;
  }
  return wanted;
}

std::string FormatTable(const std::vector<std::string>& headers,
                        const std::vector<std::vector<std::string>>& rows, const TableStyle& style) {
  return FormatTable(headers, std::vector<std::vector<std::string>>(rows), style);
}

std::string FormatTable(const std::vector<std::string>& headers,
                        std::vector<std::vector<std::string>>&& cells, const TableStyle& style) {
  std::string out;
  FormatTableTo(headers, std::move(cells), style, [&](std::string_view text) { out += text; });
  return out;
}

void FormatTableTo(const std::vector<std::string>& headers,
                   std::vector<std::vector<std::string>>&& cells, const TableStyle& style,
                   const std::function<void(std::string_view)>& put) {
  if (cells.empty()) return put("No results.\n");
  const bool terminal = style.terminal;
  const Measure measure{terminal || style.wide};
  const std::size_t columns = headers.size();

  std::vector<std::size_t> widths(columns);
  for (std::size_t i = 0; i < columns; ++i) widths[i] = measure.Width(headers[i]);
  for (auto& row : cells) {
    if (row.size() > columns) row.resize(columns);
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (row[i].find_first_of("\r\n") != std::string::npos) row[i] = OneLine(row[i]);
      widths[i] = std::max(widths[i], measure.Width(row[i]));
    }
  }
  if (!style.wide) {
    for (auto& w : widths) w = std::min(w, kMaxColumnWidth);
    if (terminal && style.terminal_width > 0) widths = FitColumns(std::move(widths), style.terminal_width, style.title_column);
  }

  std::string out;
  for (std::size_t i = 0; i < columns; ++i) {
    if (style.color) out += kBoldWhite;
    // The plain layout writes a long header whole; on a terminal it is cut like a cell.
    out += terminal ? measure.Fit(headers[i], widths[i]) : measure.Pad(headers[i], widths[i]);
    out += "  ";
    if (style.color) out += kReset;
  }
  out += '\n';
  for (std::size_t i = 0; i < columns; ++i) {
    out += Repeat("─", widths[i]);
    out += "  ";
  }
  out += '\n';
  // Handed on in pieces, each row freed once laid out: a large table is never held twice.
  constexpr std::size_t kPiece = 64 * 1024;
  for (auto& row : cells) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      out += measure.Fit(row[i], widths[i]);
      out += "  ";
    }
    out += '\n';
    std::vector<std::string>().swap(row);
    if (out.size() >= kPiece) {
      put(out);
      out.clear();
    }
  }
  put(out);
}

}  // namespace quillet::render
