/*
 * Builds the commands a root gets besides its own: help, the shell completion scripts and the
 * hidden completion requests. Each builder returns a detached command, AddBuiltinCommands puts it
 * under the root, and the handlers find the tree again from the invocation when they run. The
 * program name is instead copied into the help texts at build time, so the root must already have
 * its `use`.
 */
#include <algorithm>
#include <ostream>

#include "cli/completion.h"
#include "cli/help_topics.h"
#include "cli/tree.h"
#include "util/text.h"

namespace quillet::cli {
namespace {

// Topics are tried before commands, and only for a single word, so a topic hides a command of the
// same name, while `help page view` goes straight to the command search.
std::unique_ptr<Command> NewHelpCmd(const std::string& program) {
  auto cmd = std::make_unique<Command>();
  cmd->use = "help [command]";
  cmd->short_help = "Help about any command";
  cmd->long_help = "Help provides help for any command in the application.\nSimply type " +
                   program + " help [path to command] for full details.";
  cmd->run = [](Invocation& inv) -> Result<void> {
    Command& root = inv.command.root();
    if (inv.args.size() == 1)
      if (const HelpTopic* topic = FindHelpTopic(root, inv.args[0])) {
        inv.ctx.Out() << topic->text;
        if (!topic->text.ends_with('\n')) inv.ctx.Out() << '\n';
        return {};
      }
    // A word that names neither a topic nor a command fails as the command line would have.
    auto found = detail::Find(root, inv.args);
    if (!found) return std::unexpected(found.error());
    inv.ctx.Out() << HelpText(*found->command);
    return {};
  };
  // `help <TAB>`: the root's commands (and topics kept as commands), then the help topics.
  cmd->args_completer = [self = cmd.get()](const CompletionQuery& q) {
    Completions out;
    // Only the first word is completed: after `help page ` the list is empty, and the reply still
    // tells the shell not to offer file names.
    if (!q.args.empty()) return out;
    // A completion query carries no command, hence the captured raw pointer. It stays valid
    // because the lambda is stored in the very command it points to, which does not move when its
    // unique_ptr does.
    Command& root = self->root();
    // Borrowed pointers are sorted because the root owns its children and hands them out as a
    // const list. Calling children() also makes those declared by name.
    std::vector<const Command*> listed;
    for (const auto& c : root.children())
      if (detail::IsAvailable(*c) || IsTopicCommand(*c)) listed.push_back(c.get());
    std::sort(listed.begin(), listed.end(),
              [](const Command* a, const Command* b) { return a->Name() < b->Name(); });
    for (const Command* c : listed) out.candidates.push_back({c->Name(), c->short_help});
    // Topics follow the sorted commands in the root's own order. ValuesReply later drops
    // candidates that do not continue the typed word.
    for (const auto& t : root.help_topics) out.candidates.push_back({t.name, t.short_help});
    return out;
  };
  return cmd;
}

using ScriptFn = std::string (*)(std::string_view, bool);

std::unique_ptr<Command> NewShellCmd(const std::string& shell, std::string long_help,
                                     ScriptFn script) {
  auto cmd = std::make_unique<Command>();
  cmd->use = shell;
  cmd->short_help = "Generate the autocompletion script for " + shell;
  cmd->long_help = std::move(long_help);
  cmd->disable_flags_in_use_line = true;
  // The flag is bound to no options struct, so the handler reads it by this name. It is negated
  // there: leaving it out passes true to the script function.
  cmd->flags.Bool("no-descriptions", 0, false, "disable completion descriptions");
  cmd->run = [script](Invocation& inv) -> Result<void> {
    // The default argument rule lets extra words through, so they are refused here, naming just
    // the first: `completion bash x y` complains about x.
    if (!inv.args.empty())
      return Fail("unknown command " + util::Quote(inv.args[0]) + " for " +
                  util::Quote(inv.command.Path()));
    inv.ctx.Out() << script(inv.command.root().Name(), !inv.flags.Bool("no-descriptions"));
    return {};
  };
  return cmd;
}

// A group without a handler. Each child's name is repeated inside its long help, so renaming one
// means changing both.
std::unique_ptr<Command> NewCompletionCmd(const std::string& p) {
  auto cmd = std::make_unique<Command>();
  cmd->use = "completion";
  cmd->short_help = "Generate the autocompletion script for the specified shell";
  cmd->long_help = "Generate the autocompletion script for " + p +
                   " for the specified shell.\n"
                   "See each sub-command's help for details on how to use the generated "
                   "script.\n";
  cmd->Add(NewShellCmd("bash",
                       "Generate the autocompletion script for the bash shell.\n\n"
                       "To load completions in your current shell session:\n\n"
                       "\tsource <(" +
                           p +
                           " completion bash)\n\n"
                           "To load completions for every new session, execute once:\n\n"
                           "#### Linux:\n\n"
                           "\t" +
                           p + " completion bash > /etc/bash_completion.d/" + p +
                           "\n\n"
                           "#### macOS:\n\n"
                           "\t" +
                           p + " completion bash > $(brew --prefix)/etc/bash_completion.d/" + p +
                           "\n\n"
                           "You will need to start a new shell for this setting to take effect.\n",
                       BashCompletionScript));
  // The file name is an underscore plus the program name, the form in which compinit picks up
  // completion functions.
  cmd->Add(NewShellCmd("zsh",
                       "Generate the autocompletion script for the zsh shell.\n\n"
                       "If shell completion is not already enabled in your environment you will "
                       "need\nto enable it.  You can execute the following once:\n\n"
                       "\techo \"autoload -U compinit; compinit\" >> ~/.zshrc\n\n"
                       "To load completions in your current shell session:\n\n"
                       "\tsource <(" +
                           p +
                           " completion zsh)\n\n"
                           "To load completions for every new session, execute once:\n\n"
                           "#### Linux:\n\n"
                           "\t" +
                           p + " completion zsh > \"${fpath[1]}/_" + p +
                           "\"\n\n"
                           "#### macOS:\n\n"
                           "\t" +
                           p + " completion zsh > $(brew --prefix)/share/zsh/site-functions/_" + p +
                           "\n\n"
                           "You will need to start a new shell for this setting to take effect.\n",
                       ZshCompletionScript));
  cmd->Add(NewShellCmd("fish",
                       "Generate the autocompletion script for the fish shell.\n\n"
                       "To load completions in your current shell session:\n\n"
                       "\t" +
                           p +
                           " completion fish | source\n\n"
                           "To load completions for every new session, execute once:\n\n"
                           "\t" +
                           p + " completion fish > ~/.config/fish/completions/" + p +
                           ".fish\n\n"
                           "You will need to start a new shell for this setting to take effect.\n",
                       FishCompletionScript));
  cmd->Add(NewShellCmd("powershell",
                       "Generate the autocompletion script for powershell.\n\n"
                       "To load completions in your current shell session:\n\n"
                       "\t" +
                           p +
                           " completion powershell | Out-String | Invoke-Expression\n\n"
                           "To load completions for every new session, add the output of the above "
                           "command\nto your powershell profile.\n",
                       PowerShellCompletionScript));
  return cmd;
}

// Flag parsing is off so that a half-typed `--fo` arrives as a word instead of failing as an
// unknown flag. Name() cuts `use` at the first space, so `name` must contain none.
std::unique_ptr<Command> NewCompleteRequestCmd(std::string_view name, bool descriptions) {
  auto cmd = std::make_unique<Command>();
  cmd->use = std::string(name) + " [command-line]";
  cmd->short_help = "Request shell completion choices for the specified command-line";
  cmd->hidden = true;
  cmd->disable_flag_parsing = true;
  cmd->run = [descriptions](Invocation& inv) -> Result<void> {
    // The last word is the one being completed and may be empty. A command line that cannot be
    // resolved still returns success here: the failure travels in the reply as a directive line.
    inv.ctx.Out() << CompletionReply(inv.command.root(), inv.ctx, inv.args, descriptions);
    return {};
  };
  return cmd;
}

}  // namespace

// Add does not check for duplicates and Child returns the first match, so call this once per root.
void AddBuiltinCommands(Command& root) {
  const std::string program = root.Name();
  root.Add(NewHelpCmd(program));
  root.Add(NewCompletionCmd(program));
  root.Add(NewCompleteRequestCmd(kCompleteCmd, true));
  root.Add(NewCompleteRequestCmd(kCompleteNoDescCmd, false));
}

}  // namespace quillet::cli
