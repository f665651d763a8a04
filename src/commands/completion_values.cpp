#include "commands/completion_values.h"

#include "content/write_blocks.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <utility>

#include <boost/json.hpp>

#include "cli/completion.h"
#include "client/client.h"
#include "client/data_sources.h"
#include "commands/notion_version.h"
#include "commands/root.h"
#include "config/config.h"
#include "content/code_language.h"
#include "render/output.h"
#include "util/resolve_id.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;
using cli::Candidate;
using cli::Completer;
using cli::CompletionQuery;
using cli::Completions;

// A person waits at the prompt: a completion gives up quickly and never waits out a rate limit.
constexpr std::chrono::milliseconds kCompletionTimeout{2000};

// Runs `ask` with a client for the run's token, made for completion; nothing without a token.
template <class Ask>
auto WithClient(const Context& ctx, Ask ask) -> decltype(ask(std::declval<client::Client&>())) {
  auto token = GetToken(ctx);
  if (!token) return {};
  Context quick = ctx;
  quick.request_timeout = kCompletionTimeout;
  quick.max_retry_wait = std::chrono::milliseconds(0);
  client::Client client(quick, std::move(*token));
  // The version the command would speak (its environment or profile).
  if (auto version = ResolveNotionVersion(ctx)) client.SetNotionVersion(version->version);
  return ask(client);
}

}  // namespace

Completer ProfileNames() {
  return [](const CompletionQuery& q) {
    Completions out;
    auto cfg = config::Load(q.ctx);
    if (!cfg) return out;
    for (const auto& name : cfg->ListProfiles()) {
      auto it = cfg->profiles.find(name);
      out.candidates.push_back({name, it != cfg->profiles.end() ? it->second.workspace_name : ""});
    }
    return out;
  };
}

// Pages and databases whose title matches the typed word, offered as IDs with their titles.
// `type` is "page", "database" or empty for both.
namespace {

Completions FoundByTitle(const CompletionQuery& q, std::string_view type) {
  return WithClient(q.ctx, [&](client::Client& client) {
    Completions out;
    out.replace_word = true;
    auto reply = client.Search(q.word, type, 20, "");
    if (!reply) return Completions{};
    const json::value* results = reply->if_contains("results");
    if (results == nullptr || !results->is_array()) return Completions{};
    for (const auto& r : results->get_array()) {
      const json::object* obj = r.if_object();
      const json::value* id = obj != nullptr ? obj->if_contains("id") : nullptr;
      // The ID is all the shell inserts: only ever an ID, never text that could pass for
      // more candidates or a directive line.
      if (id == nullptr || !id->is_string() || !util::IsNotionID(id->get_string())) continue;
      out.candidates.push_back({std::string(id->get_string()), render::ExtractTitle(*obj)});
    }
    return out;
  });
}

// The first argument is a page or database found by its title; later ones are `rest`'s.
}  // namespace

Completer FirstArgumentProfile() {
  return
      [](const CompletionQuery& q) { return q.args.empty() ? ProfileNames()(q) : Completions{}; };
}

Completer FirstArgumentByTitle(std::string type, Completer rest) {
  return [type = std::move(type), rest = std::move(rest)](const CompletionQuery& q) {
    if (q.args.empty()) return FoundByTitle(q, type);
    return rest ? rest(q) : Completions{};
  };
}

Completer ByTitle(std::string type) {
  return [type = std::move(type)](const CompletionQuery& q) { return FoundByTitle(q, type); };
}

// Property names of the database (or of the page) the first argument names.
namespace {

std::vector<std::string> PropertyNames(const CompletionQuery& q, bool of_page) {
  if (q.args.empty()) return {};
  return WithClient(q.ctx, [&](client::Client& client) {
    std::vector<std::string> names;
    const std::string id = util::ResolveID(q.args[0]);
    auto add = [&names](const json::object& object) {
      const json::value* props = object.if_contains("properties");
      if (props == nullptr || !props->is_object()) return;
      for (const auto& kv : props->get_object())
        if (std::find(names.begin(), names.end(), kv.key()) == names.end())
          names.emplace_back(kv.key());
    };
    if (of_page) {
      if (auto page = client.GetPage(id)) add(*page);
      return names;
    }
    // Under 2026-03-11 the schema is a data source's: of a database of several (--source is
    // not known here), the names of them all.
    auto target = client::ResolveDatabase(client, id, "", true);
    if (!target) return names;
    if (!target->source_id.empty() || !client.SpeaksLatest()) {
      add(target->schema);
      return names;
    }
    for (std::size_t i = 0; i < target->sources.size() && i < 5; ++i) {
      if (client::LoadSource(client, *target, target->sources[i])) add(target->schema);
    }
    return names;
  });
}

// Names, each followed by `suffix`; with a `separator` (0: none), the part of the word up to
// its last separator is kept and the names complete what follows.
Completions NamesAfter(const CompletionQuery& q, const std::vector<std::string>& names,
                       char separator, std::string_view suffix, bool no_space) {
  std::string_view word = q.word;
  const auto cut = separator != 0 ? word.rfind(separator) : std::string_view::npos;
  const std::string lead(cut == std::string_view::npos ? "" : word.substr(0, cut + 1));
  Completions out;
  out.no_space = no_space;
  for (const auto& name : names) out.candidates.push_back({lead + name + std::string(suffix), ""});
  return out;
}

// -F: a property name, then the operator and value the user types.
}  // namespace

Completer FilterProperty() {
  return
      [](const CompletionQuery& q) { return NamesAfter(q, PropertyNames(q, false), 0, "", true); };
}

// -s: a property name, then ":asc" or ":desc".
Completer SortExpression() {
  return [](const CompletionQuery& q) {
    if (auto colon = q.word.find(':'); colon != std::string_view::npos) {
      const std::string name(q.word.substr(0, colon));
      return Completions{{{name + ":asc", "ascending"}, {name + ":desc", "descending"}}};
    }
    return NamesAfter(q, PropertyNames(q, false), 0, "", true);
  };
}

// --columns Name,Status,…: each name after the last comma.
Completer ColumnList() {
  return [](const CompletionQuery& q) {
    return NamesAfter(q, PropertyNames(q, false), ',', "", true);
  };
}

// key=value arguments after the first: the key, up to its "=".
Completer PropertyAssignments(bool of_page) {
  return [of_page](const CompletionQuery& q) {
    if (q.word.find('=') != std::string_view::npos) return Completions{};
    return NamesAfter(q, PropertyNames(q, of_page), 0, "=", true);
  };
}

Completer Values(const std::vector<std::string>& values) {
  std::vector<Candidate> list;
  for (const std::string& v : values) list.push_back({v, ""});
  return cli::FixedValues(std::move(list));
}

// The service's code languages; the few names of two words ("plain text") are left out, as
// a shell would split them (the default is plain text anyway).
Completer CodeLanguages() {
  std::vector<Candidate> names;
  for (std::string_view name : content::ServiceCodeLanguages())
    if (name.find(' ') == std::string_view::npos) names.push_back({std::string(name), ""});
  return cli::FixedValues(std::move(names));
}

// Registers a flag's completer; the flag must be one the command declares.
void OnFlag(cli::Command& cmd, const char* flag, Completer complete) {
  if (cmd.flags.Find(flag) == nullptr && cmd.persistent_flags.Find(flag) == nullptr)
    throw std::logic_error(cmd.Path() + ": completion for the undeclared flag --" + flag);
  cmd.flag_completers[flag] = std::move(complete);
}

void AddCompletions(cli::Command& root) {
  // The root's own flags; each command declares its completers where its flags are defined.
  OnFlag(root, "profile", ProfileNames());
}

}  // namespace quillet::commands
