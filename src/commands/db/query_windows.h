#pragma once
// Queries past the service's cap on one query's rows. A reply may end a query early
// (`has_more` false, `request_status` of type "incomplete"); the rest is then read in passes
// sorted by creation time, each starting at the last row the one before reached, with rows
// seen already left out.
#include <boost/json/object.hpp>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/error.h"

namespace quillet::commands {

// Whether a query reply says it stopped short of the whole result.
bool IsIncomplete(const boost::json::object& reply);

// The query body of a further pass: the caller's filter and-combined with creation on or
// after `since` (no such bound when empty), sorted by creation time, from the first page.
boost::json::object WindowBody(const boost::json::object& body, std::string_view since);

class QueryWindows {
 public:
  explicit QueryWindows(boost::json::object body) : caller_(body), body_(std::move(body)) {}

  // The body of the pass under way.
  boost::json::object& body() { return body_; }
  // Whether a row was seen in an earlier pass. Nothing changes this while a pass runs, so
  // other threads may ask it then.
  bool SeenBefore(std::string_view id) const { return seen_.contains(std::string(id)); }
  // A row of this pass, in order: `id` empty for one seen before (which only moves the
  // time on). The creation time of the last one starts the next pass.
  void Record(std::string id, std::string created_time);

  // After a pass whose last reply had has_more false: whether another pass follows (its body
  // is then in body()). A pass that stopped short without one new row cannot get further.
  Result<bool> Next(bool incomplete);

 private:
  boost::json::object caller_;
  boost::json::object body_;
  bool windowed_ = false;
  std::unordered_set<std::string> seen_;
  std::vector<std::string> pass_;
  std::string last_time_;
};

// The `id` and `created_time` of a result element, empty where missing.
struct RowStamp {
  std::string_view id;
  std::string_view created_time;
};
RowStamp StampOf(const boost::json::value& element);

}  // namespace quillet::commands
