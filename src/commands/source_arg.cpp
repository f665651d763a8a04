#include "commands/source_arg.h"

#include <boost/json/object.hpp>

namespace quillet::commands {

Result<client::DatabaseTarget> ResolveDbArg(client::Client& c, const std::string& database_id,
                                            const std::string& source, std::string_view what) {
  auto target = client::ResolveDatabase(c, database_id, source);
  if (!target) {
    // The choice among sources is the user's to make: said as it is, without a prefix.
    if (target.error().kind() == ErrorKind::kUsage) return std::unexpected(target.error());
    return Wrap(what, target.error());
  }
  return target;
}

Result<void> RelationsToSources(client::Client& c, boost::json::object& properties) {
  if (!c.SpeaksLatest()) return {};
  for (auto& kv : properties) {
    boost::json::object* def = kv.value().if_object();
    boost::json::value* relation = def != nullptr ? def->if_contains("relation") : nullptr;
    if (relation == nullptr || !relation->is_object()) continue;
    boost::json::object& inner = relation->get_object();
    const boost::json::value* target_id = inner.if_contains("database_id");
    if (target_id == nullptr || !target_id->is_string()) continue;
    auto target = client::ResolveDatabase(c, target_id->get_string(), "");
    if (!target) {
      return Wrap("relation " + std::string(kv.key()), target.error());
    }
    inner.erase("database_id");
    inner["data_source_id"] = target->source_id;
  }
  return {};
}

}  // namespace quillet::commands
