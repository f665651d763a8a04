/*
 * Binds the delete command to SetArchived: its single argument, an ID or a URL, fills `page` and
 * is handed on as typed, to be resolved there.
 */
#include "commands/completion_values.h"
#include "commands/page/archive.h"
#include "commands/page/verbs.h"

namespace quillet::commands {

Result<void> RunPageDelete(const PageDeleteOptions& opts, Session& s) {
  // Deleting sets the archive flag and erases nothing, so the same call with false brings the page
  // back.
  return SetArchived(s, opts.page, true);
}

std::unique_ptr<cli::Command> NewPageDeleteCmd(RunFn<PageDeleteOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "delete <page-id|url>";
  cmd->short_help = "Delete (archive) a page";
  cmd->long_help =
      "Archive a Notion page (soft delete).\n"
      "\n"
      "Examples:\n"
      "  quillet page delete 1429989fe8ac4effbc8f57f56486db54\n"
      "  quillet page delete https://www.notion.so/My-Page-1429989fe8ac4effbc8f57f56486db54";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->args_completer = FirstArgumentByTitle("page");
  SetRun<PageDeleteOptions>(*cmd, std::move(run), {{&PageDeleteOptions::page}});
  return cmd;
}

}  // namespace quillet::commands
