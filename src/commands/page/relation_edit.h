#pragma once
// page link and page unlink: read the page, rebuild one relation list, write it back.
#include <boost/json/array.hpp>
#include <functional>
#include <string>
#include <string_view>

#include "commands/session.h"

namespace quillet::commands {

// What the command line gave: the page, --prop and the target (--to or --from).
struct RelationArgs {
  std::string_view page;
  std::string_view prop;
  std::string_view target;
};

struct RelationEdit {
  std::string_view target_flag;   // "to" or "from", for the message when it is missing
  std::string_view error_prefix;  // "link page" or "unlink page"
  std::string_view success_line;  // printed in text mode, newline included
  // Printed instead of writing when the list would not change (empty: always write).
  std::string_view unchanged_line;
  // The new list from the current entries (objects only, in order) and the target ID.
  std::function<boost::json::array(const boost::json::array& current, const std::string& id)>
      rebuild;
};

Result<void> EditRelation(Session& s, const RelationArgs& args, const RelationEdit& edit);

}  // namespace quillet::commands
