#include "commands/shared/database_view.h"

#include <string>
#include <vector>

#include "commands/db/shared/schema.h"
#include "export/rows.h"
#include "render/output.h"
#include "util/json_members.h"

namespace quillet::commands {

namespace json = boost::json;
using exporting::PropertiesOf;

Result<void> ShowDatabase(const json::object& db, Session& s) {
  if (s.JsonMode()) return s.PrintJSON(db);

  render::Title(s.ctx(), "🗃️", render::ExtractTitle(db));
  render::Separator(s.ctx());
  render::Field(s.ctx(), "ID", util::StringMember(db, "id"));
  if (std::string url = util::StringMember(db, "url"); !url.empty()) render::Field(s.ctx(), "URL", url);
  s.ctx().Out() << "\n";

  const json::object* props = PropertiesOf(db);
  if (props == nullptr || props->empty()) return {};
  std::vector<std::vector<std::string>> rows;
  for (const auto& kv : *props) {
    if (!kv.value().is_object()) continue;
    const auto& def = kv.value().get_object();
    std::string type = util::StringMember(def, "type");
    rows.push_back({std::string(kv.key()), type, extractSchemaOptions(def, type)});
  }
  render::Table(s.ctx(), {"PROPERTY", "TYPE", "OPTIONS"}, rows, 0);
  return {};
}

}  // namespace quillet::commands
