#pragma once
// Runs quillet in-process with string streams and a chosen environment.
#include <map>
#include <string>
#include <vector>

#include "core/clock.h"
#include "support/temp_dir.h"

namespace quillet::testing {

class FakeNotion;

struct CliOptions {
  // Merged over the defaults: HOME and XDG_CONFIG_HOME in a fresh temporary directory,
  // NOTION_TOKEN "secret_test_token", PATH from the test process. A value "<unset>" removes
  // the variable.
  std::map<std::string, std::string> env;
  std::string stdin_text;
  bool stdin_is_char_device = false;  // true: behave as a terminal / device on stdin
  bool stdin_is_terminal = false;
  bool stdout_is_terminal = false;
  bool stderr_is_terminal = false;
  std::size_t terminal_columns = 0;  // a terminal's width (0: unknown)
  bool color = false;                // force the colour decision
  int timeout_ms = 30000;
  const FakeNotion* fake = nullptr;  // base URL of the service; none: an unreachable port
  std::string home;                  // use this HOME instead of a fresh one
  // Null: a FakeClock of the run's own, so waits for the service cost no time.
  const Clock* clock = nullptr;
};

struct CliResult {
  std::string out;
  std::string err;
  int status = 0;
  std::string home;  // the HOME the run used (kept until the process ends)
};

CliResult RunCli(const std::vector<std::string>& args, const CliOptions& options = {});

// Shorthand: RunCli against `fake` with default options.
CliResult RunCli(const FakeNotion& fake, const std::vector<std::string>& args,
                 CliOptions options = {});

}  // namespace quillet::testing
