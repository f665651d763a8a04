#include <ostream>

#include "cli/tree.h"

namespace quillet::cli {

Result<void> Run(Command& root, const std::vector<std::string>& args, const Context& ctx) {
  auto found = detail::Find(root, args);
  if (!found) return std::unexpected(found.error());
  Command& cmd = *found->command;

  if (cmd.disable_flag_parsing) {
    if (!cmd.run) return {};
    Invocation inv{ctx, cmd, std::move(found->args), {}};
    return cmd.run(inv);
  }

  ParsedFlags flags;
  auto positionals = detail::ParseFlags(cmd, found->args, flags);
  if (!positionals) return std::unexpected(positionals.error());

  if (flags.Bool("help")) {
    ctx.Out() << HelpText(cmd);
    return {};
  }
  if (!cmd.version.empty() && flags.Bool("version")) {
    ctx.Out() << cmd.Name() << " version " << cmd.version << '\n';
    return {};
  }
  // Groups and the root have nothing to run: their help is the answer, whatever follows.
  if (!cmd.run) {
    ctx.Out() << HelpText(cmd);
    return {};
  }
  if (auto r = cmd.args.Check(positionals->size()); !r) return r;
  if (auto r = detail::CheckIdArguments(cmd, *positionals); !r) return r;

  Invocation inv{ctx, cmd, std::move(*positionals), std::move(flags)};
  return cmd.run(inv);
}

}  // namespace quillet::cli
