#include "commands/output_setup.h"

#include <optional>
#include <ostream>

#include "commands/pager.h"
#include "commands/run_options.h"

namespace quillet::commands {
void AddOutputFlags(cli::Command& root) {
  root.persistent_flags
      .String("color", 0, "auto", "Use colour: auto, always, never", &GlobalOptions::color)
      .OneOf({"auto", "always", "never"})
      .Bool("no-pager", 0, false, "Do not page long output", &GlobalOptions::no_pager)
      .Bool("wide", 0, false, "Show table cells whole, however wide", &GlobalOptions::wide);
}

Result<void> RunWithOutputSettings(cli::Invocation& inv, const cli::Handler& handler) {
  Context ctx = inv.ctx;
  const GlobalOptions globals = ParseGlobals(inv.flags);
  // The parser has refused any other value; "auto" keeps the decision made at start-up.
  if (globals.color == "always") ctx.color = true;
  if (globals.color == "never") ctx.color = false;
  ctx.wide = globals.wide;
  ctx.profile = globals.profile;
  ctx.notion_version = globals.notion_version;

  std::optional<PagedOutput> paged;
  std::optional<std::ostream> paged_stream;
  if (ctx.stdout_is_terminal && ctx.stdout_fd >= 0 && ctx.terminal_rows > 0 && !globals.no_pager &&
      !inv.command.never_paged) {
    if (auto pager = ChoosePager(ctx)) {
      paged.emplace(ctx.Out(), ctx.terminal_rows, ctx.terminal_columns, std::move(*pager));
      paged_stream.emplace(&*paged);
      ctx.out = &*paged_stream;
    }
  }
  cli::Invocation run{ctx, inv.command, std::move(inv.args), std::move(inv.flags)};
  Result<void> result = handler(run);
  if (paged) paged->Finish();  // the reader is done before any error line appears
  // A reader who quit the pager ended the command as a closed pipe does: quietly.
  if (paged && paged->ReaderGone() && !result &&
      (result.error().kind() == ErrorKind::kOutput ||
       result.error().kind() == ErrorKind::kPipeClosed))
    return Fail(ErrorKind::kPipeClosed, "the pager was quit");
  return result;
}

}  // namespace quillet::commands
