#include "commands/cursor_list.h"
#include "commands/reply_fields.h"
#include "commands/root.h"
#include "commands/user/verbs.h"
#include "render/output.h"

namespace quillet::commands {
namespace {

// The service's largest page; the command has no --limit.
constexpr std::int64_t kUsersPageSize = 100;

Result<void> runUserList(cli::Invocation& inv) {
  auto client = NewClient(inv);
  if (!client) return std::unexpected(client.error());
  auto users = CollectList(inv, inv.flags.String("cursor"), inv.flags.Bool("all"),
                           [&](const std::string& cursor) {
                             return client->GetUsers(kUsersPageSize, cursor);
                           });
  if (!users) return std::unexpected(users.error());
  if (!*users) return {};

  std::vector<std::vector<std::string>> rows;
  for (const auto& element : **users) {
    const auto* user = element.if_object();
    if (user == nullptr) continue;
    rows.push_back({StringMember(*user, "name"), StringMember(*user, "type"),
                    StringMember(*user, "id")});
  }
  if (rows.empty()) {
    inv.ctx.Out() << "No users found.\n";
    return {};
  }
  render::Table(inv.ctx, {"NAME", "TYPE", "ID"}, rows);
  return {};
}

}  // namespace

std::unique_ptr<cli::Command> NewUserListCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "list";
  cmd->short_help = "List workspace users";
  cmd->args = cli::ArgRule::Any();
  cmd->flags.String("cursor", 0, "", "Pagination cursor")
      .Bool("all", 0, false, "Fetch all pages of results");
  cmd->run = runUserList;
  return cmd;
}

}  // namespace quillet::commands
