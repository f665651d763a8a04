/*
 * Picks the bot's id and name, and its workspace from the nested "bot" object, out of a users/me
 * reply. Absent fields stay empty, so callers get no error.
 */
#include "commands/auth/me_fields.h"

namespace quillet::commands {
namespace {

// A missing key, a JSON null and a value of another type all give an empty string; get_string is
// reached only after the type check.
std::string StringMember(const boost::json::object& obj, std::string_view key) {
  const boost::json::value* v = obj.if_contains(key);
  if (v == nullptr || !v->is_string()) return {};
  return std::string(v->get_string());
}

}  // namespace

BotInfo ReadBotInfo(const boost::json::object& me) {
  BotInfo info;
  info.id = StringMember(me, "id");
  info.name = StringMember(me, "name");
  const boost::json::value* bot = me.if_contains("bot");
  if (bot != nullptr && bot->is_object()) {
    info.workspace_name = StringMember(bot->get_object(), "workspace_name");
    info.workspace_id = StringMember(bot->get_object(), "workspace_id");
  }
  return info;
}

}  // namespace quillet::commands
