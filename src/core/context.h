#pragma once
// Context: everything a command may touch of the outside world. Handlers never use std::cout,
// getenv or isatty directly, so every command runs in-process in tests with string streams.
#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>

#include "core/clock.h"

namespace quillet {

struct Context {
  std::ostream* out = nullptr;
  // errno of the first failed write to `out` when it is the real standard output (a closed
  // pipe is EPIPE); empty for other streams.
  std::function<int()> out_error;
  std::ostream* err = nullptr;
  std::istream* in = nullptr;

  bool stdout_is_terminal = false;
  bool stderr_is_terminal = false;
  bool stdin_is_terminal = false;
  // A terminal or a device such as /dev/null: `api` must not wait on it for a body.
  bool stdin_is_char_device = false;
  // Descriptor behind `in` when it is the process's real standard input (for echo control
  // while a secret is typed); -1 otherwise.
  int stdin_fd = -1;
  // Descriptor behind `out` when it is the process's real standard output (a pager started
  // for the run writes there); -1 otherwise.
  int stdout_fd = -1;

  // The environment the run sees; child processes (editor, URL opener) get exactly this.
  std::map<std::string, std::string, std::less<>> env;

  // --profile: the saved profile this run uses instead of the current one (empty: none).
  std::string profile;
  // The Notion-Version chosen for this run (--notion-version, QUILLET_NOTION_VERSION or the
  // profile's), empty when none was: the client then sends kNotionVersion.
  std::string notion_version;

  std::string api_base_url;  // origin without trailing slash
  std::string web_base_url;  // the web application's origin

  // Decided once per run from NO_COLOR, CLICOLOR_FORCE, TERM and stdout_is_terminal (see
  // DecideColor); --color overrides it.
  bool color = false;

  // The terminal's size when stdout is one (COLUMNS and LINES first when set); 0 otherwise.
  std::size_t terminal_columns = 0;
  std::size_t terminal_rows = 0;
  // --wide: tables show whole cells, whatever the terminal's width.
  bool wide = false;

  // Whole-exchange time-out of one HTTP request; tests shorten it.
  std::chrono::milliseconds request_timeout{30000};
  // Largest reply taken in, counted after decompression; tests lower it.
  std::size_t max_reply_bytes = std::size_t{256} << 20;
  // Upper bound for all waits of one request together (429 and 5xx back-off).
  std::chrono::milliseconds max_retry_wait{120000};
  // Null: the real clocks. Tests give one that only moves when slept on.
  const Clock* clock = nullptr;

  // Value of an environment variable, empty when unset.
  std::string Env(std::string_view name) const {
    auto it = env.find(name);
    return it == env.end() ? std::string() : it->second;
  }
  bool HasEnv(std::string_view name) const { return env.find(name) != env.end(); }

  std::ostream& Out() const { return *out; }
  std::ostream& Err() const { return *err; }
  std::istream& In() const { return *in; }
  const Clock& Time() const { return clock != nullptr ? *clock : SystemClock(); }
};

// Colour is on when CLICOLOR_FORCE is set and not "0"; otherwise off when NO_COLOR is
// non-empty, TERM is "dumb", or stdout is not a terminal.
bool DecideColor(const Context& ctx);

// A terminal's width or height: the environment's value (COLUMNS, LINES) when it is a
// positive number, else what the terminal answered (0: unknown).
std::size_t TerminalDimension(std::string_view env_value, std::size_t asked);

// The context of the real process: std streams, environ, isatty, compiled-in endpoints.
Context MakeProcessContext();

}  // namespace quillet
