#include <charconv>

#include "cli/tree.h"
#include "util/text.h"

namespace quillet::cli::detail {
namespace {

// The flag as pflag names it in value errors: "-l, --limit" or "--limit".
std::string DisplayName(const FlagSpec& spec) {
  std::string out;
  if (spec.shorthand != 0) {
    out += '-';
    out += spec.shorthand;
    out += ", ";
  }
  out += "--";
  out += spec.name;
  return out;
}

// Only these spellings count, so "yes" and "tRUE" are refused, and out is left untouched then.
bool ParseBoolText(std::string_view v, bool& out) {
  if (v == "1" || v == "t" || v == "T" || v == "true" || v == "TRUE" || v == "True") {
    out = true;
    return true;
  }
  if (v == "0" || v == "f" || v == "F" || v == "false" || v == "FALSE" || v == "False") {
    out = false;
    return true;
  }
  return false;
}

// The listed choice (or alias) a value names in any letter case; any value when the flag
// lists none, and the empty value when that is the default ("auto").
Result<std::string> Choose(const FlagSpec& spec, const std::string& value) {
  if (spec.choices.empty() || (value.empty() && spec.default_value.empty())) return value;
  const std::string lower = util::ToLower(value);
  // Returns the listed spelling, not the typed one, so "JSON" is stored as "json" if that is the
  // choice. An alias comes back as itself and is not turned into a choice; the error text names
  // only the choices.
  for (const auto* list : {&spec.choices, &spec.aliases})
    for (const auto& c : *list)
      if (util::ToLower(c) == lower) return c;
  std::string valid;
  for (const auto& c : spec.choices) valid += (valid.empty() ? "" : ", ") + c;
  return Fail("invalid argument " + util::Quote(value) + " for " + util::Quote(DisplayName(spec)) +
              " flag: must be one of " + valid);
}

class Parser {
 public:
  Parser(Command& cmd, ParsedFlags& flags) : cmd_(cmd), flags_(flags) {}

  Result<std::vector<std::string>> Run(const std::vector<std::string>& args) {
    std::vector<std::string> positionals;
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& s = args[i];
      // An empty word and a lone "-" are too short to be flags and count as positionals.
      if (s.size() < 2 || s[0] != '-') {
        positionals.push_back(s);
        continue;
      }
      if (s == "--") {
        positionals.insert(positionals.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                           args.end());
        break;
      }
      // Both take i by reference and advance it when they use the next word as a value. For
      // "--limit 5 x", Long moves i from 0 to 1 and the loop goes on with "x".
      Result<void> r = s[1] == '-' ? Long(args, i) : Short(args, i);
      if (!r) return std::unexpected(r.error());
    }
    return positionals;
  }

 private:
  ParsedFlags::Entry* EntryFor(const FlagSpec* spec) {
    for (auto& e : flags_.entries())
      if (e.spec == spec) return &e;
    return nullptr;
  }

  Result<void> Set(const FlagSpec& spec, std::string value) {
    ParsedFlags::Entry* e = EntryFor(&spec);
    if (e == nullptr) return Fail("flag " + spec.name + " is not registered");
    switch (spec.type) {
      case FlagType::kBool: {
        bool b = false;
        if (!ParseBoolText(value, b))
          return Fail("invalid argument " + util::Quote(value) + " for " +
                      util::Quote(DisplayName(spec)) + " flag: not a boolean");
        value = b ? "true" : "false";
        break;
      }
      case FlagType::kInt: {
        std::int64_t n = 0;
        const char* first = value.data() + (value.starts_with('+') ? 1 : 0);
        const char* last = value.data() + value.size();
        auto res = std::from_chars(first, last, n);
        if (res.ec == std::errc::result_out_of_range)
          return Fail("invalid argument " + util::Quote(value) + " for " +
                      util::Quote(DisplayName(spec)) + " flag: out of range");
        if (res.ec != std::errc() || res.ptr != last || first == last)
          return Fail("invalid argument " + util::Quote(value) + " for " +
                      util::Quote(DisplayName(spec)) + " flag: not an integer");
        if (spec.min && n < *spec.min)
          return Fail("invalid argument " + util::Quote(value) + " for " +
                      util::Quote(DisplayName(spec)) + " flag: must be at least " +
                      std::to_string(*spec.min));
        break;
      }
      case FlagType::kString: {
        auto chosen = Choose(spec, value);
        if (!chosen) return std::unexpected(chosen.error());
        value = std::move(*chosen);
        break;
      }
      case FlagType::kStringList: break;
    }
    // Scalars keep only the last value; lists keep one value per occurrence.
    if (spec.type != FlagType::kStringList) e->values.clear();
    e->values.push_back(std::move(value));
    e->changed = true;
    return {};
  }

  // "--name", "--name=value", "--name value".
  Result<void> Long(const std::vector<std::string>& args, std::size_t& i) {
    std::string_view s = args[i];
    std::string_view name = s.substr(2);
    // Refuses "---x" and "--=v"; a bare "--" has already ended the loop in Run.
    if (name.empty() || name[0] == '-' || name[0] == '=')
      return Fail("bad flag syntax: " + std::string(s));
    auto eq = name.find('=');
    // Without an equals sign eq is npos, and substr then returns the whole name.
    std::string_view key = name.substr(0, eq);
    FlagRef ref = LookupLong(cmd_, key);
    if (ref.spec == nullptr) {
      std::string msg = "unknown flag: --" + std::string(key);
      if (std::string near = NearestFlag(cmd_, key); !near.empty())
        msg += "\nDid you mean --" + near + "?";
      return Fail(std::move(msg));
    }
    // The order matters. An attached value comes first so that a boolean can be set to false with
    // "--name=false"; a boolean otherwise never takes the next word, so in "--name false" the
    // second word is a positional. Other types take the next word even if it starts with a dash,
    // as in "--limit -5".
    if (eq != std::string_view::npos) return Set(*ref.spec, std::string(name.substr(eq + 1)));
    if (ref.spec->type == FlagType::kBool) return Set(*ref.spec, "true");
    if (i + 1 < args.size()) return Set(*ref.spec, args[++i]);
    return Fail("flag needs an argument: " + std::string(s));
  }

  // "-x", clusters of boolean shorthands "-ab", "-xvalue", "-x=value", "-x value".
  Result<void> Short(const std::vector<std::string>& args, std::size_t& i) {
    std::string_view rest = std::string_view(args[i]).substr(1);
    // Each boolean uses up one letter, and the first flag of another type takes the rest. With a
    // and b boolean and n an int, "-abn5" sets a and b to true, then n to 5.
    while (!rest.empty()) {
      char c = rest[0];
      FlagRef ref = LookupShort(cmd_, c);
      if (ref.spec == nullptr)
        return Fail("unknown shorthand flag: " + util::Quote(std::string_view(&c, 1)) + " in -" +
                    std::string(rest));
      const FlagSpec& spec = *ref.spec;
      if (rest.size() > 2 && rest[1] == '=') return Set(spec, std::string(rest.substr(2)));
      if (spec.type == FlagType::kBool) {
        if (auto r = Set(spec, "true"); !r) return r;
        rest.remove_prefix(1);
        continue;
      }
      if (rest.size() > 1) return Set(spec, std::string(rest.substr(1)));
      if (i + 1 < args.size()) return Set(spec, args[++i]);
      return Fail("flag needs an argument: " + util::Quote(std::string_view(&c, 1)) + " in -" +
                  std::string(rest));
    }
    return {};
  }

  Command& cmd_;
  ParsedFlags& flags_;
};

// A name that already has an entry is skipped, so the first set added wins and the order of the
// calls in ParseFlags decides what is hidden.
void AddEntries(ParsedFlags& flags, const FlagSet& set, bool local) {
  for (const auto& spec : set.specs()) {
    bool seen = false;
    for (const auto& e : flags.entries()) seen = seen || e.spec->name == spec.name;
    if (!seen) flags.entries().push_back({&spec, local, false, {}});
  }
}

}  // namespace

Result<std::vector<std::string>> ParseFlags(Command& cmd, const std::vector<std::string>& args,
                                            ParsedFlags& flags) {
  // Must come before the entries are made: they keep the addresses of specs, and a default flag
  // added afterwards would have no entry, so Set would fail on it.
  EnsureDefaultFlags(cmd);
  flags.entries().clear();
  // The same order as in LookupLong: own flags, own persistent flags, then ancestors from the
  // nearest up. If the two differed, a lookup could return a spec without an entry.
  AddEntries(flags, cmd.flags, true);
  AddEntries(flags, cmd.persistent_flags, true);
  for (const Command* p = cmd.parent(); p != nullptr; p = p->parent())
    AddEntries(flags, p->persistent_flags, false);
  return Parser(cmd, flags).Run(args);
}

}  // namespace quillet::cli::detail
