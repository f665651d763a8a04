#pragma once
// Runs a program as a child process with a chosen environment and standard input, and
// captures its standard output and standard error separately.
#include <map>
#include <string>
#include <vector>

namespace quillet::testing {

struct ProcessOptions {
  // The child's whole environment; empty: a copy of the test process's own.
  std::map<std::string, std::string> env;
  bool inherit_env = true;  // start from the test process's environment, then apply `env`
  std::string stdin_text;
  int timeout_ms = 30000;  // the child is killed after this long
};

struct ProcessResult {
  std::string out;
  std::string err;
  int status = -1;  // exit status; -1 when it did not exit normally
  bool timed_out = false;
  std::string error;  // why it could not be started, empty otherwise
};

// argv[0] is the program's path (looked up in PATH when it has no slash).
ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

}  // namespace quillet::testing
