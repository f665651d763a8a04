#include "commands/db/query_sinks.h"

#include <boost/json.hpp>
#include <ostream>
#include <string_view>

#include "commands/cursor_list.h"
#include "export/results_spill.h"
#include "export/rows.h"
#include "render/output.h"
#include "render/table_layout.h"
#include "util/display_width.h"
#include "util/safe_text.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

// What the table can show of a cell: the layout cuts no column wider than 60, so past a
// little more than that nothing is seen (unless --wide). Kept as the table measures it (made
// safe, on one line), which the table takes again unchanged.
constexpr std::size_t kShownWidth = 64;

std::string ShownCell(std::string cell, const Context& ctx) {
  if (ctx.wide) return cell;
  std::string line = render::OneLine(util::SafeText(cell, util::LineBreaks::kKeep));
  const bool display = ctx.stdout_is_terminal;
  const std::size_t width = display ? util::DisplayWidth(line) : line.size();
  if (width > kShownWidth) {
    line.resize(display ? util::CutAtDisplayWidth(line, kShownWidth)
                        : util::CutAtCharBoundary(line, kShownWidth));
    line.shrink_to_fit();
  }
  return line;
}

// Each row a line as it comes.
class NdjsonQuerySink : public QuerySink {
 public:
  explicit NdjsonQuerySink(Session& s) : s_(s) {}
  Result<void> Element(json::value& element) override { return s_.PrintLine(element); }
  Result<void> Finish(std::size_t, const client::CursorFields&) override { return {}; }

 private:
  Session& s_;
};

// --all as one object, {"count", "results"}: spilled as the pages come, or, for --jq, which
// reads the whole value, kept.
class JsonAllSink : public QuerySink {
 public:
  explicit JsonAllSink(Session& s) : s_(s) {
    if (!s.Filtering()) spill_.emplace();
  }
  Result<void> Element(json::value& element) override {
    if (spill_) return spill_->Add(element);
    results_.push_back(std::move(element));
    return {};
  }
  Result<void> Finish(std::size_t count, const client::CursorFields&) override {
    if (spill_) {
      std::ostream& out = s_.ctx().Out();
      return spill_->Write([&](std::string_view text) -> Result<void> {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        return {};
      });
    }
    json::object out;
    out["count"] = static_cast<std::int64_t>(count);
    out["results"] = results_.empty() ? json::value(nullptr) : json::value(std::move(results_));
    return s_.PrintJSON(out);
  }

 private:
  Session& s_;
  std::optional<exporting::ResultsSpill> spill_;
  json::array results_;
};

// Without --all: the reply as the service gave it; over several pages (a --limit above one
// page), the last reply, where a later run goes on, with every page's results.
class JsonReplySink : public QuerySink {
 public:
  JsonReplySink(Session& s, bool limited) : s_(s), limited_(limited) {}
  Result<void> Element(json::value& element) override {
    if (limited_) results_.push_back(std::move(element));
    return {};
  }
  void Reply(json::object& reply) override { reply_ = std::move(reply); }
  Result<void> Finish(std::size_t, const client::CursorFields&) override {
    if (limited_) reply_["results"] = std::move(results_);
    return s_.PrintJSON(reply_);
  }

 private:
  Session& s_;
  bool limited_;
  json::array results_;
  json::object reply_;
};

// The table: each row reduced to what the table shows of its cells.
class TableSink : public QuerySink {
 public:
  TableSink(Session& s, QuerySinkChoice choice)
      : s_(s), all_(choice.all), title_column_(choice.title_column), reducer_(std::move(choice.columns)) {}
  Result<void> Element(json::value& element) override {
    auto row = reducer_.Reduce(element);
    if (!row) return {};
    std::vector<std::string>& line = cells_.emplace_back();
    line.reserve(row->cells.size());
    for (auto& cell : row->cells)
      line.push_back(cell ? ShownCell(std::move(*cell), s_.ctx()) : std::string());
    return {};
  }
  Result<void> Finish(std::size_t count, const client::CursorFields& last) override {
    if (count == 0) {
      s_.ctx().Out() << "No results found.\n";
      return {};
    }
    const std::size_t shown = cells_.size();
    render::Table(s_.ctx(), reducer_.columns(), std::move(cells_), title_column_);
    s_.ctx().Out() << "\n" << shown << " row(s)\n";
    if (!all_) MoreExistHint(s_.ctx(), shown, last);
    return {};
  }

 private:
  Session& s_;
  bool all_;
  std::optional<std::size_t> title_column_;
  exporting::RowReducer reducer_;
  std::vector<std::vector<std::string>> cells_;
};

}  // namespace

std::unique_ptr<QuerySink> ChooseQuerySink(Session& s, QuerySinkChoice choice) {
  if (s.NdjsonMode()) return std::make_unique<NdjsonQuerySink>(s);
  if (s.JsonMode() && choice.all) return std::make_unique<JsonAllSink>(s);
  if (s.JsonMode()) return std::make_unique<JsonReplySink>(s, choice.limited);
  return std::make_unique<TableSink>(s, std::move(choice));
}

}  // namespace quillet::commands
