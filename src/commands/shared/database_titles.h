#pragma once
// Search under 2026-03-11 finds data sources: each is shown by its database's title (what the
// user sees in Notion), and its own name after it when that says more ("Projects › Tasks").
#include <boost/json/object.hpp>
#include <map>
#include <string>

#include "client/client.h"

namespace quillet::commands {

// Each database is asked for once; one that cannot be read leaves the source's own name.
class DatabaseTitles {
 public:
  explicit DatabaseTitles(client::Client& c) : c_(c) {}
  std::string Of(const boost::json::object& source);

 private:
  client::Client& c_;
  std::map<std::string, std::string> titles_;
};

}  // namespace quillet::commands
