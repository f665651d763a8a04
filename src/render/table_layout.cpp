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

namespace {

ColumnRole RoleOf(const std::vector<ColumnRole>& roles, std::size_t i) {
  return i < roles.size() ? roles[i] : ColumnRole::kText;
}

// Floors that the title and short values keep while other columns can still give way or be
// left out: a title cut to a few letters, or a date to its year, tells nothing.
constexpr std::size_t kTitleFloor = 16;
constexpr std::size_t kCompactFloor = 10;

// What a column needs to be kept when columns are left out to fit.
std::size_t KeptWidth(std::size_t wanted, ColumnRole role, bool title) {
  if (role == ColumnRole::kId) return wanted;
  if (title) return std::min(wanted, kTitleFloor);
  return std::min(wanted, role == ColumnRole::kCompact ? kCompactFloor : kMinColumnWidth);
}

// Shrinks in steps: text but the title to the minimum, the title to its floor, short values
// to theirs, then the title and short values to the minimum; IDs never. Within a step one
// column at a time, always the widest, so wide columns meet at one width. Columns marked
// `skip` take no part. Stops when the total fits or nothing can give more.
void Shrink(std::vector<std::size_t>& wanted, std::size_t terminal_width,
            std::optional<std::size_t> title_column, const std::vector<ColumnRole>& roles,
            const std::vector<bool>& skip) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < wanted.size(); ++i)
    if (!skip[i]) total += wanted[i] + 2;
  enum class Who { kText, kTitle, kCompact };
  constexpr std::pair<Who, std::size_t> kSteps[] = {
      {Who::kText, kMinColumnWidth},    {Who::kTitle, kTitleFloor},
      {Who::kCompact, kCompactFloor},   {Who::kTitle, kMinColumnWidth},
      {Who::kCompact, kMinColumnWidth},
  };
  auto in_step = [&](std::size_t i, Who who) {
    const ColumnRole role = RoleOf(roles, i);
    if (role == ColumnRole::kId) return false;
    if (i == title_column) return who == Who::kTitle;
    return who == (role == ColumnRole::kCompact ? Who::kCompact : Who::kText);
  };
  for (const auto& [who, floor] : kSteps) {
    while (total > terminal_width) {
      std::optional<std::size_t> pick;
      for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (skip[i] || !in_step(i, who) || wanted[i] <= floor) continue;
        if (!pick || wanted[i] >= wanted[*pick]) pick = i;
      }
      if (!pick) break;
      --wanted[*pick];
      --total;
    }
  }
}

}  // namespace

std::vector<std::size_t> FitColumns(std::vector<std::size_t> wanted, std::size_t terminal_width,
                                    std::optional<std::size_t> title_column) {
  // As narrow as it gets, the terminal wraps the rest.
  Shrink(wanted, terminal_width, title_column, {}, std::vector<bool>(wanted.size(), false));
  return wanted;
}

ColumnFit FitTable(std::vector<std::size_t> wanted, std::size_t terminal_width,
                   std::optional<std::size_t> title_column, const std::vector<ColumnRole>& roles) {
  ColumnFit fit;
  std::vector<bool> skip(wanted.size(), false);
  // What people copy is kept first: the title column, then IDs (each that fits whole), then
  // the others from the left while their kept widths fit (see KeptWidth).
  std::size_t room = terminal_width;
  auto take = [&](std::size_t i) {
    const std::size_t need = KeptWidth(wanted[i], RoleOf(roles, i), i == title_column) + 2;
    if (need > room) return false;
    room -= need;
    return true;
  };
  const bool has_title = title_column && *title_column < wanted.size();
  if (has_title) take(*title_column);  // kept even when it alone does not fit
  for (std::size_t i = 0; i < wanted.size(); ++i)
    if (RoleOf(roles, i) == ColumnRole::kId && !(has_title && i == *title_column) && !take(i))
      skip[i] = true;
  bool full = false;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if ((has_title && i == *title_column) || RoleOf(roles, i) == ColumnRole::kId) continue;
    if (!full && take(i)) continue;
    full = true;
    skip[i] = true;
  }
  for (std::size_t i = 0; i < wanted.size(); ++i)
    if (skip[i]) fit.left_out.push_back(i);
  // Nothing but the title or a lone column left: better wrapped than empty.
  if (fit.left_out.size() == wanted.size()) {
    fit.left_out.clear();
    skip.assign(wanted.size(), false);
  }
  Shrink(wanted, terminal_width, title_column, roles, skip);
  for (std::size_t i : fit.left_out) wanted[i] = 0;
  fit.widths = std::move(wanted);
  return fit;
}

std::string FormatTable(const std::vector<std::string>& headers,
                        const std::vector<std::vector<std::string>>& rows,
                        const TableStyle& style) {
  return FormatTable(headers, std::vector<std::vector<std::string>>(rows), style);
}

std::string FormatTable(const std::vector<std::string>& headers,
                        std::vector<std::vector<std::string>>&& cells, const TableStyle& style) {
  std::string out;
  FormatTableTo(headers, std::move(cells), style, [&](std::string_view text) { out += text; });
  return out;
}

std::vector<std::size_t> FormatTableTo(const std::vector<std::string>& headers,
                                       std::vector<std::vector<std::string>>&& cells,
                                       const TableStyle& style,
                                       const std::function<void(std::string_view)>& put) {
  if (cells.empty()) {
    put("No results.\n");
    return {};
  }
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
  std::vector<bool> shown(columns, true);
  std::vector<std::size_t> left_out;
  if (!style.wide) {
    for (std::size_t i = 0; i < columns; ++i)
      if (RoleOf(style.roles, i) != ColumnRole::kId)
        widths[i] = std::min(widths[i], kMaxColumnWidth);
    if (terminal && style.terminal_width > 0) {
      ColumnFit fit =
          FitTable(std::move(widths), style.terminal_width, style.title_column, style.roles);
      widths = std::move(fit.widths);
      left_out = std::move(fit.left_out);
      for (std::size_t i : left_out) shown[i] = false;
    }
  }

  std::string out;
  for (std::size_t i = 0; i < columns; ++i) {
    if (!shown[i]) continue;
    if (style.color) out += kBoldWhite;
    // The plain layout writes a long header whole; on a terminal it is cut like a cell.
    out += terminal ? measure.Fit(headers[i], widths[i]) : measure.Pad(headers[i], widths[i]);
    out += "  ";
    if (style.color) out += kReset;
  }
  out += '\n';
  for (std::size_t i = 0; i < columns; ++i) {
    if (!shown[i]) continue;
    out += Repeat("─", widths[i]);
    out += "  ";
  }
  out += '\n';
  // Handed on in pieces, each row freed once laid out: a large table is never held twice.
  constexpr std::size_t kPiece = 64 * 1024;
  for (auto& row : cells) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (!shown[i]) continue;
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
  return left_out;
}

}  // namespace quillet::render
