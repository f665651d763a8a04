#include "commands/block/shared.h"
#include "commands/reply_fields.h"
#include "commands/root.h"
#include "commands/user/verbs.h"
#include "render/json.h"
#include "render/output.h"

namespace quillet::commands {
namespace {

Result<void> runUserMe(cli::Invocation& inv) {
  auto client = NewClient(inv);
  if (!client) return std::unexpected(client.error());
  if (JsonMode(inv)) {
    // Printed from the reply's text, so that no number in it is beyond printing.
    auto raw = client->Get("/v1/users/me");
    if (!raw) return std::unexpected(raw.error());
    return PrintReply(inv, *raw);
  }
  auto me = client->GetMe();
  if (!me) return std::unexpected(me.error());

  std::string workspace;
  if (const auto* bot = ObjectMember(*me, "bot")) workspace = StringMember(*bot, "workspace_name");
  render::Title(inv.ctx, "🤖", StringMember(*me, "name"));
  render::Field(inv.ctx, "ID", StringMember(*me, "id"));
  render::Field(inv.ctx, "Workspace", workspace);
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> NewUserMeCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "me";
  cmd->short_help = "Show current bot user";
  cmd->args = cli::ArgRule::Any();
  cmd->run = runUserMe;
  return cmd;
}

}  // namespace quillet::commands
