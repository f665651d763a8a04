/*
 * Copies the bot user's identity out of a parsed reply, taking the workspace's name and ID from
 * the nested "bot" object.
 */
#include "commands/shared/me_fields.h"

#include "util/json_members.h"

namespace quillet::commands {
BotInfo ReadBotInfo(const boost::json::object& me) {
  BotInfo info;
  info.id = util::StringMember(me, "id");
  info.name = util::StringMember(me, "name");
  const boost::json::value* bot = me.if_contains("bot");
  // Without a "bot" object both workspace members stay empty.
  if (bot != nullptr && bot->is_object()) {
    info.workspace_name = util::StringMember(bot->get_object(), "workspace_name");
    info.workspace_id = util::StringMember(bot->get_object(), "workspace_id");
  }
  return info;
}

}  // namespace quillet::commands
