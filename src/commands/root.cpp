#include "commands/root.h"

#include <cerrno>
#include <csignal>
#include <iostream>

#include "core/constants.h"
#include "commands/auth/verbs.h"
#include "commands/search/verbs.h"
#include "commands/page/verbs.h"
#include "commands/db/verbs.h"
#include "commands/block/verbs.h"
#include "commands/user/verbs.h"
#include "commands/api/verbs.h"
#include "commands/comment/verbs.h"
#include "commands/file/verbs.h"
#include "commands/db/output_file.h"
#include "util/safe_text.h"

namespace quillet {

std::unique_ptr<cli::Command> NewRootCmd() {
  auto root = std::make_unique<cli::Command>();
  root->use = "quillet";
  root->short_help = "Work seamlessly with Notion from the command line";
  root->long_help =
      "Work seamlessly with Notion from the command line.\n\n"
      "Quillet lets you manage pages, databases, blocks, and more\n"
      "without leaving your terminal. Built for developers and AI agents.";
  root->version = std::string(kVersion);
  root->persistent_flags.String("format", 'f', "",
                                "Output format: json, md, table, text (default: auto)");
  root->persistent_flags.Bool("debug", 0, false, "Show HTTP request/response details");
  root->Add(commands::NewAuthCmd());
  root->Add(commands::NewSearchCmd());
  root->Add(commands::NewPageCmd());
  root->Add(commands::NewDbCmd());
  root->Add(commands::NewBlockCmd());
  root->Add(commands::NewUserCmd());
  root->Add(commands::NewApiCmd());
  root->Add(commands::NewCommentCmd());
  root->Add(commands::NewFileCmd());
  cli::AddBuiltinCommands(*root);
  return root;
}

GlobalOptions Globals(const cli::Invocation& inv) {
  GlobalOptions g;
  // On db export the local --format is the export format and outputFormat stays empty.
  if (!inv.flags.IsLocal("format")) g.outputFormat = inv.flags.String("format");
  g.debugMode = inv.flags.Bool("debug");
  return g;
}

bool JsonMode(const cli::Invocation& inv) { return Globals(inv).outputFormat == "json"; }

bool MarkdownMode(const cli::Invocation& inv) {
  auto f = Globals(inv).outputFormat;
  return f == "md" || f == "markdown";
}

Result<client::Client> NewClient(const cli::Invocation& inv) {
  auto token = getToken(inv.ctx);
  if (!token) return std::unexpected(token.error());
  client::Client c(inv.ctx, std::move(*token));
  c.SetDebug(Globals(inv).debugMode);
  return c;
}

namespace {

// The run's output after the final flush: a closed pipe means the reader has what it wants
// (quiet); any other failed write means output was lost, and the run must not read as a
// success.
enum class OutputState { kWritten, kPipeClosed, kLost };

OutputState CheckOutput(const Context& ctx, std::string& reason) {
  ctx.Out().flush();
  if (!ctx.Out().fail()) return OutputState::kWritten;
  const int err = ctx.out_error ? ctx.out_error() : 0;
  if (err == EPIPE) return OutputState::kPipeClosed;
  reason = err != 0 ? commands::OsErrorText(err) : "standard output could not be written";
  return OutputState::kLost;
}

}  // namespace

int RunAndReport(const std::vector<std::string>& args, const Context& ctx) {
  auto root = NewRootCmd();
  auto result = cli::Run(*root, args, ctx);
  std::string reason;
  const OutputState output = CheckOutput(ctx, reason);
  if (output == OutputState::kPipeClosed && (result || result.error().message().starts_with("write output")))
    return 0;
  if (result && output == OutputState::kLost) result = Fail("write output: " + reason);
  if (!result) {
    // Error lines carry the service's text too: made safe for the terminal.
    ctx.Err() << "Error: " << util::SafeText(result.error().message(), util::LineBreaks::kKeep)
              << "\n";
    ctx.Err().flush();
    return 1;
  }
  return 0;
}

int Execute(int argc, char** argv) {
  // A closed stdout pipe must end the run quietly, not kill it with a signal mid-write.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  Context ctx = MakeProcessContext();
  if (auto ready = client::InitTransport(); !ready) {
    ctx.Err() << "Error: " << ready.error().message() << "\n";
    return 1;
  }
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunAndReport(args, ctx);
}

}  // namespace quillet
