#include <ostream>

#include "cli/tree.h"

namespace quillet::cli {

Result<void> Run(Command& root, const std::vector<std::string>& args, const Context& ctx,
                 RunFailure* failure) {
  RunFailure ignored;
  if (failure == nullptr) failure = &ignored;
  auto found = detail::Find(root, args);
  // Everything refused before the handler runs is a mistake in the command line.
  if (!found) return std::unexpected(found.error().As(ErrorKind::kUsage));
  Command& cmd = *found->command;
  failure->command = &cmd;

  if (cmd.disable_flag_parsing) {
    if (!cmd.run) return {};
    Invocation inv{ctx, cmd, std::move(found->args), {}};
    return cmd.run(inv);
  }

  ParsedFlags flags;
  auto positionals = detail::ParseFlags(cmd, found->args, flags);
  if (!positionals) {
    failure->usage = true;
    return std::unexpected(positionals.error().As(ErrorKind::kUsage));
  }

  if (flags.Bool("help")) {
    ctx.Out() << HelpText(cmd);
    return {};
  }
  if (!cmd.version.empty() && flags.Bool("version")) {
    ctx.Out() << cmd.Name() << " version " << cmd.version << '\n';
    if (cmd.version_details) ctx.Out() << cmd.version_details();
    return {};
  }
  // Groups and the root have nothing to run: their help is the answer, whatever follows.
  if (!cmd.run) {
    ctx.Out() << HelpText(cmd);
    return {};
  }
  if (auto r = cmd.args.Check(positionals->size()); !r) {
    failure->usage = true;
    return std::unexpected(r.error().As(ErrorKind::kUsage));
  }

  Invocation inv{ctx, cmd, std::move(*positionals), std::move(flags)};
  if (const auto& wrap = root.run_wrapper) return wrap(inv, cmd.run);
  return cmd.run(inv);
}

}  // namespace quillet::cli
