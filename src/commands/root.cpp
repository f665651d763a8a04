#include "commands/root.h"

#include <cerrno>
#include <csignal>
#include <exception>
#include <iostream>
#include <optional>

#include "commands/api/verbs.h"
#include "commands/auth/verbs.h"
#include "commands/block/verbs.h"
#include "commands/comment/verbs.h"
#include "commands/completion_values.h"
#include "commands/db/verbs.h"
#include "commands/error_report.h"
#include "commands/file/verbs.h"
#include "commands/help_topics.h"
#include "commands/markdown_topic.h"
#include "commands/mcp/verbs.h"
#include "commands/output_setup.h"
#include "commands/page/verbs.h"
#include "commands/search/verbs.h"
#include "commands/session.h"
#include "commands/user/verbs.h"
#include "commands/version.h"
#include "core/constants.h"
#include "util/os_error.h"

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
  root->version_details = commands::VersionDetails;
  root->run_wrapper = commands::RunWithOutputSettings;
  root->persistent_flags
      .String("format", 'f', "", "Output format: json, ndjson, md, table, text (default: auto)",
              &commands::GlobalOptions::output_format)
      .OneOf({"json", "ndjson", "md", "table", "text"}, {"markdown", "jsonl"})
      .String("jq", 0, "", "Filter JSON output with a jq expression (implies --format json)",
              &commands::GlobalOptions::jq_program)
      .Bool("debug", 0, false, "Show HTTP request/response details",
            &commands::GlobalOptions::debug_mode)
      .String("profile", 0, "", "Use this saved profile for this command only",
              &commands::GlobalOptions::profile)
      .String("notion-version", 0, "",
              "Notion API version to speak: 2022-06-28 (default) or 2026-03-11",
              &commands::GlobalOptions::notion_version)
      .OneOf({std::string(kNotionVersion), std::string(kNotionVersionLatest)});
  commands::AddOutputFlags(*root);
  root->Add("auth", [] { return commands::NewAuthCmd(); });
  root->Add("search", [] { return commands::NewSearchCmd(); });
  root->Add("page", [] { return commands::NewPageCmd(); });
  root->Add("db", [] { return commands::NewDbCmd(); });
  root->Add("block", [] { return commands::NewBlockCmd(); });
  root->Add("user", [] { return commands::NewUserCmd(); });
  root->Add("api", [] { return commands::NewApiCmd(); });
  root->Add("comment", [] { return commands::NewCommentCmd(); });
  root->Add("file", [] { return commands::NewFileCmd(); });
  root->Add("mcp", [] { return commands::NewMcpCmd(); });
  root->Add("version", [] { return commands::NewVersionCmd(); });
  cli::AddBuiltinCommands(*root);
  commands::AddHelpTopics(*root);
  commands::AddCompletions(*root);
  return root;
}

namespace {

// Standard output after the final flush, as an error when it failed: a closed pipe means the
// reader has what it wants (quiet); any other failed write means output was lost, and the
// run must not read as a success.
std::optional<Error> OutputFailure(const Context& ctx) {
  ctx.Out().flush();
  if (!ctx.Out().fail()) return std::nullopt;
  const int err = ctx.out_error ? ctx.out_error() : 0;
  if (err == EPIPE) return Error("standard output is closed", ErrorKind::kPipeClosed);
  return Error("write output: " + (err != 0 ? util::ErrnoText(err)
                                            : std::string("standard output could not be written")),
               ErrorKind::kOutput);
}

}  // namespace

int RunAndReport(cli::Command& root, const std::vector<std::string>& args, const Context& ctx) {
  Result<void> result;
  cli::RunFailure failure;
  try {
    result = cli::Run(root, args, ctx, &failure);
  } catch (const std::exception& e) {
    // The last resort: a library fault still ends the run with one error line.
    result = Fail(e.what());
  }
  if (auto output = OutputFailure(ctx)) {
    // An error that followed from the failed write (no more requests once output fails)
    // is quiet too when the pipe was closed.
    const bool pipe_closed = output->kind() == ErrorKind::kPipeClosed;
    if (result || (pipe_closed && result.error().kind() == ErrorKind::kOutput))
      result = std::unexpected(*output);
  }
  if (!result) {
    const commands::ErrorForm form = commands::ErrorFormFor(args);
    const int status = commands::ReportError(ctx, result.error(), form);
    // A command line at fault gets the way forward: the usage line and where the help is
    // (not after a JSON error, which a program reads as the one line it is).
    if (form == commands::ErrorForm::kLine && failure.usage && failure.command != nullptr) {
      ctx.Err() << cli::UsageHint(*failure.command);
      ctx.Err().flush();
    }
    return status;
  }
  return 0;
}

int RunAndReport(const std::vector<std::string>& args, const Context& ctx) {
  std::unique_ptr<cli::Command> root;
  try {
    root = NewRootCmd();
  } catch (const std::exception& e) {
    return commands::ReportError(ctx, Error(e.what()));
  }
  return RunAndReport(*root, args, ctx);
}

int Execute(int argc, char** argv) {
  // A closed stdout pipe must end the run quietly, not kill it with a signal mid-write.
  std::signal(SIGPIPE, SIG_IGN);
  std::ios::sync_with_stdio(false);
  // libcurl (and with it OpenSSL, which reads its configuration) is initialised by the first
  // request's handle, on this thread: runs that make none (--version, help) never pay for it.
  Context ctx = MakeProcessContext();
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return RunAndReport(args, ctx);
}

}  // namespace quillet
