/*
 * Turns a tool's `filter` and `sorts` arguments into the matching fields of a query body that the
 * caller owns. A filter object is copied as it is, while filter expressions are parsed one by one
 * against the schema and joined. Errors name the argument and its index, such as filter[1]. On an
 * error the body may already hold a filter, so callers must drop it, as both tools do.
 */
#include "mcp/tools/query_body.h"

#include <optional>

#include "mcp/tools/common.h"
#include "properties/filter.h"

namespace quillet::mcp::tools {

namespace json = boost::json;

Result<void> AddFilterAndSorts(client::Client& c, const json::object& args,
                               const json::object* schema, json::object& body) {
  if (const json::value* filter = args.if_contains("filter")) {
    if (filter->is_object()) {
      body["filter"] = *filter;
    } else if (filter->is_array() && !filter->get_array().empty()) {
      // ParseFilter gets the lookup as a callback, so the request for the user is made when an
      // expression calls for it. `own_id` lives outside the lambda and keeps the answer for later
      // expressions; a failed request is not kept.
      properties::FilterLookups lookups;
      std::optional<std::string> own_id;
      lookups.own_user_id = [&]() -> Result<std::string> {
        if (!own_id) {
          auto me = c.GetMe();
          if (!me) return std::unexpected(me.error());
          own_id = StringOf(*me, "id");
        }
        return *own_id;
      };
      json::array conditions;
      std::size_t i = 0;
      for (const json::value& expr : filter->get_array()) {
        auto cond = properties::ParseFilter(expr.get_string(), schema, lookups);
        if (!cond) {
          // Failures of other kinds, for instance from the user lookup, are not the expression's
          // fault and pass through unchanged. Generic and usage errors are tied to the
          // expression's index.
          if (cond.error().kind() != ErrorKind::kGeneric &&
              cond.error().kind() != ErrorKind::kUsage)
            return std::unexpected(cond.error());
          return BadArg("filter[" + std::to_string(i) + "]", cond.error().message());
        }
        conditions.emplace_back(std::move(*cond));
        ++i;
      }
      // One condition stands alone; two become {"and":[first, second]}. The list cannot be empty
      // here, because the array was not and each expression either added a condition or returned.
      body["filter"] = conditions.size() == 1
                           ? std::move(conditions[0])
                           : json::value(json::object{{"and", std::move(conditions)}});
    }
  }
  if (const json::value* sorts = args.if_contains("sorts"); sorts && sorts->is_array()) {
    json::array list;
    std::size_t i = 0;
    for (const json::value& expr : sorts->get_array()) {
      auto sort = properties::ParseSort(expr.get_string());
      if (!sort) return BadArg("sorts[" + std::to_string(i) + "]", sort.error().message());
      list.emplace_back(std::move(*sort));
      ++i;
    }
    // An empty `sorts` array leaves the field out of the body altogether. The order of the list is
    // the order given.
    if (!list.empty()) body["sorts"] = std::move(list);
  }
  return {};
}

}  // namespace quillet::mcp::tools
