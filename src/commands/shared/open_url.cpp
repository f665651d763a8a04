#include "commands/shared/open_url.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "core/constants.h"
#include "core/try.h"
#include "util/child_environment.h"
#include "util/find_program.h"
#include "util/os_error.h"
#include "util/resolve_id.h"
#include "util/text.h"

namespace quillet::commands {
namespace {

constexpr std::string_view kNoOpener = "exec: \"xdg-open\": executable file not found in $PATH";

bool IsServiceHost(std::string_view host) {
  std::string lower = util::ToLower(host);
  for (std::string_view domain : {kWebDomain, kPublicSiteDomain}) {
    if (lower == domain) return true;
    if (lower.size() > domain.size() && lower.ends_with(domain) &&
        lower[lower.size() - domain.size() - 1] == '.') {
      return true;
    }
  }
  return false;
}

// Only a web link whose host is one of the service's own goes to the opener as typed: a
// path, a file: URL or another host that merely mentions the domain could make the opener
// run a local file or visit another site.
bool IsServiceLink(std::string_view arg) {
  std::string_view rest;
  std::string lower = util::ToLower(arg.substr(0, 8));
  if (lower.starts_with("https://")) {
    rest = arg.substr(8);
  } else if (lower.starts_with("http://")) {
    rest = arg.substr(7);
  } else {
    return false;
  }
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return false;
  std::string_view host = authority.substr(0, authority.find(':'));
  return IsServiceHost(host);
}

}  // namespace

Result<std::string> BrowserURL(const Context& ctx, std::string_view arg) {
  // Checked first, so that a link the opener would take as typed still names something.
  QUILLET_TRY(const std::string id, util::ResolveIDArg(arg));
  bool mentions_domain = arg.find(kWebDomain) != std::string_view::npos ||
                         arg.find(kPublicSiteDomain) != std::string_view::npos;
  if (mentions_domain && IsServiceLink(arg)) return std::string(arg);
  std::string url = ctx.web_base_url;
  url += '/';
  for (char c : id) {
    if (c != '-') url += c;
  }
  return url;
}

Result<void> OpenOrPrint(const Context& ctx, std::string_view url, bool print_only) {
  if (!print_only) {
    auto opened = OpenURL(ctx, url);
    if (opened) return {};
    if (!opened.error().message().ends_with(kNoOpener)) return opened;
  }
  // Without an opener the link is still what the user came for.
  ctx.Out() << url << "\n";
  ctx.Out().flush();
  if (print_only) return {};
  return Fail(std::string(kNoOpener) +
              "\n  → The link is printed above; use --print (-n) to print it without opening");
}

Result<void> OpenURL(const Context& ctx, std::string_view url) {
  constexpr std::string_view kOpener = "xdg-open";
  std::string program = util::FindOnPath(ctx.Env("PATH"), kOpener);
  if (program.empty()) {
    return Fail(std::string(kNoOpener));
  }

  util::ChildEnvironment env(ctx.env);

  std::string arg0(kOpener);
  std::string arg1(url);
  char* argv[] = {arg0.data(), arg1.data(), nullptr};

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Its own session, so the opener outlives us untouched by our terminal's signals; signal
  // dispositions we changed (SIGPIPE is ignored here) go back to their defaults.
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&defaults, sig);
  sigset_t no_mask;
  sigemptyset(&no_mask);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &no_mask);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Nothing of ours is handed on: a browser started by the opener must not keep a caller's
  // pipes open (a script reading our output would wait for the browser to close).
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv, env.envp());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    std::string message = "fork/exec " + program + ": ";
    message += util::ErrnoText(rc);
    return Fail(std::move(message));
  }
  // Not waited for: the opener may run longer than this process, which reaps nothing.
  return {};
}

}  // namespace quillet::commands
