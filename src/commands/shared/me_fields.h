#pragma once
// The members of the token's bot user (GET /v1/users/me) that the auth commands use.
#include <boost/json/object.hpp>
#include <string>

namespace quillet::commands {

struct BotInfo {
  std::string id;
  std::string name;
  std::string workspace_name;
  std::string workspace_id;
};

// Missing members, and members of another kind, read as empty text.
BotInfo ReadBotInfo(const boost::json::object& me);

}  // namespace quillet::commands
