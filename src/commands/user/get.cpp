#include "commands/reply_fields.h"
#include "commands/root.h"
#include "commands/user/verbs.h"
#include "render/json.h"
#include "render/output.h"

namespace quillet::commands {
namespace {

Result<void> runUserGet(cli::Invocation& inv) {
  auto client = NewClient(inv);
  if (!client) return std::unexpected(client.error());
  // User IDs never come from page links, so the argument is sent as typed.
  auto user = client->GetUser(inv.args.at(0));
  if (!user) return Wrap("get user", user.error());
  if (JsonMode(inv)) return render::JSON(inv.ctx, *user);

  const std::string type = StringMember(*user, "type");
  render::Title(inv.ctx, "👤", StringMember(*user, "name"));
  render::Field(inv.ctx, "ID", StringMember(*user, "id"));
  render::Field(inv.ctx, "Type", type);
  if (type == "person") {
    if (const auto* person = ObjectMember(*user, "person")) {
      if (auto email = StringMember(*person, "email"); !email.empty()) {
        render::Field(inv.ctx, "Email", email);
      }
    }
  }
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> NewUserGetCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "get <user-id>";
  cmd->short_help = "Get user details";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->run = runUserGet;
  return cmd;
}

}  // namespace quillet::commands
