// Property values typed like filters: each kind of property takes its own forms, and every
// value it cannot take fails before anything is written, naming the property, its type and
// what it takes.
#include <boost/json.hpp>

#include "properties/checkbox.h"
#include "properties/date_value.h"
#include "properties/number.h"
#include "properties/value.h"
#include "util/resolve_id.h"
#include "util/rich_text.h"
#include "util/text.h"

namespace quillet::properties {
namespace {

namespace json = boost::json;

// Builds the usage error for a value its type does not take. List branches pass only the failing
// item as `value`, so of "a,b" with a bad b the message quotes just b.
Error Takes(std::string_view name, std::string_view type, std::string_view value,
            std::string_view forms) {
  std::string msg = "value " + util::Quote(value) + " for ";
  msg += type;
  msg += " property " + util::Quote(name) + " is not ";
  msg += forms;
  return Error(std::move(msg), ErrorKind::kUsage);
}

// A one-member object. Callers use the property's type as `key`, because the service expects the
// value under that name: 5 for a number becomes {"number": 5}.
json::object Single(std::string_view key, json::value value) {
  json::object out;
  out[key] = std::move(value);
  return out;
}

// The comma-separated items of a list value, trimmed, empty ones left out.
std::vector<std::string_view> Items(std::string_view value) {
  // The views point into the caller's text and are valid only as long as it is.
  std::vector<std::string_view> items;
  std::size_t start = 0;
  // `<=` lets a trailing comma give one last, empty piece, which is dropped. Without a further
  // comma the piece runs to the end, and `start` becomes size + 1, which ends the loop. "a, ,b"
  // gives a and b.
  while (start <= value.size()) {
    std::size_t comma = value.find(',', start);
    if (comma == std::string_view::npos) comma = value.size();
    std::string_view item = util::TrimSpace(value.substr(start, comma - start));
    if (!item.empty()) items.push_back(item);
    start = comma + 1;
  }
  return items;
}

// What an empty value writes: the property's cleared form.
json::value Cleared(std::string_view type) {
  // List-like types clear to an empty array and a checkbox to false; whatever is not named here
  // gets null, for example {"date": null}.
  if (type == "title" || type == "rich_text") return Single(type, json::array());
  if (type == "multi_select" || type == "people" || type == "relation" || type == "files")
    return Single(type, json::array());
  if (type == "checkbox") return Single(type, false);
  return Single(type, nullptr);
}

// Turns one item into a user object, trying the forms in order: ID, "me", e-mail, then name. A
// form whose lookup is not set falls through to the next, so "me" without `own_user_id` is looked
// up as a name, and is a usage error if there is no name lookup either.
Result<json::value> Person(std::string_view name, std::string_view type, std::string_view item,
                           const FilterLookups& lookups) {
  std::string id;
  if (util::IsNotionID(item)) {
    id = std::string(item);
  } else if (item == "me" && lookups.own_user_id) {
    auto own = lookups.own_user_id();
    if (!own) return Wrap("find your own user", own.error());
    id = *own;
  } else if (item.find('@') != std::string_view::npos && lookups.user_id_by_email) {
    auto found = lookups.user_id_by_email(item);
    // A failed lookup is passed on as it is, not turned into a usage error, so the caller sees the
    // lookup's own reason.
    if (!found) return std::unexpected(found.error());
    id = *found;
  } else if (lookups.user_id_by_name) {
    auto found = lookups.user_id_by_name(item);
    if (!found) return std::unexpected(found.error());
    id = *found;
  } else {
    return std::unexpected(Takes(name, type, item, "a user ID, a member's e-mail or \"me\""));
  }
  return json::object{{"object", "user"}, {"id", id}};
}

}  // namespace

bool IsComputedType(std::string_view type) {
  for (std::string_view t : {"formula", "rollup", "created_time", "created_by", "last_edited_time",
                             "last_edited_by", "unique_id", "button", "verification"})
    if (type == t) return true;
  return false;
}

// The order of checks matters: computed types are refused before the empty test, so even clearing
// them is an error. Types without a branch of their own end in BuildPropertyValue.
Result<json::value> CheckedPropertyValue(std::string_view name, std::string_view type,
                                         std::string_view value, const FilterLookups& lookups) {
  if (IsComputedType(type)) {
    std::string msg = "property " + util::Quote(name) + " is a ";
    msg += type;
    msg += " property, which the service computes: it cannot be set";
    return Fail(ErrorKind::kUsage, std::move(msg));
  }
  const std::string_view trimmed = util::TrimSpace(value);
  // Text of nothing but spaces counts as empty too, and so clears the property.
  if (trimmed.empty()) return Cleared(type);

  if (type == "number") {
    auto n = ParseDecimal(trimmed);
    if (!n) return std::unexpected(Takes(name, type, value, "a number"));
    return Single(type, *n);
  }
  if (type == "checkbox") {
    auto checked = CheckboxValue(name, trimmed);
    // Keeps the message but sets the kind to usage, whatever kind CheckboxValue gave.
    if (!checked) return std::unexpected(Error(checked.error().message(), ErrorKind::kUsage));
    return Single(type, *checked);
  }
  if (type == "date") {
    // A range is "start/end"; a date-time's offset never holds a slash.
    const std::size_t slash = trimmed.find('/');
    // Without a slash the count is npos, so the whole text is the start.
    auto start = DateValue(trimmed.substr(0, slash), lookups.now);
    std::optional<std::string> end;
    if (slash != std::string_view::npos) end = DateValue(trimmed.substr(slash + 1), lookups.now);
    // An unset `end` means either no range or an end that did not parse; the slash tells the two
    // apart.
    if (!start || (slash != std::string_view::npos && !end))
      return std::unexpected(
          Takes(name, type, value, std::string(kDateForms) + ", or a range as start/end"));
    json::object date{{"start", *start}};
    if (end) date["end"] = *end;
    return Single(type, std::move(date));
  }
  if (type == "people") {
    json::array people;
    for (std::string_view item : Items(trimmed)) {
      auto person = Person(name, type, item, lookups);
      // The first bad item ends the call, so a partly built list is not returned.
      if (!person) return std::unexpected(person.error());
      people.push_back(std::move(*person));
    }
    return Single(type, std::move(people));
  }
  if (type == "relation") {
    json::array pages;
    for (std::string_view item : Items(trimmed)) {
      auto id = util::ResolveIDArg(item);
      if (!id) return std::unexpected(Takes(name, type, item, "a page ID or link"));
      // IDs and links alike are written in the one form FormatUUID gives.
      pages.push_back(json::object{{"id", util::FormatUUID(*id)}});
    }
    return Single(type, std::move(pages));
  }
  if (type == "files") {
    json::array files;
    for (std::string_view item : Items(trimmed)) {
      if (!item.starts_with("https://") && !item.starts_with("http://"))
        return std::unexpected(Takes(name, type, item, "a file's http(s) address"));
      // The address also serves as the file's name, cut to its first 100 bytes; the url member
      // keeps it whole.
      files.push_back(json::object{{"name", item.substr(0, 100)},
                                   {"type", "external"},
                                   {"external", json::object{{"url", item}}}});
    }
    return Single(type, std::move(files));
  }
  if (type == "multi_select") {
    json::array options;
    // Empty pieces are left out here, unlike in BuildPropertyValue: "a,,b" gives two options, not
    // three.
    for (std::string_view item : Items(trimmed)) options.push_back(json::object{{"name", item}});
    return Single(type, std::move(options));
  }
  // The untrimmed `value` goes on, so spaces around a title or text are kept.
  return BuildPropertyValue(type, value);
}

}  // namespace quillet::properties
