/*
 * Fetches one user by ID and prints the reply as JSON or as a few labelled fields. The constructor
 * ties the command's single positional argument to the options that the run function reads.
 */
#include "commands/user/verbs.h"
#include "core/try.h"
#include "render/json.h"
#include "render/output.h"
#include "util/json_members.h"
#include "util/resolve_id.h"

namespace quillet::commands {

Result<void> RunUserGet(const UserGetOptions& opts, Session& s) {
  // The argument is checked before the client is asked for, so a malformed one fails without any
  // request.
  auto user_id = util::PlainIDArg(opts.user);
  if (!user_id) return std::unexpected(user_id.error());
  QUILLET_TRY(client::Client * client, s.Client());
  auto user = client->GetUser(*user_id);
  if (!user) return Wrap("get user", user.error());
  if (s.JsonMode()) return s.PrintJSON(*user);

  const std::string type = util::StringMember(*user, "type");
  render::Title(s.ctx(), "👤", util::StringMember(*user, "name"));
  render::Field(s.ctx(), "ID", util::StringMember(*user, "id"));
  render::Field(s.ctx(), "Type", type);
  // The e-mail sits in the nested "person" object; its line is left out when that object or the
  // address is missing.
  if (type == "person") {
    if (const auto* person = util::ObjectMember(*user, "person")) {
      if (auto email = util::StringMember(*person, "email"); !email.empty()) {
        render::Field(s.ctx(), "Email", email);
      }
    }
  }
  return {};
}

std::unique_ptr<cli::Command> NewUserGetCmd(RunFn<UserGetOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "get <user-id>";
  cmd->short_help = "Get user details";
  cmd->args = cli::ArgRule::Exactly(1);
  // Exactly(1) above matches the one member bound here, so opts.user is filled from that argument.
  SetRun<UserGetOptions>(*cmd, std::move(run), {{&UserGetOptions::user}});
  return cmd;
}

}  // namespace quillet::commands
