/*
 * Changes one relation property by reading it, rebuilding its list and writing it back. The
 * calling verb supplies the messages and the rebuild function, while the order of checks and
 * requests is fixed here. The PATCH carries the whole list and not a difference, so rebuild must
 * return the entries to keep as well as any new one.
 */
#include "commands/page/relation_edit.h"

#include <boost/json.hpp>

#include "client/client.h"
#include "commands/shared/page_or_database.h"
#include "core/try.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {

namespace json = boost::json;

Result<void> EditRelation(Session& s, const RelationArgs& args, const RelationEdit& edit) {
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string page_id, util::ResolveIDArg(args.page));
  std::string prop(args.prop);
  std::string target(args.target);
  // Both flags are checked before the page is fetched, so a missing one costs no request.
  if (prop.empty()) return Fail(ErrorKind::kUsage, "--prop is required");
  if (target.empty())
    return Fail(ErrorKind::kUsage, "--" + std::string(edit.target_flag) + " is required");
  QUILLET_TRY(const std::string target_id, util::ResolveIDArg(target));

  auto page = client->GetPage(page_id);
  if (!page) return PageFailure(*client, page_id, "get page", page.error());
  const json::value* property = nullptr;
  if (const json::value* p = page->if_contains("properties"); p && p->is_object()) {
    // Looks the property up by its exact name; an ID is not tried.
    property = p->get_object().if_contains(prop);
  }
  if (property == nullptr || !property->is_object()) {
    return Fail("property " + util::Quote(prop) + " not found");
  }

  // Entries go back exactly as the page lists them; anything but an object is dropped.
  json::array current;
  if (const json::value* r = property->get_object().if_contains("relation"); r && r->is_array()) {
    for (const json::value& entry : r->get_array()) {
      if (entry.is_object()) current.push_back(entry);
    }
  }
  json::array rebuilt = edit.rebuild(current, target_id);
  // Array equality takes order into account, so the same entries in another order are still
  // written. A verb with no unchanged_line skips the comparison and sends its list.
  if (!edit.unchanged_line.empty() && rebuilt == current) {
    // Nothing was written, so the page fetched above stands in for the reply.
    if (s.JsonMode()) return s.PrintJSON(*page);
    s.ctx().Out() << edit.unchanged_line;
    return {};
  }
  // An emptied relation is sent as [], which the service reads as "no entries".
  json::object change{{"relation", std::move(rebuilt)}};
  json::object body{{"properties", json::object{{prop, std::move(change)}}}};

  auto reply = client->Patch("/v1/pages/" + util::PathEscape(page_id), body);
  if (!reply) return Wrap(edit.error_prefix, reply.error());
  if (s.JsonMode()) return s.PrintReply(*reply);
  s.ctx().Out() << edit.success_line;
  return {};
}

}  // namespace quillet::commands
