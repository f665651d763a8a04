/*
 * Turns the page argument into a web address and then opens or prints it. BrowserURL makes the
 * address and OpenOrPrint acts on it as --print says; the session is used only for its context.
 */
#include "commands/completion_values.h"
#include "commands/page/verbs.h"
#include "commands/shared/open_url.h"

namespace quillet::commands {

// Needs no token and sends no request: the browser does the rest.
Result<void> RunPageOpen(const PageOpenOptions& opts, Session& s) {
  auto url = BrowserURL(s.ctx(), opts.page);
  // An argument that gives no address stops here, before anything is opened or printed.
  if (!url) return std::unexpected(url.error());
  return OpenOrPrint(s.ctx(), *url, opts.print);
}

std::unique_ptr<cli::Command> NewPageOpenCmd(RunFn<PageOpenOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "open <page-id|url>";
  cmd->short_help = "Open a page in the browser";
  cmd->long_help =
      "Open a Notion page in your default browser.\n"
      "\n"
      "Examples:\n"
      "  quillet page open 1429989fe8ac4effbc8f57f56486db54\n"
      "  quillet page open -n 1429989fe8ac4effbc8f57f56486db54   # print the link\n"
      "  quillet page open https://www.notion.so/My-Page-1429989fe8ac4effbc8f57f56486db54";
  cmd->args = cli::ArgRule::Exactly(1);
  cmd->flags.Bool("print", 'n', false, "Print the link instead of opening it",
                  &PageOpenOptions::print);
  cmd->args_completer = FirstArgumentByTitle("page");
  // Stores the argument unresolved, since BrowserURL takes an ID or a link.
  SetRun<PageOpenOptions>(*cmd, std::move(run), {{&PageOpenOptions::page}});
  return cmd;
}

}  // namespace quillet::commands
