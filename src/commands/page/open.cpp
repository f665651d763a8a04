#include "commands/page/open_url.h"
#include "commands/page/verbs.h"

namespace quillet::commands {
namespace {

Result<void> openBrowser(const Context& ctx, std::string_view url) { return openURL(ctx, url); }

}  // namespace

// Needs no token and sends no request: the browser does the rest.
Result<void> RunPageOpen(const PageOpenOptions& opts, Session& s) {
  return openBrowser(s.ctx(), BrowserURL(s.ctx(), opts.page));
}

std::unique_ptr<cli::Command> NewPageOpenCmd(RunFn<PageOpenOptions> run) {
  auto cmd = std::make_unique<cli::Command>();
  cmd->use = "open <page-id|url>";
  cmd->short_help = "Open a page in the browser";
  cmd->long_help =
      "Open a Notion page in your default browser.\n"
      "\n"
      "Examples:\n"
      "  quillet page open abc123\n"
      "  quillet page open https://www.notion.so/My-Page-abc123def456abc123def456abc123de";
  cmd->args = cli::ArgRule::Exactly(1);
  SetRun<PageOpenOptions>(*cmd, std::move(run), {{&PageOpenOptions::page}});
  return cmd;
}

}  // namespace quillet::commands
