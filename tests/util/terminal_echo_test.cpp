#include "util/terminal_echo.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace quillet::util {
namespace {

// A pseudo-terminal pair; the guard works on the terminal side.
struct Pty {
  int master = -1;
  int slave = -1;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  tcflag_t LocalFlags() const {
    struct termios t {};
    tcgetattr(slave, &t);
    return t.c_lflag;
  }
};

TEST(EchoOffTest, HidesWhileActiveAndRestoresExactly) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  tcflag_t before = pty.LocalFlags();
  ASSERT_TRUE(before & ECHO);
  {
    EchoOff guard(pty.slave);
    EXPECT_TRUE(guard.active());
    EXPECT_FALSE(pty.LocalFlags() & ECHO);
    EXPECT_FALSE(pty.LocalFlags() & ECHONL);
    // Line editing stays on: the token is still read a line at a time.
    EXPECT_TRUE(pty.LocalFlags() & ICANON);
  }
  EXPECT_EQ(pty.LocalFlags(), before);

  // A second guard after the first works again (the saved state was released).
  {
    EchoOff guard(pty.slave);
    EXPECT_TRUE(guard.active());
  }
  EXPECT_EQ(pty.LocalFlags(), before);
}

TEST(EchoOffTest, DoesNothingWithoutATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  {
    EchoOff on_pipe(fds[0]);
    EXPECT_FALSE(on_pipe.active());
    EchoOff on_none(-1);
    EXPECT_FALSE(on_none.active());
  }
  close(fds[0]);
  close(fds[1]);
}

TEST(EchoOffTest, RestoresWhenTheProcessIsInterrupted) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  tcflag_t before = pty.LocalFlags();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    EchoOff guard(pty.slave);
    if (!guard.active()) _exit(3);
    raise(SIGINT);
    _exit(4);  // not reached: SIGINT keeps its default action after the restore
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(pty.LocalFlags(), before);
}

}  // namespace
}  // namespace quillet::util
