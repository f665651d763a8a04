#include "commands/db/shared/schema.h"

#include <boost/json.hpp>

#include "util/json_members.h"
#include "util/text.h"

namespace quillet::commands {

namespace json = boost::json;

std::string extractSchemaOptions(const json::object& prop, std::string_view propType) {
  if (propType != "select" && propType != "multi_select" && propType != "status") return {};
  const json::value* inner = prop.if_contains(propType);
  if (inner == nullptr || !inner->is_object()) return {};
  const json::value* options = inner->get_object().if_contains("options");
  if (options == nullptr || !options->is_array()) return {};
  std::string out;
  bool first = true;
  for (const auto& opt : options->get_array()) {
    if (!opt.is_object()) continue;
    if (!first) out += ", ";
    first = false;
    out += util::StringMember(opt.get_object(), "name");
  }
  return out;
}

void AddPropSpecs(json::object& properties, std::string_view specs) {
  for (const std::string& raw : util::Split(specs, ',')) {
    std::string_view item = util::TrimSpace(raw);
    std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = util::TrimSpace(item.substr(0, colon));
    std::string_view type = util::TrimSpace(item.substr(colon + 1));
    json::object def;
    def[type] = json::object();
    properties[name] = std::move(def);
  }
}

}  // namespace quillet::commands
