/*
 * Supplies the lookups that filters need: the current time, the token's own user ID, and user IDs
 * by e-mail or name. Nothing is requested until a lookup is called. The answers are then kept in
 * one shared object, so the e-mail and name lookups work from a single member list.
 */
#include "commands/value_lookups.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "client/paginate.h"
#include "util/json_members.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

struct Member {
  std::string id;
  std::string email;
};

// An e-mail leads to one ID, while a name keeps every member who bears it, so that a shared name
// can be noticed.
struct Members {
  std::map<std::string, std::string> ids_by_email;     // lower-cased e-mails
  std::map<std::string, std::vector<Member>> by_name;  // lower-cased names
};

// An empty optional means not asked yet, or that the request failed.
struct Found {
  std::optional<std::string> own_id;
  std::optional<Members> members;
};

// Fills both maps page by page: each step indexes one page's users and returns its cursor fields,
// from which RunCursorSteps goes on.
Result<void> LoadMembers(client::Client& client, Members& out) {
  auto step = [&](const std::string& cursor) -> Result<client::CursorFields> {
    auto page = client.GetUsers(client::kMaxPageSize, cursor);
    if (!page) return std::unexpected(page.error());
    if (const json::value* results = page->if_contains("results"); results && results->is_array()) {
      for (const json::value& user : results->get_array()) {
        if (!user.is_object()) continue;
        const json::value* person = user.get_object().if_contains("person");
        // Users without a "person" object are skipped, so neither lookup can match them.
        if (person == nullptr || !person->is_object()) continue;
        const std::string id = util::StringMember(user.get_object(), "id");
        const std::string email = util::StringMember(person->get_object(), "email");
        // Lower-casing here and in the lookups makes the match ignore case: "Ana" and "ANA" share
        // the key "ana". A repeated e-mail keeps the last ID; a member without one can still be
        // found by name.
        if (!email.empty()) out.ids_by_email[util::ToLower(email)] = id;
        if (const std::string name = util::StringMember(user.get_object(), "name"); !name.empty())
          out.by_name[util::ToLower(name)].push_back({id, email});
      }
    }
    return client::CursorFieldsOf(*page);
  };
  return client::RunCursorSteps("", true, step);
}

}  // namespace

properties::FilterLookups ServiceLookups(client::Client& client, const Context& ctx) {
  // The callbacks outlive this function, so they share ownership of the cache. The client is
  // captured by reference and must outlive them.
  auto found = std::make_shared<Found>();
  properties::FilterLookups lookups;
  // Read once, so the lookups carry one fixed moment however long they are used.
  lookups.now = ctx.Time().WallNow();
  lookups.own_user_id = [&client, found]() -> Result<std::string> {
    // Only a successful reply is stored; after an error the next call asks again.
    if (!found->own_id) {
      auto me = client.GetMe();
      if (!me) return std::unexpected(me.error());
      found->own_id = util::StringMember(*me, "id");
    }
    return *found->own_id;
  };
  auto members = [&client, found]() -> Result<const Members*> {
    if (!found->members) {
      // Loaded into a local first, so a failure on a later page leaves no partial list behind and
      // the next lookup starts afresh.
      Members loaded_members;
      if (auto loaded = LoadMembers(client, loaded_members); !loaded)
        return Wrap("list users", loaded.error());
      found->members = std::move(loaded_members);
    }
    // The pointer stays valid as long as the cache lives, since a stored list is not replaced.
    return &*found->members;
  };
  lookups.user_id_by_email = [members](std::string_view email) -> Result<std::string> {
    auto all = members();
    if (!all) return std::unexpected(all.error());
    const auto it = (*all)->ids_by_email.find(util::ToLower(email));
    if (it == (*all)->ids_by_email.end())
      return Fail(ErrorKind::kUsage,
                  "no member of the workspace has the e-mail " + util::Quote(email));
    return it->second;
  };
  lookups.user_id_by_name = [members](std::string_view name) -> Result<std::string> {
    auto all = members();
    if (!all) return std::unexpected(all.error());
    const auto it = (*all)->by_name.find(util::ToLower(name));
    if (it == (*all)->by_name.end())
      return Fail(ErrorKind::kUsage, "no member of the workspace is named " + util::Quote(name));
    // A shared name is refused, not guessed at. Two members called "Sam", one without an e-mail,
    // are listed as the first's e-mail and the second's ID, either of which tells them apart.
    if (it->second.size() > 1) {
      std::string which;
      for (const Member& m : it->second)
        which += (which.empty() ? "" : ", ") + (m.email.empty() ? m.id : m.email);
      return Fail(ErrorKind::kUsage, "several members of the workspace are named " +
                                         util::Quote(name) + " (" + which +
                                         "): give an e-mail or a user ID");
    }
    return it->second.front().id;
  };
  return lookups;
}

}  // namespace quillet::commands
