/*
 * Turns filter and sort expressions into the JSON objects sent to the service. ParseFilter splits
 * the text at an operator, finds the property's type in the schema and hands both to BuildFilter.
 * That picks the service's comparison word for the type, then checks and converts the value, and
 * last nests the parts. The operator names in kOperators, such as "gte", link the steps: the
 * mapping functions compare against them and return nothing where the type has no such comparison,
 * which BuildFilter reports as an error.
 */
#include "properties/filter.h"

#include <array>
#include <boost/json.hpp>
#include <string>

#include "properties/checkbox.h"
#include "properties/date_value.h"
#include "properties/number.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::properties {
namespace {

namespace json = boost::json;

// `text` is what the user types, `name` is what the mapping functions compare; a new operator
// needs both, and a place in the scan order.
struct Operator {
  std::string_view text;
  std::string_view name;
};

// Scan order: longer operators first, so "Count>=5" is never read as ">" with "=5".
constexpr std::array<Operator, 8> kOperators{{
    {">=", "gte"},
    {"<=", "lte"},
    {"!=", "neq"},
    {"!~=", "not_contains"},
    {"~=", "contains"},
    {">", "gt"},
    {"<", "lt"},
    {"=", "eq"},
}};

// The way back from name to typed form, for messages. An unknown name comes back unchanged, so
// BuildFilter can still quote what it was given.
std::string_view OperatorText(std::string_view name) {
  for (const auto& op : kOperators)
    if (op.name == name) return op.text;
  return name;
}

bool IsTextType(std::string_view t) {
  return t == "title" || t == "rich_text" || t == "url" || t == "email" || t == "phone_number";
}

bool IsDateType(std::string_view t) {
  return t == "date" || t == "created_time" || t == "last_edited_time";
}

// The common fallback of the text, number and date mappings, and the whole choice for select,
// status and checkbox.
std::optional<std::string_view> EqualityOp(std::string_view op) {
  if (op == "eq") return "equals";
  if (op == "neq") return "does_not_equal";
  return std::nullopt;
}

// For properties that hold a list, equality is read as membership: "Tags=red" asks for "contains",
// just as "Tags~=red" does. People and relations share this rule.
std::optional<std::string_view> MultiSelectOp(std::string_view op) {
  if (op == "eq" || op == "contains") return "contains";
  if (op == "neq" || op == "not_contains") return "does_not_contain";
  return std::nullopt;
}

bool IsPeopleType(std::string_view t) {
  return t == "people" || t == "created_by" || t == "last_edited_by";
}

// `expected` ends the sentence after "is not", so it must be a phrase that fits there, as "a
// number" does.
Error BadValue(std::string_view value, std::string_view type, std::string_view name,
               std::string_view expected) {
  std::string msg = "value " + util::Quote(value) + " for ";
  msg += type;
  msg += " property " + util::Quote(name) + " is not ";
  msg += expected;
  return Error(std::move(msg));
}

// The user a people condition names: a user ID, "me" for the integration's own user, or a
// workspace member's e-mail.
Result<json::value> PersonValue(std::string_view name, std::string_view type,
                                std::string_view value, const FilterLookups& lookups) {
  if (value == "me") {
    // A lookup the caller left unset is tested first, because calling an empty std::function
    // throws.
    if (!lookups.own_user_id) return std::unexpected(BadValue(value, type, name, "available here"));
    auto id = lookups.own_user_id();
    if (!id) return Wrap("find your own user", id.error());
    return json::string(*id);
  }
  if (util::IsNotionID(value)) return json::string(value);
  // With no e-mail lookup set, an address falls through to the general error below.
  if (value.find('@') != std::string_view::npos && lookups.user_id_by_email) {
    auto id = lookups.user_id_by_email(value);
    if (!id) return std::unexpected(id.error());
    return json::string(*id);
  }
  return std::unexpected(BadValue(value, type, name, "a user ID, a member's e-mail or \"me\""));
}

}  // namespace

std::optional<std::string_view> MapTextOp(std::string_view op) {
  if (op == "contains") return "contains";
  if (op == "not_contains") return "does_not_contain";
  return EqualityOp(op);
}

// Number and date mappings take no "contains": it matches nothing here and EqualityOp refuses it
// too.
std::optional<std::string_view> MapNumberOp(std::string_view op) {
  if (op == "gt") return "greater_than";
  if (op == "gte") return "greater_than_or_equal_to";
  if (op == "lt") return "less_than";
  if (op == "lte") return "less_than_or_equal_to";
  return EqualityOp(op);
}

std::optional<std::string_view> MapDateOp(std::string_view op) {
  if (op == "gt") return "after";
  if (op == "gte") return "on_or_after";
  if (op == "lt") return "before";
  if (op == "lte") return "on_or_before";
  return EqualityOp(op);
}

Result<json::object> BuildFilter(std::string_view propName, std::string_view propType,
                                 std::string_view op, std::string_view value,
                                 const FilterLookups& lookups) {
  // The member the comparison is nested under: the type itself, except in the last branch, which
  // asks as text.
  std::string_view key = propType;
  std::optional<std::string_view> word;
  // The value goes out as typed unless a check_value below replaces it with a converted one.
  json::value sent = json::string(value);
  // Checked once the operator is known to fit, so a wrong operator is reported first.
  std::function<Result<void>()> check_value;

  if (IsTextType(propType)) {
    word = MapTextOp(op);
  } else if (propType == "number") {
    word = MapNumberOp(op);
    // The checks capture locals by reference and write to `sent`; that holds because they run
    // before this function returns and are never handed out.
    check_value = [&]() -> Result<void> {
      auto n = ParseDecimal(value);
      if (!n) return std::unexpected(BadValue(value, propType, propName, "a number"));
      sent = *n;
      return {};
    };
  } else if (IsDateType(propType)) {
    word = MapDateOp(op);
    // The service has no "not equal" for dates.
    if (op == "neq") word.reset();
    check_value = [&]() -> Result<void> {
      auto date = DateValue(value, lookups.now);
      if (!date) return std::unexpected(BadValue(value, propType, propName, kDateForms));
      // The resolved day is sent, not the word: "+3d" on 2026-03-05 becomes "2026-03-08".
      sent = json::string(*date);
      return {};
    };
  } else if (propType == "select" || propType == "status") {
    word = EqualityOp(op);
  } else if (propType == "multi_select") {
    word = MultiSelectOp(op);
  } else if (propType == "checkbox") {
    word = EqualityOp(op);
    check_value = [&]() -> Result<void> {
      auto b = CheckboxValue(propName, value);
      if (!b) return std::unexpected(b.error());
      sent = *b;
      return {};
    };
  } else if (IsPeopleType(propType)) {
    word = MultiSelectOp(op);
    check_value = [&]() -> Result<void> {
      auto person = PersonValue(propName, propType, value, lookups);
      if (!person) return std::unexpected(person.error());
      sent = std::move(*person);
      return {};
    };
  } else if (propType == "relation") {
    word = MultiSelectOp(op);
    check_value = [&]() -> Result<void> {
      // A link is reduced to its ID first, and the result is then tested, so text that yields no
      // ID is refused here and not sent.
      std::string id = util::ResolveID(value);
      if (!util::IsNotionID(id))
        return std::unexpected(BadValue(value, propType, propName, "a page ID or link"));
      sent = json::string(id);
      return {};
    };
  } else if (propType == "formula" || propType == "rollup") {
    // Returns before the operator is looked at, so the hint about --filter-json appears whichever
    // operator was used.
    std::string msg(propType);
    msg += " property " + util::Quote(propName) +
           " cannot be filtered with an expression; use --filter-json";
    return Fail(std::move(msg));
  } else {
    // Files, unique IDs, untyped ...: asked as text, the closest question there is.
    key = "rich_text";
    word = MapTextOp(op);
  }

  if (!word) {
    std::string msg = "operator " + util::Quote(OperatorText(op)) + " is not supported for ";
    msg += propType;
    msg += " property " + util::Quote(propName);
    if (IsDateType(propType)) msg += "; a date takes =, <, <=, > or >=";
    return Fail(std::move(msg));
  }
  // Coming after the operator test also means that a user lookup is not made for a condition that
  // would fail anyway.
  if (check_value) {
    if (auto r = check_value(); !r) return std::unexpected(r.error());
  }
  // For "Count>=5" on a number property this builds {"property": "Count", "number":
  // {"greater_than_or_equal_to": 5}}.
  json::object comparison;
  comparison[*word] = std::move(sent);
  json::object condition;
  condition["property"] = propName;
  condition[key] = std::move(comparison);
  return condition;
}

Result<json::object> ParseFilter(std::string_view expr, const json::object* dbProps,
                                 const FilterLookups& lookups) {
  const Operator* found = nullptr;
  std::size_t at = std::string_view::npos;
  for (const auto& op : kOperators) {
    // Each operator is sought in the whole expression before the next one is tried. In
    // "Tags!~=red" the entry "!~=" therefore wins; were "~=" tried first, the name would come out
    // as "Tags!".
    at = expr.find(op.text);
    if (at != std::string_view::npos) {
      found = &op;
      break;
    }
  }
  if (found == nullptr) return Fail("no valid operator found in expression");

  std::string_view name = util::TrimSpace(expr.substr(0, at));
  std::string_view value = util::TrimSpace(expr.substr(at + found->text.size()));

  // A null schema and an unknown name end in the same error. The name must match the schema's key
  // exactly, letter case included.
  const json::value* def = dbProps == nullptr ? nullptr : dbProps->if_contains(name);
  if (def == nullptr || !def->is_object())
    return Fail("property " + util::Quote(name) + " not found in database");

  // Stays empty when the schema entry has no type string; BuildFilter then takes its text branch.
  std::string_view type;
  if (const json::value* t = def->get_object().if_contains("type"); t && t->is_string())
    type = t->get_string();
  return BuildFilter(name, type, found->name, value, lookups);
}

Result<json::object> ParseSort(std::string_view expr) {
  std::size_t colon = expr.find(':');
  // Without a colon, `colon` is npos and substr takes the whole expression as the name.
  std::string_view name = util::TrimSpace(expr.substr(0, colon));
  bool descending = false;
  if (colon != std::string_view::npos) {
    std::string_view given = expr.substr(colon + 1);
    std::string dir = util::ToLower(util::TrimSpace(given));
    if (dir == "desc" || dir == "descending") {
      // An empty direction, as in "Date:", passes the next test and leaves the order ascending.
      descending = true;
    } else if (!dir.empty() && dir != "asc" && dir != "ascending") {
      return Fail("direction " + util::Quote(util::TrimSpace(given)) +
                  " is not one of asc, desc, ascending, descending");
    }
  }
  json::object sort;
  sort["property"] = name;
  sort["direction"] = descending ? "descending" : "ascending";
  return sort;
}

}  // namespace quillet::properties
