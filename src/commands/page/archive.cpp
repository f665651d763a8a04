#include "commands/page/archive.h"

#include <boost/json.hpp>

#include "client/client.h"
#include "commands/shared/page_or_database.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {

Result<void> setArchived(Session& s, const std::string& page, bool archived) {
  auto session_client = s.Client();
  if (!session_client) return std::unexpected(session_client.error());
  client::Client* client = *session_client;
  auto page_id_arg = util::ResolveIDArg(page);
  if (!page_id_arg) return std::unexpected(page_id_arg.error());
  const std::string page_id = std::move(*page_id_arg);
  // 2026-03-11 calls it in_trash.
  boost::json::object body{{client->SpeaksLatest() ? "in_trash" : "archived", archived}};
  auto reply = client->Patch("/v1/pages/" + util::PathEscape(page_id), body);
  if (!reply) return PageFailure(*client, page_id, archived ? "delete page" : "restore page", reply.error());
  if (s.JsonMode()) return s.PrintReply(*reply);
  s.ctx().Out() << (archived ? "✓ Page archived\n" : "✓ Page restored\n");
  return {};
}

}  // namespace quillet::commands
