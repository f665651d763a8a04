// auth login at a real terminal: the built binary runs on a pseudo-terminal, as a person
// would run it, so what the terminal shows and its settings afterwards can be checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_notion.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

using namespace std::chrono_literals;

class LoginPty {
 public:
  explicit LoginPty(const TempDir& home) {
    std::vector<std::string> env = {
        "HOME=" + home.path(), "XDG_CONFIG_HOME=" + home.path(), "TERM=dumb",
        std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")};
    // The settings the terminal starts with are fixed here, before the program can change
    // them: a terminal's usual defaults, taken from a scratch pseudo-terminal.
    struct termios settings = DefaultSettings();
    initial_flags_ = settings.c_lflag;
    // A terminal of a known size, on which long output would be paged: the prompt must
    // still show at once, never held back for a pager.
    struct winsize size {};
    size.ws_col = 80;
    size.ws_row = 24;
    pid_ = forkpty(&master_, nullptr, &settings, &size);
    if (pid_ == 0) {
      std::vector<char*> envp;
      for (auto& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      char arg0[] = "quillet", arg1[] = "auth", arg2[] = "login";
      char* argv[] = {arg0, arg1, arg2, nullptr};
      // The build whose service is the fake on the fixed loopback port.
      execve(QUILLET_LOOPBACK_BINARY, argv, envp.data());
      _exit(127);
    }
    if (pid_ > 0) {
      // Our own hold on the terminal, to read its settings after the program has ended.
      slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    }
  }
  ~LoginPty() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }

  bool started() const { return pid_ > 0 && slave_ >= 0; }
  tcflag_t initial_flags() const { return initial_flags_; }
  tcflag_t flags() const {
    struct termios t {};
    tcgetattr(slave_, &t);
    return t.c_lflag;
  }

  // Reads what the terminal shows until `text` appears or the time is up.
  bool WaitFor(const std::string& text, std::chrono::milliseconds limit = 10s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (shown_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      ReadSome(50);
    }
    return true;
  }
  bool WaitForEchoOff(std::chrono::milliseconds limit = 10s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (flags() & ECHO) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Waits for the program to end; returns its wait status, or -1 on time-out.
  int Finish(std::chrono::milliseconds limit = 20s) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      ReadSome(50);
    }
    exited_ = true;
    while (ReadSome(100)) {
    }
    return status;
  }
  const std::string& shown() const { return shown_; }

 private:
  static struct termios DefaultSettings() {
    struct termios t {};
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) {
      int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
      if (slave >= 0) {
        tcgetattr(slave, &t);
        close(slave);
      }
    }
    if (master >= 0) close(master);
    return t;
  }

  bool ReadSome(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0 || !(p.revents & POLLIN)) return false;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    shown_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  bool exited_ = false;
  tcflag_t initial_flags_ = 0;
  std::string shown_;
};

TEST(LoginPtyTest, TokenTypedAtTheTerminalIsNotShownAndEchoComesBack) {
  FakeNotion fake(QUILLET_LOOPBACK_PORT);
  fake.OnFixture("GET", "/v1/users/me", "user_me.json");
  TempDir home;
  LoginPty run(home);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.initial_flags() & ECHO);
  ASSERT_TRUE(run.WaitFor("Paste your integration token: ")) << run.shown();
  ASSERT_TRUE(run.WaitForEchoOff()) << "echo stayed on while the token is typed";

  run.Type("secret_typed_at_terminal\n");
  int status = run.Finish();
  ASSERT_NE(status, -1) << run.shown();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.shown();

  EXPECT_EQ(run.shown().find("secret_typed_at_terminal"), std::string::npos) << run.shown();
  // The newline the user typed was not echoed, so the program writes one itself.
  EXPECT_EQ(run.shown(), "Paste your integration token: \r\n✓ Logged in to Northwind Studio\r\n");
  EXPECT_EQ(run.flags(), run.initial_flags());

  auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Header("authorization"), "Bearer secret_typed_at_terminal");
  EXPECT_NE(ReadFile(home.path() + "/quillet/config.json").find("\"secret_typed_at_terminal\""),
            std::string::npos);
}

TEST(LoginPtyTest, InterruptAtThePromptRestoresEcho) {
  TempDir home;
  LoginPty run(home);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.WaitFor("Paste your integration token: ")) << run.shown();
  ASSERT_TRUE(run.WaitForEchoOff());

  run.Type("half_a_tok");
  run.Type("\x03");  // Ctrl-C
  int status = run.Finish();
  ASSERT_NE(status, -1) << run.shown();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << run.shown();
  EXPECT_EQ(run.shown().find("half_a_tok"), std::string::npos) << run.shown();
  EXPECT_EQ(run.flags(), run.initial_flags());
}

}  // namespace
}  // namespace quillet::testing
