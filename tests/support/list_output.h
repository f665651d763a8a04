#pragma once
// Helpers for tests of the list commands: paginated replies built from fixtures, and the
// exact text of the table primitive.
#include <boost/json.hpp>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/context.h"
#include "render/output.h"
#include "support/fake_notion.h"

namespace quillet::testing {

// The light rule line of a table with these column widths (two spaces after each).
inline std::string Rule(std::initializer_list<int> widths) {
  std::string line;
  for (int w : widths) {
    for (int i = 0; i < w; ++i) line += "─";
    line += "  ";
  }
  return line + "\n";
}

// A list fixture with its results replaced and its paging members set.
inline boost::json::object ListPage(const std::string& fixture, boost::json::array results,
                                    bool has_more, boost::json::value next_cursor) {
  boost::json::object page = FixtureJson(fixture).as_object();
  page["results"] = std::move(results);
  page["has_more"] = has_more;
  page["next_cursor"] = std::move(next_cursor);
  return page;
}

// A page of search results in the service's shape.
inline boost::json::object SearchPage(boost::json::array results, bool has_more,
                                      boost::json::value next_cursor) {
  return ListPage("search_results.json", std::move(results), has_more, std::move(next_cursor));
}

// What the table primitive prints for these cells (colour off, as in every test run).
inline std::string TableText(const std::vector<std::string>& headers,
                             const std::vector<std::vector<std::string>>& rows) {
  std::ostringstream out, err;
  Context ctx;
  ctx.out = &out;
  ctx.err = &err;
  render::Table(ctx, headers, rows);
  return out.str();
}

}  // namespace quillet::testing
