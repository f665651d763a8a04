#pragma once
// page link and page unlink: read the page, rebuild one relation list, write it back.
#include <boost/json/array.hpp>
#include <functional>
#include <string>
#include <string_view>

#include "cli/command.h"

namespace quillet::commands {

struct RelationEdit {
  std::string_view target_flag;     // "to" or "from"
  std::string_view error_prefix;    // "link page" or "unlink page"
  std::string_view success_line;    // printed in text mode, newline included
  // The new list from the current entries (objects only, in order) and the target ID.
  std::function<boost::json::array(const boost::json::array& current, const std::string& id)>
      rebuild;
};

Result<void> editRelation(cli::Invocation& inv, const RelationEdit& edit);

}  // namespace quillet::commands
