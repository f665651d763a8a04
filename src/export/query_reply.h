#pragma once
// What a query reply says besides its rows, read through export/json_reader.h (the forms of
// query_windows.h come from here).
#include <string_view>

#include "export/json_reader.h"
#include "export/query_windows.h"

namespace quillet::exporting {

// Whether a reply's `request_status` says the query stopped short of the whole result.
template <class Reader>
bool IsIncompleteStatus(const typename Reader::Value& request_status) {
  return Reader::String(Reader::Member(request_status, "type")) == "incomplete";
}

template <class Reader>
RowStamp RowStampOf(const typename Reader::Value& element) {
  const auto [id, created_time] =
      MembersOf<Reader, 2>(element, {std::string_view("id"), std::string_view("created_time")});
  return {Reader::String(id), Reader::String(created_time)};
}

}  // namespace quillet::exporting
