/*
 * Shows the user that the current token belongs to. JSON modes and the plain view take separate
 * paths: the first passes the reply's text on, the second parses it for its fields, and each makes
 * one request.
 */
#include "commands/user/verbs.h"
#include "core/try.h"
#include "render/json.h"
#include "render/output.h"
#include "util/json_members.h"

namespace quillet::commands {

Result<void> RunUserMe(const UserMeOptions& /*opts*/, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  if (s.JsonMode()) {
    // Printed from the reply's text, so that no number in it is beyond printing.
    auto raw = client->Get("/v1/users/me");
    // Errors on both paths are returned without a prefix, unlike the "get user" one.
    if (!raw) return std::unexpected(raw.error());
    return s.PrintReply(*raw);
  }
  auto me = client->GetMe();
  if (!me) return std::unexpected(me.error());

  // Stays empty when the reply has no "bot" object; the Workspace field is still written then.
  std::string workspace;
  if (const auto* bot = util::ObjectMember(*me, "bot"))
    workspace = util::StringMember(*bot, "workspace_name");
  render::Title(s.ctx(), "🤖", util::StringMember(*me, "name"));
  render::Field(s.ctx(), "ID", util::StringMember(*me, "id"));
  render::Field(s.ctx(), "Workspace", workspace);
  return {};
}

std::unique_ptr<cli::Command> NewUserMeCmd(RunFn<UserMeOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "me";
  cmd->short_help = "Show current bot user";
  cmd->args = cli::ArgRule::Any();
  SetRun<UserMeOptions>(*cmd, std::move(run));
  return cmd;
}

}  // namespace quillet::commands
