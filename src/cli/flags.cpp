#include <charconv>

#include "cli/command.h"

namespace quillet::cli {

FlagSet& FlagSet::Bool(std::string name, char shorthand, bool def, std::string usage) {
  specs_.push_back({std::move(name),
                    shorthand,
                    FlagType::kBool,
                    def ? "true" : "false",
                    std::move(usage),
                    {},
                    {},
                    {},
                    {}});
  return *this;
}

FlagSet& FlagSet::String(std::string name, char shorthand, std::string def, std::string usage) {
  specs_.push_back({std::move(name),
                    shorthand,
                    FlagType::kString,
                    std::move(def),
                    std::move(usage),
                    {},
                    {},
                    {},
                    {}});
  return *this;
}

FlagSet& FlagSet::Int(std::string name, char shorthand, std::int64_t def, std::string usage) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, def);
  specs_.push_back({std::move(name),
                    shorthand,
                    FlagType::kInt,
                    std::string(buf, res.ptr),
                    std::move(usage),
                    {},
                    {},
                    {},
                    {}});
  return *this;
}

FlagSet& FlagSet::StringList(std::string name, char shorthand, std::string usage) {
  specs_.push_back(
      {std::move(name), shorthand, FlagType::kStringList, "", std::move(usage), {}, {}, {}, {}});
  return *this;
}

// Applies to the flag declared last, so it has to follow that declaration directly in the chain;
// on an empty set it does nothing.
FlagSet& FlagSet::OneOf(std::vector<std::string> choices, std::vector<std::string> aliases) {
  if (!specs_.empty()) {
    specs_.back().choices = std::move(choices);
    specs_.back().aliases = std::move(aliases);
  }
  return *this;
}

FlagSet& FlagSet::AtLeast(std::int64_t min) {
  if (!specs_.empty()) specs_.back().min = min;
  return *this;
}

const FlagSpec* FlagSet::Find(std::string_view name) const {
  for (const auto& s : specs_)
    if (s.name == name) return &s;
  return nullptr;
}

const FlagSpec* FlagSet::FindShorthand(char c) const {
  // Zero marks a flag without a shorthand; unless it is refused here, looking it up would return
  // the first such flag.
  if (c == 0) return nullptr;
  for (const auto& s : specs_)
    if (s.shorthand == c) return &s;
  return nullptr;
}

const ParsedFlags::Entry* ParsedFlags::Lookup(std::string_view name) const {
  for (const auto& e : entries_)
    if (e.spec->name == name) return &e;
  return nullptr;
}

std::string ParsedFlags::String(std::string_view name) const {
  const Entry* e = Lookup(name);
  if (e == nullptr) return {};
  // The last value given wins, and the default counts only when none was given. An explicit empty
  // value is still a value and hides the default.
  return e->values.empty() ? e->spec->default_value : e->values.back();
}

std::int64_t ParsedFlags::Int(std::string_view name) const {
  std::string text = String(name);
  std::int64_t v = 0;
  // The parser has already refused anything that is not a number.
  std::from_chars(text.data() + (text.starts_with('+') ? 1 : 0), text.data() + text.size(), v);
  return v;
}

// Comparing with one spelling is enough because the parser stores each accepted form, such as "1"
// or "T", as "true" or "false".
bool ParsedFlags::Bool(std::string_view name) const { return String(name) == "true"; }

std::vector<std::string> ParsedFlags::List(std::string_view name) const {
  const Entry* e = Lookup(name);
  return e == nullptr ? std::vector<std::string>{} : e->values;
}

bool ParsedFlags::Changed(std::string_view name) const {
  const Entry* e = Lookup(name);
  // Tells a flag that was given from one left alone, even when the value given equals the default.
  return e != nullptr && e->changed;
}

bool ParsedFlags::IsLocal(std::string_view name) const {
  const Entry* e = Lookup(name);
  return e != nullptr && e->local;
}

namespace {
std::string Num(long long v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, res.ptr);
}
}  // namespace

Result<void> ArgRule::Check(std::size_t received) const {
  const auto n = static_cast<long long>(received);
  switch (kind_) {
    case Kind::kAny: return {};
    case Kind::kExactly:
      if (n == min_) return {};
      return Fail("accepts " + Num(min_) + " arg(s), received " + Num(n));
    case Kind::kAtLeast:
      if (n >= min_) return {};
      return Fail("requires at least " + Num(min_) + " arg(s), only received " + Num(n));
    case Kind::kAtMost:
      if (n <= max_) return {};
      return Fail("accepts at most " + Num(max_) + " arg(s), received " + Num(n));
    case Kind::kBetween:
      if (n >= min_ && n <= max_) return {};
      return Fail("accepts between " + Num(min_) + " and " + Num(max_) + " arg(s), received " +
                  Num(n));
  }
  return {};
}

}  // namespace quillet::cli
