#include <boost/json.hpp>

#include "client/paginate.h"
#include "commands/db/schema.h"
#include "commands/db/verbs.h"
#include "render/json.h"
#include "render/output.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

}  // namespace

Result<void> RunDbList(const DbListOptions& opts, Session& s) {
  auto session_client = s.Client();
  if (!session_client) return std::unexpected(session_client.error());
  client::Client* client = *session_client;
  const std::int64_t limit = opts.limit;
  const bool all = opts.all;
  const bool json_mode = s.JsonMode();

  json::array collected;
  json::object first_reply;
  bool have_first = false;
  auto fetch = [&](const std::string& cursor) {
    return client->Search("", "database", limit, cursor);
  };
  auto sink = [&](json::object& reply) -> Result<void> {
    if (json::value* results = reply.if_contains("results"); results && results->is_array())
      for (auto& el : results->get_array()) collected.push_back(el);
    if (!have_first && json_mode && !all) first_reply = std::move(reply);
    have_first = true;
    return {};
  };
  if (auto r = client::RunCursorLoop(opts.cursor, all, fetch, sink); !r) return r;

  if (json_mode) {
    if (!all) return render::JSON(s.ctx(), first_reply);
    json::object out;
    out["results"] = collected.empty() ? json::value(nullptr) : json::value(std::move(collected));
    return render::JSON(s.ctx(), out);
  }

  std::vector<std::vector<std::string>> rows;
  for (const auto& el : collected) {
    if (!el.is_object()) continue;
    const auto& obj = el.get_object();
    std::string edited = StringOf(obj, "last_edited_time");
    edited.resize(util::CutAtCharBoundary(edited, 10));
    rows.push_back({render::ExtractTitle(obj), StringOf(obj, "id"), std::move(edited)});
  }
  render::Table(s.ctx(), {"TITLE", "ID", "LAST EDITED"}, rows);
  return {};
}

std::unique_ptr<cli::Command> NewDbListCmd(RunFn<DbListOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "list";
  cmd->short_help = "List accessible databases";
  cmd->long_help =
      "List all databases you have access to.\n\n"
      "Examples:\n"
      "  quillet db list\n"
      "  quillet db list --limit 20\n"
      "  quillet db list --format json";
  cmd->args = cli::ArgRule::Any();
  cmd->flags.Int("limit", 'l', 10, "Maximum results", &DbListOptions::limit)
      .String("cursor", 0, "", "Pagination cursor", &DbListOptions::cursor)
      .Bool("all", 0, false, "Fetch all pages of results", &DbListOptions::all);
  SetRun<DbListOptions>(*cmd, std::move(run));
  return cmd;
}

}  // namespace quillet::commands
