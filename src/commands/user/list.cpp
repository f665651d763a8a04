/*
 * Lists the workspace's users as a table. The shared list helper is given a callback that fetches
 * one page for a cursor, and the array it hands back is turned into rows here.
 */
#include "commands/cursor_list.h"
#include "commands/user/verbs.h"
#include "core/try.h"
#include "render/output.h"
#include "util/json_members.h"

namespace quillet::commands {

namespace {

// The service's largest page; the command has no --limit.
constexpr std::int64_t kUsersPageSize = 100;

}  // namespace

Result<void> RunUserList(const UserListOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  auto users = CollectList(s, opts.cursor, opts.all, [&](const std::string& cursor) {
    return client->GetUsers(kUsersPageSize, cursor);
  });
  if (!users) return std::unexpected(users.error());
  // Success with an empty inner value means there is no array to tabulate, so the command ends
  // without error. It must be tested before the double dereference below.
  if (!*users) return {};

  std::vector<std::vector<std::string>> rows;
  for (const auto& element : **users) {
    const auto* user = element.if_object();
    if (user == nullptr) continue;
    rows.push_back({util::StringMember(*user, "name"), util::StringMember(*user, "type"),
                    util::StringMember(*user, "id")});
  }
  // Tests the rows and not the array, so a list whose elements were all skipped as non-objects
  // also gets this message.
  if (rows.empty()) {
    s.ctx().Out() << "No users found.\n";
    return {};
  }
  render::Table(s.ctx(), {"NAME", "TYPE", "ID"}, rows, 0);
  return {};
}

std::unique_ptr<cli::Command> NewUserListCmd(RunFn<UserListOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "list";
  cmd->short_help = "List workspace users";
  cmd->args = cli::ArgRule::Any();
  // The defaults, an empty cursor and false, match those of UserListOptions.
  cmd->flags.String("cursor", 0, "", "Pagination cursor", &UserListOptions::cursor)
      .Bool("all", 0, false, "Fetch all pages of results", &UserListOptions::all);
  cmd->formats = kTableFormats;
  SetRun<UserListOptions>(*cmd, std::move(run));
  return cmd;
}

}  // namespace quillet::commands
