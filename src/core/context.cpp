#include "core/context.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <iostream>

#include "core/constants.h"
#include "core/descriptor_buf.h"

extern char** environ;

namespace quillet {

bool DecideColor(const Context& ctx) {
  // An explicit request for colour wins over a preference against it (as in gh).
  if (std::string force = ctx.Env("CLICOLOR_FORCE"); !force.empty() && force != "0") return true;
  if (!ctx.Env("NO_COLOR").empty()) return false;
  if (ctx.Env("TERM") == "dumb") return false;
  return ctx.stdout_is_terminal;
}

std::size_t TerminalDimension(std::string_view env_value, std::size_t asked) {
  std::size_t n = 0;
  auto [end, ec] = std::from_chars(env_value.data(), env_value.data() + env_value.size(), n);
  if (ec == std::errc() && end == env_value.data() + env_value.size() && n > 0) return n;
  return asked;
}

Context MakeProcessContext() {
  Context ctx;
  // Never destroyed, like std::cout: the standard streams flush what they are tied to
  // while the program exits, after function-local objects are gone.
  static DescriptorBuf* const out_buf = new DescriptorBuf(STDOUT_FILENO);
  static std::ostream* const out_stream = new std::ostream(out_buf);
  // As std::cout was: flushed before input is read and before anything goes to stderr.
  std::cin.tie(out_stream);
  std::cerr.tie(out_stream);
  ctx.out = out_stream;
  ctx.out_error = [] { return out_buf->error(); };
  ctx.err = &std::cerr;
  ctx.in = &std::cin;
  ctx.stdout_is_terminal = isatty(STDOUT_FILENO) == 1;
  ctx.stderr_is_terminal = isatty(STDERR_FILENO) == 1;
  ctx.stdin_is_terminal = isatty(STDIN_FILENO) == 1;
  struct stat st {};
  ctx.stdin_is_char_device = fstat(STDIN_FILENO, &st) != 0 || S_ISCHR(st.st_mode);
  ctx.stdin_fd = STDIN_FILENO;
  ctx.stdout_fd = STDOUT_FILENO;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    std::string_view entry(*e);
    auto eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    ctx.env.emplace(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
  }
  ctx.api_base_url = std::string(kApiBaseUrl);
  ctx.web_base_url = std::string(kWebBaseUrl);
  ctx.color = DecideColor(ctx);
  if (ctx.stdout_is_terminal) {
    struct winsize ws {};
    const bool asked = ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0;
    ctx.terminal_columns = TerminalDimension(ctx.Env("COLUMNS"), asked ? ws.ws_col : 0);
    ctx.terminal_rows = TerminalDimension(ctx.Env("LINES"), asked ? ws.ws_row : 0);
  }
  return ctx;
}

}  // namespace quillet
