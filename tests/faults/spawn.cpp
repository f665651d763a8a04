/*
 * Starts a child process on three pipes and gathers its output until both output streams close or
 * the time runs out. The parent closes its copies of the child's pipe ends, since end of file
 * arrives only once no process holds a write end. Input is written and closed before reading
 * begins. The loop then watches both streams through poll, so a full stderr pipe can't block the
 * child while the parent waits on stdout. A child that was started is reaped before the result is
 * returned.
 */
#include "faults/spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace quillet::testing {

SpawnResult Spawn(const std::vector<std::string>& argv, const SpawnOptions& options) {
  SpawnResult result;
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC))
    return result;
  std::vector<std::string> env_text;
  for (const auto& [k, v] : options.env) env_text.push_back(k + "=" + v);
  std::vector<char*> args, envp;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // These pointers are taken only once env_text is complete, because a growing vector would move
  // its strings and leave them dangling.
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    // The test process may ignore SIGPIPE; the child starts with the default, as from a shell.
    signal(SIGPIPE, SIG_DFL);
    execve(args[0], args.data(), envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and stream buffers copied from
    // the test process; 127 is what a shell reports for a command it can't find.
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Small inputs fit the pipe buffer; the tests send no more than that.
  signal(SIGPIPE, SIG_IGN);
  if (!options.stdin_text.empty())
    (void)!write(in_pipe[1], options.stdin_text.data(), options.stdin_text.size());
  close(in_pipe[1]);

  int out_fd = out_pipe[0], err_fd = err_pipe[0];
  int lines = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeout_ms);
  char buf[65536];
  while (out_fd >= 0 || err_fd >= 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      result.timed_out = true;
      break;
    }
    pollfd fds[2];
    int n = 0;
    if (out_fd >= 0) fds[n++] = {out_fd, POLLIN, 0};
    if (err_fd >= 0) fds[n++] = {err_fd, POLLIN, 0};
    if (poll(fds, n, 50) <= 0) continue;
    for (int i = 0; i < n; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      bool is_out = fds[i].fd == out_fd;
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got <= 0) {
        close(fds[i].fd);
        (is_out ? out_fd : err_fd) = -1;
        continue;
      }
      if (!is_out) {
        result.err.append(buf, static_cast<size_t>(got));
        continue;
      }
      std::string_view chunk(buf, static_cast<size_t>(got));
      if (options.stdout_lines >= 0) {
        // Keep only the wanted lines, then hang up like `head`.
        size_t keep = 0;
        // With stdout_lines 1 and a chunk "a\nb\n", keep stops at 2 and only "a\n" is stored;
        // lines carries over from chunk to chunk.
        while (keep < chunk.size() && lines < options.stdout_lines)
          if (chunk[keep++] == '\n') ++lines;
        result.out.append(chunk.substr(0, keep));
        if (lines >= options.stdout_lines) {
          close(out_fd);
          out_fd = -1;
        }
      } else {
        result.out.append(chunk);
      }
      if (options.on_output) options.on_output(result.out);
    }
  }
  if (out_fd >= 0) close(out_fd);
  if (err_fd >= 0) close(err_fd);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace quillet::testing
