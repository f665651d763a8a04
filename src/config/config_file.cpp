// The file encoding of the profile store: fixed key order, two-space indent, no final newline.
#include <boost/json.hpp>

#include "config/config.h"
#include "util/json_write.h"

namespace quillet::config {
namespace {

namespace json = boost::json;

// Builds the indented text piece by piece. `first` says whether the next key opens its object and
// so needs no comma; `depth` is the nesting level of the keys being written, at two spaces a
// level. It starts at 1 because the caller writes the outermost brace itself.
struct Writer {
  std::string out;
  bool first = true;
  int depth = 1;

  void Key(std::string_view key) {
    out += first ? "\n" : ",\n";
    first = false;
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    util::AppendQuoted(out, key);
    out += ": ";
  }
  // An empty value is left out unless `always` is set, and Decode then reads the missing key back
  // as an empty field.
  void StringMember(std::string_view key, std::string_view value, bool always = false) {
    if (value.empty() && !always) return;
    Key(key);
    util::AppendQuoted(out, value);
  }
  void Close() {
    // The level drops before the indent is written, so the brace lines up with the key that opened
    // the object.
    --depth;
    out += "\n";
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += "}";
    // The object just closed is itself a member of its parent, so the parent's next key needs a
    // comma.
    first = false;
  }
};

// Keys are matched as profile files written by earlier releases expect: exact, else ASCII
// case-insensitively; the last occurrence wins.
bool KeyIs(std::string_view key, std::string_view name) {
  // Only `key` is folded to lower case, so `name` must be given in lower case: "Token" matches
  // "token", but a `name` of "Token" would match nothing.
  if (key.size() != name.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    char a = key[i], b = name[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

Result<void> ReadString(const json::value& v, std::string_view key, std::string& field) {
  if (v.is_null()) return {};  // null leaves the field as it is
  if (!v.is_string()) return Fail("invalid config: \"" + std::string(key) + "\" is not a string");
  field = std::string(v.get_string());
  return {};
}

Result<void> ReadProfile(const json::value& v, Profile& p) {
  if (v.is_null()) return {};  // a null entry is a profile with every field empty
  if (!v.is_object()) return Fail("invalid config: a profile is not an object");
  for (const auto& kv : v.get_object()) {
    const std::string_view key = kv.key();
    // A default result is success, so a key that no branch knows is skipped without error.
    Result<void> r;
    if (KeyIs(key, "token"))
      r = ReadString(kv.value(), "token", p.token);
    else if (KeyIs(key, "workspace_name"))
      r = ReadString(kv.value(), "workspace_name", p.workspace_name);
    else if (KeyIs(key, "workspace_id"))
      r = ReadString(kv.value(), "workspace_id", p.workspace_id);
    else if (KeyIs(key, "bot_id"))
      r = ReadString(kv.value(), "bot_id", p.bot_id);
    else if (KeyIs(key, "notion_version"))
      r = ReadString(kv.value(), "notion_version", p.NotionVersion);
    if (!r) return r;
  }
  return {};
}

Result<void> ReadConfig(const json::object& obj, Config& cfg) {
  for (const auto& kv : obj) {
    const std::string_view key = kv.key();
    const json::value& v = kv.value();
    Result<void> r;
    if (KeyIs(key, "current_profile")) {
      r = ReadString(v, "current_profile", cfg.current_profile);
    } else if (KeyIs(key, "profiles")) {
      // A null here keeps the profiles read so far.
      if (v.is_null()) continue;
      if (!v.is_object()) return Fail("invalid config: \"profiles\" is not an object");
      for (const auto& entry : v.get_object()) {
        Profile& p = cfg.profiles[std::string(entry.key())];
        // Keys differing in case can both match "profiles" and hold the same profile name.
        // Resetting makes the later entry replace the earlier one whole: if the first "work" has a
        // bot_id and the second has none, the field ends up empty.
        p = Profile{};
        if (r = ReadProfile(entry.value(), p); !r) return r;
      }
    } else if (KeyIs(key, "token")) {
      r = ReadString(v, "token", cfg.token);
    } else if (KeyIs(key, "workspace_name")) {
      r = ReadString(v, "workspace_name", cfg.workspace_name);
    } else if (KeyIs(key, "workspace_id")) {
      r = ReadString(v, "workspace_id", cfg.workspace_id);
    } else if (KeyIs(key, "bot_id")) {
      r = ReadString(v, "bot_id", cfg.bot_id);
    }
    if (!r) return r;
  }
  return {};
}

}  // namespace

// Writes both layouts from whatever fields are set, so a config still in the older one keeps it
// through a load and save.
std::string Encode(const Config& cfg) {
  Writer w;
  w.out = "{";
  w.StringMember("current_profile", cfg.current_profile);
  if (!cfg.profiles.empty()) {
    w.Key("profiles");
    w.out += "{";
    // A new object starts, so its first key must not get a comma; the same reset is needed for
    // each profile below.
    w.first = true;
    ++w.depth;
    for (const auto& [name, p] : cfg.profiles) {
      w.Key(name);
      w.out += "{";
      w.first = true;
      ++w.depth;
      // The token is written even when empty, so such a profile shows as {"token": ""} with its
      // own line breaks rather than as an object with no members.
      w.StringMember("token", p.token, /*always=*/true);
      w.StringMember("workspace_name", p.workspace_name);
      w.StringMember("workspace_id", p.workspace_id);
      w.StringMember("bot_id", p.bot_id);
      w.StringMember("notion_version", p.NotionVersion);
      w.Close();
    }
    w.Close();
  }
  w.StringMember("token", cfg.token);
  w.StringMember("workspace_name", cfg.workspace_name);
  w.StringMember("workspace_id", cfg.workspace_id);
  w.StringMember("bot_id", cfg.bot_id);
  // Nothing cleared `first`, so no member was written; closing here would put the brace on a line
  // of its own.
  if (w.first) return "{}";
  w.Close();
  return w.out;
}

Result<Config> Decode(std::string_view text) {
  try {
    json::parse_options options;
    // Raises the parser's nesting limit, so deeply nested values under unknown keys can still be
    // parsed and skipped.
    options.max_depth = 1000;
    boost::system::error_code ec;
    json::value v = json::parse(text, ec, {}, options);
    // Malformed text arrives here through `ec`, empty text included; the catch below turns
    // exceptions into the same kind of error.
    if (ec) return Fail("invalid config: " + ec.message());
    Config cfg;
    // A document that is just null counts as an empty config.
    if (v.is_null()) return cfg;
    if (!v.is_object()) return Fail("invalid config: not a JSON object");
    if (auto r = ReadConfig(v.get_object(), cfg); !r) return std::unexpected(r.error());
    return cfg;
  } catch (const std::exception& e) {
    return Fail(std::string("invalid config: ") + e.what());
  }
}

}  // namespace quillet::config
