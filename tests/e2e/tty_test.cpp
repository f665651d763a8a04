// Runs the built binary on a pseudo-terminal and through a pipe: colour only on a terminal.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

struct Run {
  std::string out;  // stdout (and, on a terminal, stderr too)
  int status = -1;
};

std::string Normalized(std::string s) {
  // The terminal driver turns "\n" into "\r\n".
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += s[i];
  }
  return out;
}

[[noreturn]] void ExecBinary(const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env) {
  std::vector<std::string> storage;
  for (const auto& [k, v] : env) storage.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : storage) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_storage{QUILLET_BINARY};
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  execve(QUILLET_BINARY, argv.data(), envp.data());
  _exit(127);
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadAll(int fd) {
  std::string text;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      text.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EOF, or EIO once the terminal's last writer has gone
    }
  }
  return text;
}

Run OnTerminal(const std::vector<std::string>& args,
               const std::map<std::string, std::string>& env) {
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return {};
  if (pid == 0) ExecBinary(args, env);
  Run run;
  run.out = Normalized(ReadAll(master));
  close(master);
  run.status = Wait(pid);
  return run;
}

Run ThroughPipe(const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    ExecBinary(args, env);
  }
  close(fds[1]);
  Run run;
  run.out = ReadAll(fds[0]);
  close(fds[0]);
  run.status = Wait(pid);
  return run;
}

// Two saved profiles: switching prints a title line and a field without any request.
class TerminalColour : public ::testing::Test {
 protected:
  std::map<std::string, std::string> Env() {
    dir_.Write("quillet/config.json",
               R"({"current_profile":"default","profiles":{)"
               R"("default":{"token":"secret_a","workspace_name":"Home"},)"
               R"("work":{"token":"secret_b","workspace_name":"Northwind Studio"}}})",
               0600);
    std::map<std::string, std::string> env{{"HOME", dir_.path()},
                                           {"XDG_CONFIG_HOME", dir_.path()},
                                           {"TERM", "xterm-256color"}};
    if (const char* path = std::getenv("PATH")) env["PATH"] = path;
    return env;
  }
  TempDir dir_;
};

TEST_F(TerminalColour, ColouredOnATerminal) {
  auto run = OnTerminal({"auth", "switch", "work"}, Env());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out,
            "\x1b[1m✓ Switched to profile \"work\"\n\x1b[0m"
            "\x1b[36mWorkspace:      \x1b[0mNorthwind Studio\n");
}

TEST_F(TerminalColour, PlainThroughAPipe) {
  auto run = ThroughPipe({"auth", "switch", "work"}, Env());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "✓ Switched to profile \"work\"\nWorkspace:      Northwind Studio\n");
}

TEST_F(TerminalColour, PlainOnATerminalWhenSwitchedOff) {
  for (auto [name, value] : {std::pair{"NO_COLOR", "1"}, std::pair{"TERM", "dumb"}}) {
    auto env = Env();
    env[name] = value;
    auto run = OnTerminal({"auth", "switch", "work"}, env);
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_EQ(run.out, "✓ Switched to profile \"work\"\nWorkspace:      Northwind Studio\n")
        << name;
  }
}

}  // namespace
}  // namespace quillet::testing
