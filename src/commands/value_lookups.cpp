#include "commands/value_lookups.h"

#include <map>
#include <memory>
#include <optional>

#include "client/paginate.h"
#include "util/json_members.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

struct Found {
  std::optional<std::string> own_id;
  std::optional<std::map<std::string, std::string>> ids_by_email;  // lower-cased e-mails
};

Result<void> LoadMembers(client::Client& client, std::map<std::string, std::string>& out) {
  auto step = [&](const std::string& cursor) -> Result<client::CursorFields> {
    auto page = client.GetUsers(client::kMaxPageSize, cursor);
    if (!page) return std::unexpected(page.error());
    if (const json::value* results = page->if_contains("results"); results && results->is_array()) {
      for (const json::value& user : results->get_array()) {
        if (!user.is_object()) continue;
        const json::value* person = user.get_object().if_contains("person");
        if (person == nullptr || !person->is_object()) continue;
        const std::string email = util::StringMember(person->get_object(), "email");
        if (!email.empty()) out[util::ToLower(email)] = util::StringMember(user.get_object(), "id");
      }
    }
    return client::CursorFieldsOf(*page);
  };
  return client::RunCursorSteps("", true, step);
}

}  // namespace

properties::FilterLookups ServiceLookups(client::Client& client, const Context& ctx) {
  auto found = std::make_shared<Found>();
  properties::FilterLookups lookups;
  lookups.now = ctx.Time().WallNow();
  lookups.own_user_id = [&client, found]() -> Result<std::string> {
    if (!found->own_id) {
      auto me = client.GetMe();
      if (!me) return std::unexpected(me.error());
      found->own_id = util::StringMember(*me, "id");
    }
    return *found->own_id;
  };
  lookups.user_id_by_email = [&client, found](std::string_view email) -> Result<std::string> {
    if (!found->ids_by_email) {
      std::map<std::string, std::string> members;
      if (auto loaded = LoadMembers(client, members); !loaded)
        return Wrap("list users", loaded.error());
      found->ids_by_email = std::move(members);
    }
    const auto it = found->ids_by_email->find(util::ToLower(email));
    if (it == found->ids_by_email->end())
      return Fail(ErrorKind::kUsage, "no member of the workspace has the e-mail " + util::Quote(email));
    return it->second;
  };
  return lookups;
}

}  // namespace quillet::commands
