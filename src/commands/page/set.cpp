/*
 * Sets page properties from key=value arguments by reading the page first and typing each value
 * after the property of the same name already on it. RunPageSet checks the form of the arguments
 * before it fetches the page, hands the page's properties to NewValues, and sends everything built
 * in one PATCH. An error at any earlier step returns before that PATCH, so a bad last argument
 * also keeps the good ones before it from being written.
 */
#include <boost/json.hpp>

#include "client/client.h"
#include "commands/completion_values.h"
#include "commands/page/verbs.h"
#include "commands/property_args.h"
#include "commands/shared/page_or_database.h"
#include "commands/value_lookups.h"
#include "core/try.h"
#include "properties/value.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

// New values typed by the page's own properties; every argument is checked before the PATCH.
Result<json::object> NewValues(const json::object& existing,
                               const std::vector<std::string>& assignments,
                               const properties::FilterLookups& lookups) {
  json::object values;
  for (const std::string& arg : assignments) {
    auto assignment = SplitAssignment(arg);
    if (!assignment) return std::unexpected(assignment.error());
    const std::string key(assignment->first);
    const json::value* prop = existing.if_contains(key);
    // The lookup is exact, case included: on a page with a property Status, the argument
    // status=Done ends here.
    if (prop == nullptr || !prop->is_object()) {
      return Fail("property " + util::Quote(key) + " not found on page");
    }
    auto built =
        properties::CheckedPropertyValue(key, PropertyType(*prop), assignment->second, lookups);
    if (!built) return std::unexpected(built.error());
    values[key] = std::move(*built);
  }
  return values;
}

}  // namespace

Result<void> RunPageSet(const PageSetOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string page_id, util::ResolveIDArg(opts.page));
  if (auto checked = CheckAssignments(opts.assignments); !checked) return checked;
  auto page = client->GetPage(page_id);
  if (!page) return PageFailure(*client, page_id, "get page", page.error());

  // When the reply has no object under "properties" this stays empty, and NewValues then reports
  // the first argument as not found on the page.
  json::object existing;
  if (const json::value* p = page->if_contains("properties"); p && p->is_object()) {
    existing = p->get_object();
  }
  auto values = NewValues(existing, opts.assignments, ServiceLookups(*client, s.ctx()));
  if (!values) return std::unexpected(values.error());

  // Only the properties named on the command line go into the body; the fetched ones serve for
  // their types and are not sent back.
  json::object body{{"properties", std::move(*values)}};
  auto reply = client->Patch("/v1/pages/" + util::PathEscape(page_id), body);
  if (!reply) return Wrap("set properties", reply.error());
  if (s.JsonMode()) return s.PrintReply(*reply);
  s.ctx().Out() << "✓ Properties updated\n";
  return {};
}

std::unique_ptr<cli::Command> NewPageSetCmd(RunFn<PageSetOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "set <page-id|url> <key=value ...>";
  cmd->short_help = "Set page properties";
  cmd->long_help =
      "Set one or more properties on a page using key=value syntax.\n"
      "\n"
      "The CLI will fetch the page schema to determine property types automatically.\n"
      "\n"
      "Examples:\n"
      "  quillet page set 1429989fe8ac4effbc8f57f56486db54 Status=Done\n"
      "  quillet page set 1429989fe8ac4effbc8f57f56486db54 Status=Done Priority=High\n"
      "  quillet page set 1429989fe8ac4effbc8f57f56486db54 \"Name=My New Title\"";
  // Two is the page plus at least one assignment, so the request body is not empty of properties.
  cmd->args = cli::ArgRule::AtLeast(2);
  cmd->args_completer = FirstArgumentByTitle("page", PropertyAssignments(true));
  SetRun<PageSetOptions>(*cmd, std::move(run),
                         {.each = {&PageSetOptions::page}, .rest = &PageSetOptions::assignments});
  return cmd;
}

}  // namespace quillet::commands
