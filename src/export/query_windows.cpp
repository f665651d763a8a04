#include "export/query_windows.h"

#include "export/json_reader.h"

#include <boost/json/array.hpp>

namespace quillet::exporting {

namespace json = boost::json;

// Whether a reply's `request_status` says the query stopped short of the whole result.
bool IsIncomplete(const json::object& reply) {
  const BoostReader::Value status = reply.if_contains("request_status");
  return BoostReader::String(BoostReader::Member(status, "type")) == "incomplete";
}

json::object WindowBody(const json::object& body, std::string_view since) {
  json::object next = body;
  next.erase("start_cursor");
  next["sorts"] =
      json::array{json::object{{"timestamp", "created_time"}, {"direction", "ascending"}}};
  if (since.empty()) return next;
  json::object bound{{"timestamp", "created_time"},
                     {"created_time", json::object{{"on_or_after", since}}}};
  json::value* filter = next.if_contains("filter");
  if (filter == nullptr || filter->is_null()) {
    next["filter"] = std::move(bound);
    return next;
  }
  // An "and" of the caller's grows by one condition, so the nesting stays as deep as it was.
  if (json::object* f = filter->if_object(); f != nullptr && f->size() == 1) {
    if (json::value* all = f->if_contains("and"); all != nullptr && all->is_array()) {
      all->get_array().emplace_back(std::move(bound));
      return next;
    }
  }
  next["filter"] = json::object{{"and", json::array{std::move(*filter), std::move(bound)}}};
  return next;
}

void PassStamps::Append(const PassStamps& later) {
  const std::size_t base = ids_.size();
  ids_.append(later.ids_);
  for (const std::size_t end : later.ends_) ends_.push_back(base + end);
  if (!later.last_time_.empty()) last_time_ = later.last_time_;
}

Result<bool> QueryWindows::Next(bool incomplete) {
  if (!incomplete) return false;
  if (pass_.size() == 0) {
    return Fail("the service ends the query early and reading on from " +
                (pass_.last_time().empty() ? std::string("the start") : pass_.last_time()) +
                " gives no new rows");
  }
  for (std::size_t i = 0; i < pass_.size(); ++i) seen_.emplace(pass_.id(i));
  // The first pass followed the caller's order, so its last row bounds nothing: the passes
  // by creation time start from the beginning.
  body_ = WindowBody(caller_, windowed_ ? pass_.last_time() : "");
  pass_.ClearIds();
  windowed_ = true;
  return true;
}

RowStamp StampOf(const json::value& element) {
  const auto [id, created_time] =
      MembersOf<2>(&element, {std::string_view("id"), std::string_view("created_time")});
  return {BoostReader::String(id), BoostReader::String(created_time)};
}

}  // namespace quillet::exporting
