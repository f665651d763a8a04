// Runs the built program on a pseudo-terminal and through a pipe: colour only on a terminal,
// and not there either when NO_COLOR or TERM=dumb says so.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "content/block_samples.h"
#include "support/fake_notion.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

struct Run {
  std::string out;  // stdout and stderr together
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

[[noreturn]] void ExecBinary(const char* binary, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env) {
  std::vector<std::string> storage;
  for (const auto& [k, v] : env) storage.push_back(k + "=" + v);
  std::vector<char*> envp;
  for (auto& s : storage) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_storage{binary};
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  execve(binary, argv.data(), envp.data());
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
               const std::map<std::string, std::string>& env, const char* binary) {
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return {};
  if (pid == 0) ExecBinary(binary, args, env);
  Run run;
  run.out = Normalized(ReadAll(master));
  close(master);
  run.status = Wait(pid);
  return run;
}

Run ThroughPipe(const std::vector<std::string>& args,
                const std::map<std::string, std::string>& env, const char* binary) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    ExecBinary(binary, args, env);
  }
  close(fds[1]);
  Run run;
  run.out = ReadAll(fds[0]);
  close(fds[0]);
  run.status = Wait(pid);
  return run;
}

// The loopback program's fixed port, held exclusively for the whole test: without
// SO_REUSEPORT, so that no other fake on this port (another test process, another checkout)
// can take over some of the connections.
class ExclusiveLoopbackService {
 public:
  ExclusiveLoopbackService() {
    server_.set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      if (auto delay = delays_.find(req.method + " " + req.path); delay != delays_.end())
        std::this_thread::sleep_for(std::chrono::milliseconds(delay->second));
      auto it = replies_.find(req.method + " " + req.path);
      res.status = it == replies_.end() ? 404 : 200;
      res.set_content(it == replies_.end() ? std::string("{}") : it->second, "application/json");
    };
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!server_.bind_to_port("127.0.0.1", QUILLET_LOOPBACK_PORT)) {
      if (std::chrono::steady_clock::now() > deadline) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    bound_ = true;
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ExclusiveLoopbackService() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  bool bound() const { return bound_; }
  // Set before the program runs; the server thread only reads it.
  void On(const std::string& method_and_path, std::string body, int delay_ms = 0) {
    replies_[method_and_path] = std::move(body);
    if (delay_ms > 0) delays_[method_and_path] = delay_ms;
  }

 private:
  httplib::Server server_;
  std::map<std::string, std::string> replies_;
  std::map<std::string, int> delays_;
  std::thread thread_;
  bool bound_ = false;
};

std::map<std::string, std::string> LoopbackEnv(const TempDir& dir) {
  std::map<std::string, std::string> env{{"HOME", dir.path()},
                                         {"XDG_CONFIG_HOME", dir.path()},
                                         {"NOTION_TOKEN", "secret_test_token"},
                                         {"TERM", "xterm-256color"}};
  if (const char* path = std::getenv("PATH")) env["PATH"] = path;
  return env;
}

// One test holds the port for every run against the loopback program.
TEST(LoopbackColour, UserMeAndSearchOnATerminalAndThroughAPipe) {
  ExclusiveLoopbackService service;
  ASSERT_TRUE(service.bound());
  service.On("GET /v1/users/me", Fixture("user_me.json"));
  service.On("POST /v1/search",
             R"({"object":"list","results":[{"object":"page","id":"p1",)"
             R"("last_edited_time":"2024-03-05T10:00:00.000Z","properties":{"Name":)"
             R"({"type":"title","title":[{"plain_text":"Hello"}]}}}],"has_more":false})");
  TempDir dir;
  const auto env = LoopbackEnv(dir);

  auto tty = OnTerminal({"user", "me"}, env, QUILLET_LOOPBACK_BINARY);
  EXPECT_EQ(tty.status, 0) << tty.out;
  EXPECT_EQ(tty.out,
            "\x1b[1m🤖 Workspace Helper\n\x1b[0m"
            "\x1b[36mID:             \x1b[0m6704e624-9338-4232-a2d6-9f4495c1376f\n"
            "\x1b[36mWorkspace:      \x1b[0mNorthwind Studio\n");

  auto piped = ThroughPipe({"user", "me"}, env, QUILLET_LOOPBACK_BINARY);
  EXPECT_EQ(piped.status, 0) << piped.out;
  EXPECT_EQ(piped.out,
            "🤖 Workspace Helper\n"
            "ID:             6704e624-9338-4232-a2d6-9f4495c1376f\n"
            "Workspace:      Northwind Studio\n");

  for (auto [name, value] : {std::pair{"NO_COLOR", "1"}, std::pair{"TERM", "dumb"}}) {
    auto off = env;
    off[name] = value;
    auto plain = OnTerminal({"user", "me"}, off, QUILLET_LOOPBACK_BINARY);
    EXPECT_EQ(plain.out, piped.out) << name;
  }

  // Only the table's header is coloured; rule and rows stay plain.
  auto table = OnTerminal({"search"}, env, QUILLET_LOOPBACK_BINARY);
  EXPECT_EQ(table.status, 0) << table.out;
  EXPECT_EQ(table.out,
            "\x1b[1;37mTYPE       \x1b[0m\x1b[1;37mTITLE  \x1b[0m\x1b[1;37mID  \x1b[0m"
            "\x1b[1;37mLAST EDITED  \x1b[0m\n"
            "─────────  ─────  ──  ───────────  \n"
            "📄 page     Hello  p1  2024-03-05   \n");
}

// A command slower than half a second shows its progress line on the terminal: it appears,
// updates, and is erased before the output. Through a pipe none of it is written.
TEST(LoopbackProgress, OnATerminalOnly) {
  using content::samples::ListReply;
  using content::samples::WithId;
  ExclusiveLoopbackService service;
  ASSERT_TRUE(service.bound());
  service.On("GET /v1/blocks/root/children",
             ListReply({WithId("a", "toggle", "A", true), WithId("b", "toggle", "B", true)}), 300);
  service.On("GET /v1/blocks/a/children", ListReply({WithId("a1", "paragraph", "A1")}), 300);
  service.On("GET /v1/blocks/b/children",
             ListReply({WithId("b1", "paragraph", "B1"), WithId("b2", "paragraph", "B2")}), 600);
  TempDir dir;
  auto env = LoopbackEnv(dir);
  env["NO_COLOR"] = "1";
  const std::vector<std::string> args{"block", "list", "root", "--depth", "2"};

  auto piped = ThroughPipe(args, env, QUILLET_LOOPBACK_BINARY);
  EXPECT_EQ(piped.status, 0) << piped.out;
  EXPECT_EQ(piped.out, "▸ A\n  A1\n▸ B\n  B1\n  B2\n");

  auto tty = OnTerminal(args, env, QUILLET_LOOPBACK_BINARY);
  EXPECT_EQ(tty.status, 0) << tty.out;
  std::size_t lines = 0;
  for (auto at = tty.out.find("\rReading blocks: "); at != std::string::npos;
       at = tty.out.find("\rReading blocks: ", at + 1))
    ++lines;
  EXPECT_GE(lines, 2u) << tty.out;
  EXPECT_NE(tty.out.find("\rReading blocks: 5 blocks, 3 requests, "), std::string::npos) << tty.out;
  const auto erased = tty.out.rfind('\r');
  ASSERT_NE(erased, std::string::npos);
  EXPECT_EQ(tty.out.substr(erased + 1), piped.out) << tty.out;
  EXPECT_EQ(tty.out.find_first_not_of(' ', tty.out.rfind('\r', erased - 1) + 1), erased) << tty.out;
}

}  // namespace
}  // namespace quillet::testing
