#pragma once
// Runs a program as a child process with its own environment, for tests of the built binary.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace quillet::testing {

struct SpawnOptions {
  std::map<std::string, std::string> env;  // the whole environment of the child
  std::string stdin_text;
  // >= 0: read only this many stdout lines, then close the pipe (a reader like `head -1`).
  int stdout_lines = -1;
  int timeout_ms = 20000;  // the child is killed after this
  // Called with all of stdout so far each time more arrives (a reader acting on a line).
  std::function<void(const std::string& out)> on_output;
};

struct SpawnResult {
  std::string out;
  std::string err;
  int exit_status = -1;  // -1 when ended by a signal
  int signal = 0;
  bool timed_out = false;
};

SpawnResult Spawn(const std::vector<std::string>& argv, const SpawnOptions& options);

}  // namespace quillet::testing
