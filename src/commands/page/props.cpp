/*
 * Shows the properties of a page, either all of them or one picked by the second argument. One
 * property in JSON mode comes from the service's property endpoint; every other case fetches the
 * page and reads its "properties" object. Text output passes through ExtractPropertyValue in both
 * cases, so a value reads the same alone as in the full listing.
 */
#include <algorithm>
#include <boost/json.hpp>

#include "client/client.h"
#include "commands/completion_values.h"
#include "commands/page/verbs.h"
#include "commands/shared/page_or_database.h"
#include "core/try.h"
#include "properties/value.h"
#include "render/json.h"
#include "render/output.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Property IDs come from replies already percent-encoded ("kT%5EW"), so an existing %XX stays
// as it is; everything else outside the unreserved set is encoded, and a "." or ".." ID is
// encoded too, so that the ID stays one path segment of this endpoint.
std::string EscapePropertyID(std::string_view id) {
  // Handled before the loop, because the loop lets dots through unencoded.
  if (id == "." || id == "..") return util::PathEscape(id);
  std::string out;
  for (std::size_t i = 0; i < id.size(); ++i) {
    // The bound makes sure both digits exist. In "kT%5EW" the "%5E" is copied whole; encoding its
    // "%" again would give "%255E" and so a different ID. A "%" without two hex digits after it,
    // as in "50%", falls through and is encoded.
    if (id[i] == '%' && i + 2 < id.size() && IsHex(id[i + 1]) && IsHex(id[i + 2])) {
      out.append(id.substr(i, 3));
      // With the loop's own ++i this steps over all three characters.
      i += 2;
      continue;
    }
    // A dot inside a longer ID is appended directly, because PathEscape sees one character at a
    // time here and would encode it like the lone "." above; "a.b" stays "a.b".
    out += id[i] == '.' ? std::string(".") : util::PathEscape(id.substr(i, 1));
  }
  return out;
}

// Puts property_id into the path without comparing it with the names on the page, unlike
// ShowOneValue.
Result<void> ShowPropertyItem(client::Client& client, const Session& s, const std::string& page_id,
                              std::string_view property_id) {
  auto reply = client.Get("/v1/pages/" + util::PathEscape(page_id) + "/properties/" +
                          EscapePropertyID(property_id));
  if (!reply) return PageFailure(client, page_id, "get property", reply.error());
  // The reply is still undecoded text at this point, so a body that is not a JSON object fails
  // here, with its own prefix.
  auto item = client::DecodeObject(*reply);
  if (!item) return Wrap("parse response", item.error());
  return s.PrintJSON(*item);
}

// One property, named or given by its ID, as text.
Result<void> ShowOneValue(const Session& s, const json::value* properties,
                          std::string_view wanted) {
  std::vector<std::string> names;
  if (properties != nullptr && properties->is_object()) {
    for (const auto& [name, value] : properties->get_object()) {
      // Skipped entries can neither match nor appear among the names in the error message.
      if (!value.is_object()) continue;
      const json::value* id = value.get_object().if_contains("id");
      // The first entry that matches by name or by ID wins. IDs are compared in the form the reply
      // uses, so "kT%5EW" matches but its decoded form "kT^W" does not.
      if (name == wanted || (id && id->is_string() && id->get_string() == wanted)) {
        s.Write(properties::ExtractPropertyValue(value) + "\n");
        return {};
      }
      names.emplace_back(name);
    }
  }
  // Reached only when nothing matched, so names now holds every usable property. Sorting keeps the
  // message the same whatever order the reply had.
  std::sort(names.begin(), names.end());
  std::string listed;
  for (const auto& n : names) listed += (listed.empty() ? "" : ", ") + util::Quote(n);
  return Fail(ErrorKind::kUsage, "the page has no property " + util::Quote(wanted) +
                                     (listed.empty() ? "" : "; it has " + listed));
}

}  // namespace

Result<void> RunPageProps(const PagePropsOptions& opts, Session& s) {
  QUILLET_TRY(client::Client * client, s.Client());
  QUILLET_TRY(const std::string page_id, util::ResolveIDArg(opts.page));
  // JSON mode shows the service's property item; text shows the value as a table cell does.
  if (opts.property && s.JsonMode()) return ShowPropertyItem(*client, s, page_id, *opts.property);

  auto page = client->GetPage(page_id);
  if (!page) return PageFailure(*client, page_id, "get page", page.error());
  const json::value* properties = page->if_contains("properties");
  if (opts.property) return ShowOneValue(s, properties, *opts.property);
  // A page without the member prints as JSON null.
  if (s.JsonMode()) return s.PrintJSON(properties ? *properties : json::value());

  render::Title(s.ctx(), "📄", render::ExtractTitle(*page));
  render::Separator(s.ctx());
  if (properties == nullptr || !properties->is_object()) return {};
  // Sorted by name so the listing is the same on every run.
  std::vector<std::pair<std::string, const json::value*>> lines;
  // The pointers refer into page, which must stay alive and unchanged until the last loop has
  // printed them.
  for (const auto& [name, value] : properties->get_object()) {
    if (value.is_object()) lines.emplace_back(std::string(name), &value);
  }
  std::sort(lines.begin(), lines.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [name, prop] : lines) {
    // A missing or non-string type does not drop the property; its value is followed by "()".
    const json::value* type = prop->get_object().if_contains("type");
    std::string type_text =
        type != nullptr && type->is_string() ? std::string(type->get_string()) : std::string();
    render::Field(s.ctx(), name, properties::ExtractPropertyValue(*prop) + " (" + type_text + ")");
  }
  return {};
}

std::unique_ptr<cli::Command> NewPagePropsCmd(RunFn<PagePropsOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "props <page-id|url> [property-id]";
  cmd->short_help = "Show page properties";
  cmd->long_help =
      "Show all properties of a page, or one property's value (by name or ID) as text; with\n"
      "--format json, the service's property item for that ID.\n"
      "\n"
      "Examples:\n"
      "  quillet page props 1429989fe8ac4effbc8f57f56486db54\n"
      "  quillet page props 1429989fe8ac4effbc8f57f56486db54 Status\n"
      "  quillet page props 1429989fe8ac4effbc8f57f56486db54 title -f json";
  cmd->args = cli::ArgRule::Between(1, 2);
  cmd->args_completer = FirstArgumentByTitle("page");
  // The second argument is optional, and leaving it out is what selects the full listing.
  SetRun<PagePropsOptions>(
      *cmd, std::move(run),
      {.each = {&PagePropsOptions::page}, .optional = &PagePropsOptions::property});
  return cmd;
}

}  // namespace quillet::commands
