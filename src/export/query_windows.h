#pragma once
// Queries past the service's cap on one query's rows. A reply may end a query early
// (`has_more` false, `request_status` of type "incomplete"); the rest is then read in passes
// sorted by creation time, each starting at the last row the one before reached, with rows
// seen already left out.
#include <boost/json/object.hpp>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/error.h"

namespace quillet::exporting {

// Whether a query reply says it stopped short of the whole result.
bool IsIncomplete(const boost::json::object& reply);

// The query body of a further pass: the caller's filter and-combined with creation on or
// after `since` (no such bound when empty), sorted by creation time, from the first page.
boost::json::object WindowBody(const boost::json::object& body, std::string_view since);

// The rows of a stretch of a pass, in order, as the passes after it need them: the IDs of
// the new ones, in one buffer, and the creation time of the last row that has one.
class PassStamps {
 public:
  // `id` empty for a row seen in a pass before, which only moves the time on.
  void Add(std::string_view id, std::string_view created_time) {
    if (!id.empty()) {
      ids_.append(id);
      ends_.push_back(ids_.size());
    }
    if (!created_time.empty()) last_time_.assign(created_time);
  }
  // The stretch that follows this one.
  void Append(const PassStamps& later);
  std::size_t size() const { return ends_.size(); }
  std::string_view id(std::size_t i) const {
    const std::size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(ids_).substr(start, ends_[i] - start);
  }
  const std::string& last_time() const { return last_time_; }
  // The IDs go; the time stays, where the next pass starts.
  void ClearIds() {
    ids_.clear();
    ends_.clear();
  }

 private:
  std::string ids_;
  std::vector<std::size_t> ends_;
  std::string last_time_;
};

class QueryWindows {
 public:
  explicit QueryWindows(boost::json::object body) : caller_(body), body_(std::move(body)) {}

  // The body of the pass under way.
  boost::json::object& body() { return body_; }
  // Whether a row was seen in an earlier pass. Nothing changes this while a pass runs, so
  // other threads may ask it then.
  bool SeenBefore(std::string_view id) const { return !seen_.empty() && seen_.contains(id); }
  // The rows of this pass, in order, a row or a stretch of them at a time (see PassStamps).
  // The creation time of the last one starts the next pass.
  void Record(std::string_view id, std::string_view created_time) { pass_.Add(id, created_time); }
  void Record(const PassStamps& stretch) { pass_.Append(stretch); }

  // After a pass whose last reply had has_more false: whether another pass follows (its body
  // is then in body()). A pass that stopped short without one new row cannot get further.
  Result<bool> Next(bool incomplete);

 private:
  boost::json::object caller_;
  boost::json::object body_;
  bool windowed_ = false;
  // Looked up by views, which cost no copy of the ID.
  struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
  };
  std::unordered_set<std::string, IdHash, std::equal_to<>> seen_;
  PassStamps pass_;
};

// The `id` and `created_time` of a result element, empty where missing.
struct RowStamp {
  std::string_view id;
  std::string_view created_time;
};
RowStamp StampOf(const boost::json::value& element);

}  // namespace quillet::exporting
