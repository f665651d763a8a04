#include "commands/page/editor.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "util/child_environment.h"
#include "util/find_program.h"
#include "util/os_error.h"
#include "util/text.h"

namespace quillet::commands {

namespace {

// Whether the setting needs a shell: arguments ("code --wait"), quotes, variables ... The
// characters are git's, so a setting that works for git works here.
bool NeedsShell(std::string_view editor) {
  return editor.find_first_of("|&;<>()$`\\\"' \t\n*?[#~=%") != std::string_view::npos;
}

}  // namespace

std::string ChooseEditor(const Context& ctx, const std::string& flag) {
  if (!flag.empty()) return flag;
  if (std::string visual = ctx.Env("VISUAL"); !visual.empty()) return visual;
  if (std::string editor = ctx.Env("EDITOR"); !editor.empty()) return editor;
  return "vi";
}

Result<EditorCommand> ResolveEditor(const Context& ctx, const std::string& editor) {
  if (NeedsShell(editor)) {
    // As git runs it: the setting is shell text, the file its one argument ("$@"); the
    // shell sees only the absolute PATH entries, so it follows the same rule as below.
    return EditorCommand{"/bin/sh", {"sh", "-c", editor + " \"$@\"", editor}, true};
  }
  if (editor.find('/') != std::string::npos) {
    if (::access(editor.c_str(), X_OK) != 0)
      return Fail("fork/exec " + editor + ": " + util::ErrnoText(errno));
    return EditorCommand{editor, {editor}, false};
  }
  std::string program = util::FindOnPath(ctx.Env("PATH"), editor);
  if (program.empty())
    return Fail("exec: " + util::Quote(editor) + ": executable file not found in $PATH");
  return EditorCommand{std::move(program), {editor}, false};
}

Result<void> RunEditor(const Context& ctx, EditorCommand editor, const std::string& file) {
  const bool shell = editor.shell;
  const std::string& program = editor.program;
  std::vector<std::string>& args = editor.args;
  args.push_back(file);

  // The shell searches PATH itself: it gets the absolute entries only.
  auto env_map = ctx.env;
  if (shell) {
    if (auto path = env_map.find("PATH"); path != env_map.end())
      path->second = util::AbsolutePathEntries(path->second);
  }
  util::ChildEnvironment env(env_map);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // While the editor owns the terminal, Ctrl-C and Ctrl-\ are its business: this process
  // ignores them (as system() does) so that it lives on to remove the edit file. The editor
  // starts with the default dispositions.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  struct sigaction ignore {
  }, old_int{}, old_quit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);

  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), env.envp());
  posix_spawnattr_destroy(&attr);
  int status = 0;
  int wait_error = 0;
  if (rc == 0) {
    while (::waitpid(pid, &status, 0) < 0) {
      if (errno != EINTR) {
        wait_error = errno;
        break;
      }
    }
  }
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  if (rc != 0) return Fail("fork/exec " + program + ": " + util::ErrnoText(rc));
  if (wait_error != 0) return Fail("wait: " + util::ErrnoText(wait_error));
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return {};
    return Fail("exit status " + std::to_string(WEXITSTATUS(status)));
  }
  if (WIFSIGNALED(status)) {
    std::string name = ::strsignal(WTERMSIG(status));
    if (!name.empty())
      name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    return Fail("signal: " + name);
  }
  return Fail("editor ended abnormally");
}

}  // namespace quillet::commands
