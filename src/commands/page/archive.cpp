/*
 * Archives or restores a page by sending one PATCH, whose flag field is named after the API
 * version the client speaks. The page argument is resolved to an ID first, a failed PATCH is
 * reported through PageFailure, and JSON mode prints the reply in place of the confirmation line.
 */
#include "commands/page/archive.h"

#include <boost/json.hpp>

#include "client/client.h"
#include "commands/shared/page_or_database.h"
#include "core/try.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {

Result<void> SetArchived(Session& s, const std::string& page, bool archived) {
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string page_id, util::ResolveIDArg(page));
  // 2026-03-11 calls it in_trash.
  boost::json::object body{{client->SpeaksLatest() ? "in_trash" : "archived", archived}};
  auto reply = client->Patch("/v1/pages/" + util::PathEscape(page_id), body);
  if (!reply)
    return PageFailure(*client, page_id, archived ? "delete page" : "restore page", reply.error());
  if (s.JsonMode()) return s.PrintReply(*reply);
  s.ctx().Out() << (archived ? "✓ Page archived\n" : "✓ Page restored\n");
  return {};
}

}  // namespace quillet::commands
