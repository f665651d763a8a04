/*
 * Builds a Context from the test's options, hands it to RunAndReport in the same process, and
 * copies what the string streams collected into the result. The defaults keep a run off the
 * developer's own setup: a temporary HOME, a fixed token, a loopback address and a fake clock. The
 * streams and the clock are locals that the Context points to, so they must outlive the call.
 */
#include "support/run_cli.h"

#include <cstdlib>
#include <deque>
#include <memory>
#include <sstream>

#include "commands/root.h"
#include "core/context.h"
#include "support/fake_clock.h"
#include "support/fake_notion.h"

namespace quillet::testing {

namespace {
// Homes of finished runs stay until the test process ends, so a test can inspect them.
std::deque<std::unique_ptr<TempDir>>& Homes() {
  // Built on first use and destroyed at process exit, which is when the TempDirs remove their
  // directories.
  static std::deque<std::unique_ptr<TempDir>> homes;
  return homes;
}
}  // namespace

CliResult RunCli(const std::vector<std::string>& args, const CliOptions& options) {
  CliResult result;
  std::string home = options.home;
  if (home.empty()) {
    Homes().push_back(std::make_unique<TempDir>());
    home = Homes().back()->path();
  }
  result.home = home;

  Context ctx;
  std::ostringstream out, err;
  std::istringstream in(options.stdin_text);
  ctx.out = &out;
  ctx.err = &err;
  ctx.in = &in;
  ctx.stdout_is_terminal = options.stdout_is_terminal;
  ctx.stderr_is_terminal = options.stderr_is_terminal;
  ctx.terminal_columns = options.terminal_columns;
  ctx.stdin_is_terminal = options.stdin_is_terminal;
  ctx.stdin_is_char_device = options.stdin_is_char_device || options.stdin_is_terminal;
  ctx.stdin_fd = -1;
  ctx.env["HOME"] = home;
  ctx.env["XDG_CONFIG_HOME"] = home + "/.config";
  ctx.env["NOTION_TOKEN"] = "secret_test_token";
  if (const char* path = std::getenv("PATH")) ctx.env["PATH"] = path;
  // Applied after the defaults, so a test can replace or remove even HOME or NOTION_TOKEN.
  for (const auto& [k, v] : options.env) {
    if (v == "<unset>") {
      ctx.env.erase(k);
    } else {
      ctx.env[k] = v;
    }
  }
  // Port 9 (discard) on loopback: nothing listens, so a stray request fails fast.
  ctx.api_base_url = options.fake != nullptr ? options.fake->BaseUrl() : "http://127.0.0.1:9";
  ctx.web_base_url = "https://www.notion.so";
  ctx.color = options.color;
  ctx.request_timeout = std::chrono::milliseconds(options.timeout_ms);
  // Declared outside the choice below because ctx.clock keeps its address until RunAndReport
  // returns.
  FakeClock own_clock;
  ctx.clock = options.clock != nullptr ? options.clock : &own_clock;

  result.status = RunAndReport(args, ctx);
  result.out = out.str();
  result.err = err.str();
  return result;
}

CliResult RunCli(const FakeNotion& fake, const std::vector<std::string>& args, CliOptions options) {
  options.fake = &fake;
  return RunCli(args, options);
}

}  // namespace quillet::testing
