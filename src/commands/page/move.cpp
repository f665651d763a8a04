/*
 * Moves a page under another page with a single POST to the page's move endpoint. The page
 * argument and the --to value are both resolved to IDs before that request, so a bad one leaves
 * the page where it was. JSON mode prints the service's reply, text mode a confirmation.
 */
#include <boost/json.hpp>

#include "client/client.h"
#include "commands/completion_values.h"
#include "commands/page/verbs.h"
#include "commands/shared/page_or_database.h"
#include "core/try.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {

Result<void> RunPageMove(const PageMoveOptions& opts, Session& s) {
  // Obtained first, so a failure here is reported ahead of a bad page argument or a missing --to.
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string page_id, util::ResolveIDArg(opts.page));
  std::string to = opts.to;
  // Tested ahead of ResolveIDArg so that the message names the flag and the failure counts as a
  // usage error.
  if (to.empty()) return Fail(ErrorKind::kUsage, "--to flag is required");
  QUILLET_TRY(const std::string target_id, util::ResolveIDArg(to));

  // The target always goes as a page parent.
  boost::json::object body{{"parent", boost::json::object{{"page_id", target_id}}}};
  auto reply = client->Post("/v1/pages/" + util::PathEscape(page_id) + "/move", body);
  if (!reply) return PageFailure(*client, page_id, "move page", reply.error());
  if (s.JsonMode()) return s.PrintReply(*reply);
  // Shows the resolved ID, which can differ from what was typed when --to was a URL.
  s.ctx().Out() << "✓ Page moved to " << target_id << "\n";
  return {};
}

std::unique_ptr<cli::Command> NewPageMoveCmd(RunFn<PageMoveOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "move <page-id|url>";
  cmd->short_help = "Move a page to a new parent";
  cmd->long_help =
      "Move a page under a different parent.\n"
      "\n"
      "Examples:\n"
      "  quillet page move 1429989fe8ac4effbc8f57f56486db54 --to 9cf79803904f4b528b4da102b6a71798";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("to", 0, "", "Target parent page/database ID or URL (required)",
                    &PageMoveOptions::to);
  cmd->args_completer = FirstArgumentByTitle("page");
  OnFlag(*cmd, "to", ByTitle(""));
  SetRun<PageMoveOptions>(*cmd, std::move(run), {{&PageMoveOptions::page}});
  return cmd;
}

}  // namespace quillet::commands
