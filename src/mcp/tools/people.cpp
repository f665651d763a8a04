// get_self and list_users.
#include "mcp/tools/common.h"
#include "mcp/tools/registry.h"

namespace quillet::mcp::tools {

namespace json = boost::json;

namespace {

// Cuts a user object down to the fields declared in kUser. `id`, `name` and `type` are written
// even when empty; `email` and `workspace` appear when they hold text. The person and bot parts
// are looked at independently of `type`, so a missing part just adds nothing.
json::object UserOf(const json::object& user) {
  json::object out{{"id", StringOf(user, "id")},
                   {"name", StringOf(user, "name")},
                   {"type", StringOf(user, "type")}};
  if (const json::value* person = user.if_contains("person"); person && person->is_object()) {
    if (std::string email = StringOf(person->get_object(), "email"); !email.empty())
      out["email"] = email;
  }
  if (const json::value* bot = user.if_contains("bot"); bot && bot->is_object()) {
    if (std::string ws = StringOf(bot->get_object(), "workspace_name"); !ws.empty())
      out["workspace"] = ws;
  }
  return out;
}

// The argument object is unnamed because the tool's schema allows no arguments.
Result<json::object> GetSelf(CallContext& call, const json::object&) {
  auto me = call.Client().GetMe();
  if (!me) return Wrap("get user", me.error());
  return UserOf(*me);
}

// Gives one page of users per call. The caller passes `next_cursor` back as `cursor` to go on, and
// a null there means the list has ended. A reply without a `results` array gives an empty list,
// not an error.
Result<json::object> ListUsers(CallContext& call, const json::object& args) {
  // The default of 100 equals the maximum in the tool's schema, so leaving `limit` out asks for
  // the largest page.
  auto reply = call.Client().GetUsers(IntArg(args, "limit", 100), StringArg(args, "cursor"));
  if (!reply) return Wrap("list users", reply.error());
  json::array users;
  if (const json::value* results = reply->if_contains("results"); results && results->is_array()) {
    for (const json::value& u : results->get_array()) {
      // Entries that are not objects are skipped, so `users` can be shorter than the service's
      // page.
      if (u.is_object()) users.emplace_back(UserOf(u.get_object()));
    }
  }
  return json::object{{"users", std::move(users)}, {"next_cursor", NextCursor(*reply)}};
}

// Describes what UserOf builds. It is the whole output schema of get_self and the item schema
// inside list_users, so it must stay a complete JSON object by itself.
constexpr const char* kUser =
    R"({"type":"object","properties":{"id":{"type":"string"},"name":{"type":"string"},"type":{"type":"string"},)"
    R"("email":{"type":"string"},"workspace":{"type":"string"}}})";

}  // namespace

// Nothing is required in the output schema, which fits UserOf leaving out `email` and `workspace`.
Tool GetSelfTool() {
  return {"get_self",
          "The integration's own bot user and its workspace.",
          ParseSchema(R"({"type":"object","properties":{},"additionalProperties":false})"),
          ParseSchema(kUser),
          {.read_only = true, .idempotent = true},
          GetSelf};
}

// The first piece is wrapped in std::string because kUser is a plain pointer, and two character
// pointers cannot be added. kUser fills the place right after "items":.
Tool ListUsersTool() {
  return {
      "list_users",
      "People and bots of the workspace (IDs for people properties and mentions).",
      ParseSchema(
          R"({"type":"object","properties":{"limit":{"type":"integer","minimum":1,"maximum":100},)"
          R"("cursor":{"type":"string"}},"additionalProperties":false})"),
      ParseSchema(
          std::string(R"({"type":"object","properties":{"users":{"type":"array","items":)") +
          kUser + R"(},"next_cursor":{"type":["string","null"]}}})"),
      {.read_only = true, .idempotent = true},
      ListUsers};
}

}  // namespace quillet::mcp::tools
