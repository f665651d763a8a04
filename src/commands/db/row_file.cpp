/*
 * Parses JSON text into one list of name and string pairs per row, refusing the whole text at the
 * first element or value of the wrong kind. Parse failures and wrong kinds both come back as a
 * failed Result, the latter worded with KindName.
 */
#include "commands/db/row_file.h"

#include <boost/json.hpp>

#include "util/text.h"

namespace quillet::commands {
namespace {

namespace json = boost::json;

const char* KindName(const json::value& v) {
  switch (v.kind()) {
    case json::kind::null: return "null";
    case json::kind::bool_: return "a boolean";
    case json::kind::int64:
    case json::kind::uint64:
    case json::kind::double_: return "a number";
    case json::kind::string: return "a string";
    case json::kind::array: return "an array";
    case json::kind::object: return "an object";
  }
  return "a value";
}

}  // namespace

Result<std::vector<RowItems>> ParseRowFile(std::string_view text) {
  json::value doc;
  // Syntax errors arrive through `ec`; the catch turns an exception thrown while parsing, such as
  // a failed allocation, into a failed Result as well.
  try {
    boost::system::error_code ec;
    doc = json::parse(text, ec);
    if (ec) return Fail(ec.message());
  } catch (const std::exception& e) {
    return Fail(e.what());
  }

  std::vector<RowItems> rows;
  if (doc.is_null()) return rows;
  if (!doc.is_array()) return Fail(std::string("top level is ") + KindName(doc) + ", not an array");

  rows.reserve(doc.get_array().size());
  std::size_t n = 0;
  for (const auto& el : doc.get_array()) {
    // Counted from 1 and before the checks, so [{"A":"x"}, 5] fails with "row 2 is a number, not
    // an object".
    ++n;
    RowItems items;
    if (el.is_object()) {
      for (const auto& kv : el.get_object()) {
        const json::value& v = kv.value();
        if (v.is_null()) {
          items.emplace_back(std::string(kv.key()), std::string());
        } else if (v.is_string()) {
          items.emplace_back(std::string(kv.key()), std::string(v.get_string()));
        } else {
          return Fail("row " + std::to_string(n) + ": value of " +
                      util::Quote(std::string_view(kv.key())) + " is " + KindName(v) +
                      ", not a string");
        }
      }
    } else if (!el.is_null()) {
      return Fail("row " + std::to_string(n) + " is " + KindName(el) + ", not an object");
    }
    // A null element gets here with no items, so the rows stay one to one with the array's
    // elements.
    rows.push_back(std::move(items));
  }
  return rows;
}

}  // namespace quillet::commands
