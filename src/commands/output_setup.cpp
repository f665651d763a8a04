#include "commands/output_setup.h"

#include <optional>
#include <ostream>

#include "commands/pager.h"
#include "commands/run_options.h"

namespace quillet::commands {
namespace {

// Commands that prompt, or hand the terminal to an editor: their output is never held back.
bool TalksWithTheUser(const cli::Command& cmd) {
  const std::string path = cmd.Path();
  for (const char* p : {"quillet auth login", "quillet auth logout", "quillet auth switch",
                        "quillet page edit"})
    if (path == p) return true;
  return false;
}

}  // namespace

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
  if (ctx.stdout_is_terminal && ctx.stdout_fd >= 0 && ctx.terminal_rows > 0 &&
      !globals.no_pager && !TalksWithTheUser(inv.command)) {
    if (auto pager = ChoosePager(ctx)) {
      paged.emplace(ctx.Out(), ctx.terminal_rows, ctx.terminal_columns, std::move(*pager));
      paged_stream.emplace(&*paged);
      ctx.out = &*paged_stream;
    }
  }
  cli::Invocation run{ctx, inv.command, std::move(inv.args), std::move(inv.flags)};
  Result<void> result = handler(run);
  if (paged) paged->Finish();  // the reader is done before any error line appears
  return result;
}

}  // namespace quillet::commands
