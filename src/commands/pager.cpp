#include "commands/pager.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "util/child_environment.h"
#include "util/find_program.h"
#include "util/text.h"

namespace quillet::commands {

namespace {

// The program a pager command starts with, when the shell would take its first word as it
// stands (no quotes, variables or other syntax); empty otherwise.
std::string PlainFirstWord(std::string_view command) {
  const std::string_view trimmed = util::TrimSpace(command);
  const std::string_view word = trimmed.substr(0, trimmed.find_first_of(" \t\n"));
  if (word.find_first_of("\"'\\$`;&|<>(){}*?[]~=#") != std::string_view::npos) return {};
  return std::string(word);
}

}  // namespace

std::optional<PagerChoice> ChoosePager(const Context& ctx) {
  std::string command;
  if (ctx.HasEnv("QUILLET_PAGER")) {
    command = ctx.Env("QUILLET_PAGER");
  } else {
    command = ctx.Env("PAGER");
    if (util::TrimSpace(command).empty()) command = "less";
  }
  if (util::TrimSpace(command).empty()) return std::nullopt;
  // A pager that is not there leaves the output on the terminal, as if none were set; the
  // shell could only say so after the output had gone to it.
  if (const std::string program = PlainFirstWord(command); !program.empty()) {
    if (program.find('/') == std::string::npos) {
      if (util::FindOnPath(ctx.Env("PATH"), program).empty()) return std::nullopt;
    } else if (access(program.c_str(), X_OK) != 0) {
      return std::nullopt;
    }
  }
  // The command is the user's own shell text (`less "-R"`, `less -R | cat`), run by the
  // shell as git runs its pager.
  PagerChoice choice;
  choice.argv = {"/bin/sh", "-c", command};
  choice.env = ctx.env;
  // The shell searches PATH itself: it gets the absolute entries only, so that no file of
  // the working directory can stand in for the pager.
  if (auto path = choice.env.find("PATH"); path != choice.env.end())
    path->second = util::AbsolutePathEntries(path->second);
  if (!ctx.HasEnv("LESS")) choice.env["LESS"] = "FRX";
  return choice;
}

PagedOutput::PagedOutput(std::ostream& direct, std::size_t rows, std::size_t columns,
                         PagerChoice pager)
    : direct_(direct), rows_(rows), columns_(columns), pager_(std::move(pager)) {}

PagedOutput::~PagedOutput() { Finish(); }

// Counts screen lines, not just newlines. With 80 columns, the 81st character raises lines_ and
// becomes column 1 of the next row, while 80 characters and a newline count once. UTF-8
// continuation bytes (10xxxxxx) take no column, and a width of 0 turns wrapping off. Counting
// stops at rows_, since more would change nothing.
void PagedOutput::Count(const char* s, std::size_t n) {
  for (std::size_t i = 0; i < n && lines_ < rows_; ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '\n') {
      ++lines_;
      column_ = 0;
    } else if ((c & 0xC0) != 0x80 && ++column_ > columns_ && columns_ > 0) {
      ++lines_;  // the terminal wraps the line
      column_ = 1;
    }
  }
}

void PagedOutput::StartPager() {
  int fds[2];
  if (pipe(fds) != 0) {
    state_ = State::kDirect;
    return;
  }
  // Without close-on-exec the pager would inherit the writing end of its own input and never see
  // it end.
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  util::ChildEnvironment env(pager_.env);
  std::vector<char*> argv;
  for (auto& a : pager_.argv) argv.push_back(a.data());
  argv.push_back(nullptr);
  // posix_spawn does not search PATH, so argv[0] must already be a path, as ChoosePager leaves it.
  // It returns the error number instead of setting errno.
  const int spawned = posix_spawn(&child_, argv[0], &actions, nullptr, argv.data(), env.envp());
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's reading end closed, the pager holds the one that counts, so writes fail once
  // it quits.
  close(fds[0]);
  if (spawned != 0) {
    close(fds[1]);
    child_ = -1;
    state_ = State::kDirect;  // no such pager: the output is not lost for it
    return;
  }
  pipe_fd_ = fds[1];
  state_ = State::kPaging;
}

void PagedOutput::Send(const char* s, std::size_t n) {
  while (n > 0 && state_ == State::kPaging) {
    const ssize_t wrote = ::write(pipe_fd_, s, n);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      state_ = State::kReaderGone;  // the reader quit: the rest is for nobody
      reader_gone_ = true;
      errno = EPIPE;
      return;
    }
    s += wrote;
    n -= static_cast<std::size_t>(wrote);
  }
}

std::streamsize PagedOutput::xsputn(const char* s, std::streamsize count) {
  const auto n = static_cast<std::size_t>(count);
  switch (state_) {
    case State::kHolding:
      held_.append(s, n);
      Count(s, n);
      if (lines_ >= rows_) {
        StartPager();
        std::string held = std::move(held_);
        held_.clear();
        if (state_ == State::kPaging)
          Send(held.data(), held.size());
        else
          direct_.write(held.data(), static_cast<std::streamsize>(held.size()));
      }
      break;
    case State::kPaging: Send(s, n); break;
    case State::kDirect: direct_.write(s, count); break;
    case State::kReaderGone:
    case State::kFinished: break;
  }
  // A reader who quit wants no more: the write fails as one to a closed pipe does, so that
  // the command stops making requests for output nobody reads.
  if (state_ == State::kReaderGone) {
    errno = EPIPE;
    return 0;
  }
  return count;
}

PagedOutput::int_type PagedOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  if (xsputn(&ch, 1) != 1) return traits_type::eof();
  return c;
}

void PagedOutput::Finish() {
  if (state_ == State::kHolding) {
    direct_.write(held_.data(), static_cast<std::streamsize>(held_.size()));
    held_.clear();
  }
  if (pipe_fd_ >= 0) {
    close(pipe_fd_);
    pipe_fd_ = -1;
  }
  if (child_ > 0) {
    // Ctrl-C while the reader reads is meant for the pager (less uses it to stop a search):
    // it must not end the program under it and hand the terminal back too early.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &previous);
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    sigaction(SIGINT, &previous, nullptr);
    child_ = -1;
  }
  direct_.flush();
  state_ = State::kFinished;
}

}  // namespace quillet::commands
