/*
 * Clears a page's archived state by calling SetArchived with false, and builds the command that
 * fills the page option and passes it to the run function.
 */
#include "commands/completion_values.h"
#include "commands/page/archive.h"
#include "commands/page/verbs.h"

namespace quillet::commands {

Result<void> RunPageRestore(const PageRestoreOptions& opts, Session& s) {
  return SetArchived(s, opts.page, false);
}

std::unique_ptr<cli::Command> NewPageRestoreCmd(RunFn<PageRestoreOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "restore <page-id|url>";
  cmd->short_help = "Restore an archived page";
  cmd->long_help =
      "Unarchive a Notion page (reverse of delete).\n"
      "\n"
      "Examples:\n"
      "  quillet page restore 1429989fe8ac4effbc8f57f56486db54";
  // With exactly one argument required, the single member given to SetRun below is enough to
  // receive the whole command line.
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->args_completer = FirstArgumentByTitle("page");
  SetRun<PageRestoreOptions>(*cmd, std::move(run), {{&PageRestoreOptions::page}});
  return cmd;
}

}  // namespace quillet::commands
