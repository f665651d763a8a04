/*
 * Adds one page to a relation property by handing EditRelation a function that returns the current
 * entries plus the target. Fetching the page, checking the flags and sending the result all happen
 * in EditRelation; the command built here fills the options and completes page titles.
 */
#include <boost/json.hpp>

#include "commands/completion_values.h"
#include "commands/page/relation_edit.h"
#include "commands/page/verbs.h"

namespace quillet::commands {
namespace {

// Appends the target as given, with no check for an entry already there.
boost::json::array WithTarget(const boost::json::array& current, const std::string& id) {
  // Works on a copy and puts the new entry last: [{"id": A}] with target B becomes [{"id": A},
  // {"id": B}].
  boost::json::array list = current;
  list.push_back(boost::json::object{{"id", id}});
  return list;
}

}  // namespace

Result<void> RunPageLink(const PageLinkOptions& opts, Session& s) {
  return EditRelation(s, {opts.page, opts.prop, opts.to},
                      {"to", "link page", "✓ Relation added\n", "", WithTarget});
}

std::unique_ptr<cli::Command> NewPageLinkCmd(RunFn<PageLinkOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "link <page-id|url>";
  cmd->short_help = "Link a page via a relation property";
  cmd->long_help =
      "Add a relation link between two pages.\n"
      "\n"
      "Examples:\n"
      "  quillet page link 1429989fe8ac4effbc8f57f56486db54 --prop \"Project\" --to 9cf79803904f4b528b4da102b6a71798";
  // Exactly one, to match the single field, page, that SetRun binds below.
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.String("prop", 0, "", "Relation property name (required)", &PageLinkOptions::prop)
      .String("to", 0, "", "Target page ID or URL to link (required)", &PageLinkOptions::to);
  cmd->args_completer = FirstArgumentByTitle("page");
  OnFlag(*cmd, "to", ByTitle("page"));
  SetRun<PageLinkOptions>(*cmd, std::move(run), {{&PageLinkOptions::page}});
  return cmd;
}

}  // namespace quillet::commands
