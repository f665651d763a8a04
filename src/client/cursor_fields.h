#pragma once
// The two members of a list reply that drive the cursor loop.
#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"

namespace quillet::client {

struct CursorFields {
  bool has_more = false;    // false unless the member is the boolean true
  std::string next_cursor;  // empty unless the member is a string
};

CursorFields CursorFieldsOf(const boost::json::object& reply);

}  // namespace quillet::client
