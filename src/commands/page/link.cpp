#include <boost/json.hpp>

#include "commands/page/relation_edit.h"
#include "commands/page/verbs.h"

namespace quillet::commands {
namespace {

// Appends the target as given, with no check for an entry already there.
boost::json::array withTarget(const boost::json::array& current, const std::string& id) {
  boost::json::array list = current;
  list.push_back(boost::json::object{{"id", id}});
  return list;
}

}  // namespace

std::unique_ptr<cli::Command> NewPageLinkCmd() {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "link <page-id|url>";
  cmd->short_help = "Link a page via a relation property";
  cmd->long_help =
      "Add a relation link between two pages.\n"
      "\n"
      "Examples:\n"
      "  quillet page link abc123 --prop \"Project\" --to def456";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("prop", 0, "", "Relation property name (required)")
      .String("to", 0, "", "Target page ID or URL to link (required)");
  cmd->run = [](cli::Invocation& inv) {
    return editRelation(inv, {"to", "link page", "✓ Relation added\n", withTarget});
  };
  return cmd;
}

}  // namespace quillet::commands
