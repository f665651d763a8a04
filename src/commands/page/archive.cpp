#include "commands/page/archive.h"

#include <boost/json.hpp>

#include "client/client.h"
#include "commands/root.h"
#include "render/json.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {

Result<void> setArchived(cli::Invocation& inv, bool archived) {
  auto client = NewClient(inv);
  if (!client) return std::unexpected(client.error());
  std::string page_id = util::ResolveID(inv.args[0]);
  boost::json::object body{{"archived", archived}};
  auto reply = client->Patch("/v1/pages/" + util::PathEscape(page_id), body);
  if (!reply) return Wrap(archived ? "delete page" : "restore page", reply.error());
  if (JsonMode(inv)) {
    auto page = client::DecodeObject(*reply);
    if (!page) return Wrap("parse response", page.error());
    return render::JSON(inv.ctx, *page);
  }
  inv.ctx.Out() << (archived ? "✓ Page archived\n" : "✓ Page restored\n");
  return {};
}

}  // namespace quillet::commands
