// Runs the built program on a pseudo-terminal and through a pipe: colour only on a terminal,
// and not there either when NO_COLOR or TERM=dumb says so; tables fitted to the terminal;
// long output through the pager.
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "content/block_samples.h"
#include "support/fake_notion.h"
#include "support/lines.h"
#include "support/temp_dir.h"
#include "util/display_width.h"

namespace quillet::testing {
namespace {

// What one run of the program left behind. A default Run, with status -1, is also what the runners
// return when the fork or pipe fails, so a check for status 0 catches that too.
struct Run {
  std::string out;  // stdout and stderr together
  int status = -1;
};

// Drops a "\r" only when "\n" follows it directly, so "a\r\nb\rc" becomes "a\nb\rc". Lone carriage
// returns must survive, because the progress test counts them to find each redraw.
std::string Normalized(std::string s) {
  // The terminal driver turns "\n" into "\r\n".
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') continue;
    out += s[i];
  }
  return out;
}

// Runs in the forked child and never returns. The program gets exactly the variables in env and
// nothing of the test runner's own environment, so a NO_COLOR or PAGER set outside cannot change a
// result.
[[noreturn]] void ExecBinary(const char* binary, const std::vector<std::string>& args,
                             const std::map<std::string, std::string>& env) {
  std::vector<std::string> storage;
  for (const auto& [k, v] : env) storage.push_back(k + "=" + v);
  // The pointers are taken in a second loop, once storage has stopped growing. A push_back that
  // reallocates would move the strings and leave earlier pointers dangling. argv below is built
  // the same way.
  std::vector<char*> envp;
  for (auto& s : storage) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_storage{binary};
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argv_storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  // execve comes back only when it has failed. The child then leaves through _exit with 127, the
  // status a shell gives for a command it cannot find, without running the exit handlers or
  // flushing the stdio buffers copied from the test process.
  execve(binary, argv.data(), envp.data());
  _exit(127);
}

// The exit status of the child, or -1 if a signal ended it. The wait is repeated when a signal
// interrupts it, so the child is still reaped and status is filled in before it is read.
int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Collects everything until no writer is left, so both runners call it before Wait. With the order
// reversed, a child that fills the pipe or terminal buffer would block in write while the test
// waits for it to exit.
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

// A terminal of `columns` x `rows` (0 x 0: a size nobody set).
Run OnTerminal(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
               const char* binary, unsigned short columns = 0, unsigned short rows = 0) {
  int master = -1;
  struct winsize size {};
  size.ws_col = columns;
  size.ws_row = rows;
  // The child gets the new terminal as its stdin, stdout and stderr, and the parent keeps the
  // master side. The size is passed here so that it is already in place when the program first
  // asks for it.
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid < 0) return {};
  // ExecBinary does not return, so everything below runs in the parent only.
  if (pid == 0) ExecBinary(binary, args, env);
  Run run;
  run.out = Normalized(ReadAll(master));
  // The master stays open until the output is read to its end; closing it sooner would hang up the
  // terminal under the running program.
  close(master);
  run.status = Wait(pid);
  return run;
}

Run ThroughPipe(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                const char* binary) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    // Both streams go into one pipe, so an unexpected message on stderr shows up in the compared
    // text. stdin is left as the test's own.
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    ExecBinary(binary, args, env);
  }
  // The parent has to give up its copy of the write end: while it is open, ReadAll never sees end
  // of file, even after the child has exited.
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
    // Setting a callback replaces the library's own socket options. SO_REUSEADDR alone lets the
    // bind succeed over connections left in TIME_WAIT, while on Linux a port with a live listener
    // still refuses it.
    server_.set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Replies are looked up by method and path, such as "GET /v1/users/me"; the query string plays
    // no part. A request nobody scripted gets 404 with an empty JSON object. A delay is slept
    // through before the reply is made.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
      if (auto delay = delays_.find(req.method + " " + req.path); delay != delays_.end())
        std::this_thread::sleep_for(std::chrono::milliseconds(delay->second));
      auto it = replies_.find(req.method + " " + req.path);
      res.status = it == replies_.end() ? 404 : 200;
      res.set_content(it == replies_.end() ? std::string("{}") : it->second, "application/json");
    };
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    // Another process may hold the port, so binding is retried every 50 ms for up to a minute. On
    // giving up, bound_ stays false and no thread is started, which is why each test asserts
    // bound() first.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!server_.bind_to_port("127.0.0.1", QUILLET_LOOPBACK_PORT)) {
      if (std::chrono::steady_clock::now() > deadline) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    bound_ = true;
    // listen_after_bind blocks until the server is stopped, so it needs its own thread. The
    // constructor then waits until the server is running, so a program started right afterwards
    // finds it answering.
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop() makes the listening call return, and only then can the join finish. The thread is
  // joined before the maps its handler reads are destroyed. It is not joinable when the bind
  // failed.
  ~ExclusiveLoopbackService() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  bool bound() const { return bound_; }
  // Set before the program runs; the server thread only reads it.
  void On(const std::string& method_and_path, std::string body, int delay_ms = 0) {
    replies_[method_and_path] = std::move(body);
    // Only a positive delay gets an entry; the handler sleeps only for keys it finds here.
    if (delay_ms > 0) delays_[method_and_path] = delay_ms;
  }

 private:
  httplib::Server server_;
  // Keyed by method, one space and path; delays_ uses the same keys and holds milliseconds.
  std::map<std::string, std::string> replies_;
  std::map<std::string, int> delays_;
  std::thread thread_;
  bool bound_ = false;
};

// The complete environment of a run. HOME and XDG_CONFIG_HOME both point into the temporary
// directory, so no real profile is read, and TERM names a terminal with colour. PATH is the one
// variable copied from the test's own environment.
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
  // The bold heading closes its colour after the newline, while the cyan labels close theirs
  // before the value. Labels are padded to 16 columns: "ID:" plus 13 spaces, "Workspace:" plus 6.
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

  // CLICOLOR_FORCE colours a pipe as the terminal is coloured.
  auto forced_env = env;
  forced_env["CLICOLOR_FORCE"] = "1";
  EXPECT_EQ(ThroughPipe({"user", "me"}, forced_env, QUILLET_LOOPBACK_BINARY).out, tty.out);

  // TERM replaces the value in env and NO_COLOR is added to it. Comparing with the piped bytes
  // proves that no escape sequence of any kind is left.
  for (auto [name, value] : {std::pair{"NO_COLOR", "1"}, std::pair{"TERM", "dumb"}}) {
    auto off = env;
    off[name] = value;
    auto plain = OnTerminal({"user", "me"}, off, QUILLET_LOOPBACK_BINARY);
    EXPECT_EQ(plain.out, piped.out) << name;
  }

  // Only the table's header is coloured; rule and rows stay plain. On a terminal the
  // emoji counts two columns ("📄 page" takes 7).
  auto table = OnTerminal({"search"}, env, QUILLET_LOOPBACK_BINARY);
  EXPECT_EQ(table.status, 0) << table.out;
  // Each header cell is coloured separately, with its padding and the two-space gap inside the
  // colour. "TYPE" gets 5 spaces: 3 to reach the 7 columns of "📄 page" and 2 for the gap. The
  // timestamp is cut to its date.
  EXPECT_EQ(table.out,
            "\x1b[1;37mTYPE     \x1b[0m\x1b[1;37mTITLE  \x1b[0m\x1b[1;37mID  \x1b[0m"
            "\x1b[1;37mLAST EDITED  \x1b[0m\n"
            "───────  ─────  ──  ───────────  \n"
            "📄 page  Hello  p1  2024-03-05   \n");
}

// Removes colour sequences, so "\x1b[1;37mTYPE" becomes "TYPE". It skips from the escape to the
// next "m", which fits colour codes only; a sequence ending in another letter would take visible
// text with it.
std::string WithoutEscapes(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\x1b') {
      while (i < s.size() && s[i] != 'm') ++i;
      // i stands on the "m" here, and the loop's own step moves past it.
      continue;
    }
    out += s[i];
  }
  return out;
}

TEST(LoopbackTables, AQueryTableFitsSixtyColumnsAndAPipeGetsTheUsualBytes) {
  ExclusiveLoopbackService service;
  ASSERT_TRUE(service.bound());
  service.On("GET /v1/databases/db100000000000000000000000000001",
             R"({"object":"database","id":"db1","properties":{"Name":{"type":"title"},)"
             R"("Notes":{"type":"rich_text"},"Tag":{"type":"rich_text"}}})");
  // The text is pasted into the JSON as it is, so callers write JSON escapes themselves:
  // "first\\nsecond" in C++ arrives as \n in the JSON and becomes a real line break in the value.
  auto text = [](const char* t) {
    return std::string(R"({"type":"rich_text","rich_text":[{"plain_text":")") + t + "\"}]}";
  };
  auto row = [&](const char* name, const char* notes, const char* tag) {
    return std::string(R"({"object":"page","id":"r","properties":{"Name":{"type":"title",)") +
           R"("title":[{"plain_text":")" + name + "\"}]},\"Notes\":" + text(notes) +
           ",\"Tag\":" + text(tag) + "}}";
  };
  // Too long for the notes column in both settings, the 60-column terminal and the pipe's cap of
  // 60, so both have to cut it.
  const std::string long_notes(90, 'n');
  service.On("POST /v1/databases/db100000000000000000000000000001/query",
             R"({"object":"list","has_more":false,"next_cursor":null,"results":[)" +
                 row("Plan the launch", long_notes.c_str(), "a") + "," +
                 row("日本語のタイトル", "first\\nsecond", "絵文字") + "," +
                 row("👩‍💻 Review", "short", "🇩🇪") + "]}");
  TempDir dir;
  const auto env = LoopbackEnv(dir);

  // The seven lines of output fit in 40 rows, so no pager steps in.
  auto tty = OnTerminal({"db", "query", "db100000000000000000000000000001"}, env,
                        QUILLET_LOOPBACK_BINARY, 60, 40);
  EXPECT_EQ(tty.status, 0) << tty.out;
  const auto lines = Lines(WithoutEscapes(tty.out));
  ASSERT_EQ(lines.size(), 7u) << tty.out;  // header, rule, 3 rows, blank, count: one line a row
  // Header, rule and the three rows all fill the 60 columns exactly, trailing padding included.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(util::DisplayWidth(lines[i]), 60u) << lines[i];
  // The notes column starts at the same column on every line, wide characters or not.
  const std::size_t notes_at = util::DisplayWidth(lines[0].substr(0, lines[0].find("Notes")));
  // Positions are compared as display width because byte offsets differ from row to row:
  // "日本語のタイトル" is 24 bytes but 16 columns wide.
  EXPECT_EQ(util::DisplayWidth(lines[2].substr(0, lines[2].find("nnn"))), notes_at);
  EXPECT_EQ(util::DisplayWidth(lines[3].substr(0, lines[3].find("first"))), notes_at);
  EXPECT_EQ(util::DisplayWidth(lines[4].substr(0, lines[4].find("short"))), notes_at);
  // The cut ends in an ellipsis, and the two-space gap and the Tag cell still follow it.
  EXPECT_NE(lines[2].find("n…  a"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("first⏎second"), std::string::npos) << lines[3];
  EXPECT_EQ(lines[6], "3 row(s)");

  // COLUMNS wins over the terminal's own answer.
  auto narrow_env = env;
  narrow_env["COLUMNS"] = "40";
  auto narrow = OnTerminal({"db", "query", "db100000000000000000000000000001"}, narrow_env,
                           QUILLET_LOOPBACK_BINARY, 60, 40);
  EXPECT_EQ(util::DisplayWidth(Lines(WithoutEscapes(narrow.out))[0]), 40u) << narrow.out;

  // A pipe: byte widths capped at 60 as always; the line break is the one change.
  auto piped = ThroughPipe({"db", "query", "db100000000000000000000000000001"}, env,
                           QUILLET_LOOPBACK_BINARY);
  EXPECT_EQ(piped.status, 0) << piped.out;
  // The rule for one column and its gap. "─" takes three bytes in UTF-8, so it is appended as a
  // string n times.
  auto rule = [](int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += "─";
    return r + "  ";
  };
  EXPECT_EQ(piped.out, "Name" + std::string(20, ' ') + "  Notes" + std::string(55, ' ') +
                           "  Tag        \n" + rule(24) + rule(60) + rule(9) + "\n" +
                           "Plan the launch" + std::string(9, ' ') + "  " + std::string(59, 'n') +
                           "…  a" + std::string(8, ' ') + "  \n" + "日本語のタイトル" +
                           std::string(16, ' ') + "  first⏎second" + std::string(48, ' ') +
                           "  絵文字" + std::string(6, ' ') + "  \n" + "👩‍💻 Review" +
                           std::string(14, ' ') + "  short" + std::string(55, ' ') + "  🇩🇪" +
                           std::string(7, ' ') + "  \n\n3 row(s)\n");
}

// A pager that records what it was given and the LESS it saw.
std::string FakePager(const TempDir& dir, const std::string& name) {
  // The script finds its own directory through $0, so its recordings land beside it as name.in and
  // name.less. It reads all its input before it prints PAGED, so the program never meets a closed
  // pipe here.
  return dir.Write(name,
                   "#!/bin/sh\ncat > \"$(dirname \"$0\")/" + name +
                       ".in\"\n"
                       "printf '%s' \"$LESS\" > \"$(dirname \"$0\")/" +
                       name +
                       ".less\"\n"
                       "echo PAGED\n",
                   0755);
}

TEST(Pager, LongOutputOnATerminalGoesThroughThePagerTheRuleChooses) {
  TempDir dir;
  const std::string fake = FakePager(dir, "fake");
  FakePager(dir, "less");  // "less" on PATH, for the default
  // The temporary directory comes first on PATH, so a plain "less" finds the fake and not the
  // system's. LESS is not set here, so the "FRX" expected below can only come from the program.
  std::map<std::string, std::string> base{{"HOME", dir.path()},
                                          {"XDG_CONFIG_HOME", dir.path()},
                                          {"TERM", "xterm"},
                                          {"PATH", dir.path() + ":/usr/bin:/bin"}};
  // Output through a pipe is not paged, which makes this the reference text for every run below.
  const std::string help = ThroughPipe({"help"}, base, QUILLET_BINARY).out;
  // Makes sure the text overflows the 20-row terminals; otherwise the cases that expect a pager
  // would prove nothing.
  ASSERT_GT(std::count(help.begin(), help.end(), '\n'), 30);

  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    unsigned short rows;
    const char* pager;  // the one that ran; null: none
    const char* less;   // the LESS it saw
  };
  // The losing choice is made visible: if /bin/false were picked over QUILLET_PAGER, the terminal
  // would show nothing. The empty QUILLET_PAGER is set beside a working PAGER to show that empty
  // means no pager, not "try the next one".
  const Case cases[] = {
      {"QUILLET_PAGER first",
       {{"QUILLET_PAGER", fake}, {"PAGER", "/bin/false"}},
       20,
       "fake",
       "FRX"},
      {"then PAGER", {{"PAGER", fake}}, 20, "fake", "FRX"},
      {"then less; LESS kept when set", {{"LESS", "-S"}}, 20, "less", "-S"},
      {"empty QUILLET_PAGER: none", {{"QUILLET_PAGER", ""}, {"PAGER", fake}}, 20, nullptr, ""},
      {"output that fits: none", {{"QUILLET_PAGER", fake}}, 200, nullptr, ""},
      {"a pager that does not exist: output as usual",
       {{"QUILLET_PAGER", "/nonexistent/p"}},
       20,
       nullptr,
       ""},
  };
  for (const auto& c : cases) {
    // Recordings of the case before must go, or an old file would pass for a pager run now, or
    // fail a case that expects none. Removing a file that is not there does no harm.
    for (const char* name : {"fake", "less"}) {
      std::remove(dir.File(std::string(name) + ".in").c_str());
      std::remove(dir.File(std::string(name) + ".less").c_str());
    }
    auto env = base;
    for (const auto& [k, v] : c.env) env[k] = v;
    auto run = OnTerminal({"help"}, env, QUILLET_BINARY, 80, c.rows);
    EXPECT_EQ(run.status, 0) << c.what;
    if (c.pager == nullptr) {
      EXPECT_EQ(run.out, help) << c.what;  // straight to the terminal
      EXPECT_FALSE(std::filesystem::exists(dir.File("fake.in"))) << c.what;
      EXPECT_FALSE(std::filesystem::exists(dir.File("less.in"))) << c.what;
    } else {
      // Only the pager's own line reaches the terminal; the help text went to its input instead,
      // complete and unchanged.
      EXPECT_EQ(run.out, "PAGED\n") << c.what;
      EXPECT_EQ(ReadFile(dir.File(std::string(c.pager) + ".in")), help) << c.what;
      EXPECT_EQ(ReadFile(dir.File(std::string(c.pager) + ".less")), c.less) << c.what;
    }
  }
  // --no-pager, wherever it stands.
  auto with_fake = base;
  with_fake["QUILLET_PAGER"] = fake;
  EXPECT_EQ(OnTerminal({"help", "--no-pager"}, with_fake, QUILLET_BINARY, 80, 20).out, help);
  // The last case of the loop removed fake.in and ran no pager, so a file here could only come
  // from the run just above.
  EXPECT_FALSE(std::filesystem::exists(dir.File("fake.in")));

  // A reader that quits early ends nothing badly: the rest of the output is dropped quietly.
  auto quits = base;
  // head prints one line and exits with most of the text unread, so the terminal shows just the
  // first line of the help.
  quits["QUILLET_PAGER"] = "head -n 1";
  auto early = OnTerminal({"help"}, quits, QUILLET_BINARY, 80, 20);
  EXPECT_EQ(early.status, 0) << early.out;
  EXPECT_EQ(early.out, help.substr(0, help.find('\n') + 1));

  // Never for a pipe.
  auto env = base;
  env["QUILLET_PAGER"] = fake;
  EXPECT_EQ(ThroughPipe({"help"}, env, QUILLET_BINARY).out, help);
  EXPECT_FALSE(std::filesystem::exists(dir.File("fake.in")));
}

// The pager command is shell text, as git runs it: quoted words reach the pager as words.
TEST(Pager, TheCommandIsRunByTheShell) {
  TempDir dir;
  // printf repeats its format for each argument, so two arguments come out as "[-x  y][-S]" and
  // the word boundaries can be seen.
  const std::string pager =
      dir.Write("args-pager",
                "#!/bin/sh\nprintf '[%s]' \"$@\" > \"$(dirname \"$0\")/args\"\n"
                "cat > /dev/null\necho PAGED\n",
                0755);
  std::map<std::string, std::string> env{{"HOME", dir.path()},
                                         {"XDG_CONFIG_HOME", dir.path()},
                                         {"TERM", "xterm"},
                                         {"PATH", dir.path() + ":/usr/bin:/bin"}};
  struct Case {
    std::string pager;
    const char* args;  // as the pager got them; null: no pager ran
  };
  // The two spaces inside the quotes survive only if a shell does the splitting, and "| cat" works
  // only if a shell builds the pipeline. The first command is found through PATH, the second by
  // its full path.
  const Case cases[] = {
      {"args-pager \"-R\"", "[-R]"},
      {pager + " '-x  y' -S", "[-x  y][-S]"},
      {"args-pager -R | cat", "[-R]"},
      {"no-such-pager -R", nullptr},  // output as usual
  };
  const std::string help = ThroughPipe({"help"}, env, QUILLET_BINARY).out;
  for (const auto& c : cases) {
    // Without this, the arguments recorded by the case before could satisfy the check.
    std::remove(dir.File("args").c_str());
    env["PAGER"] = c.pager;
    auto run = OnTerminal({"help"}, env, QUILLET_BINARY, 80, 20);
    EXPECT_EQ(run.status, 0) << c.pager;
    if (c.args == nullptr) {
      EXPECT_EQ(run.out, help) << c.pager;
    } else {
      EXPECT_EQ(run.out, "PAGED\n") << c.pager;
      EXPECT_EQ(ReadFile(dir.File("args")), c.args) << c.pager;
    }
  }
}

// A reader who quits the pager ends the command as a closed pipe does: quietly, and without
// asking the service for pages nobody will read.
TEST(Pager, QuittingThePagerStopsTheRequests) {
  FakeNotion fake(QUILLET_LOOPBACK_PORT);
  const boost::json::value result = FixtureJson("search_results.json").at("results").at(0);
  std::atomic<int> pages = 0;  // counted on the fake's thread
  fake.OnCall("POST", "/v1/search",
              [&pages, &result](const RecordedRequest&) {
                // The first request is page 1 and is answered with cursor "c2". The list ends at
                // page 100, so a program that ignores the closed pager still finishes, and fails
                // on the request count instead of running forever.
                const int page = ++pages;
                // Twenty copies of one result, so each page gives the pager far more lines than
                // the one it wants.
                boost::json::array results(20, result);
                Reply reply;
                reply.body = boost::json::serialize(
                    boost::json::object{{"object", "list"},
                                        {"results", results},
                                        {"has_more", page < 100},
                                        {"next_cursor", "c" + std::to_string(page + 1)}});
                return reply;
              })
      .Repeatedly();
  fake.SkipVerify();
  TempDir dir;
  auto env = LoopbackEnv(dir);
  env["QUILLET_PAGER"] = "head -n 1";
  auto run = OnTerminal({"search", "--all", "-f", "ndjson"}, env, QUILLET_LOOPBACK_BINARY, 80, 20);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
  // Some pages may be fetched before a write finds the pager gone, so the limit leaves room for
  // them while staying far below the full 100.
  EXPECT_LT(pages.load(), 10);
}

// A command slower than half a second shows its progress line on the terminal: it appears,
// updates, and is erased before the output. Through a pipe none of it is written.
TEST(LoopbackProgress, OnATerminalOnly) {
  using content::samples::ListReply;
  using content::samples::WithId;
  ExclusiveLoopbackService service;
  ASSERT_TRUE(service.bound());
  // The ids a and b are known only after this first reply, so the run takes at least 300 + 600 =
  // 900 ms, well past the half second.
  service.On("GET /v1/blocks/aa000000000000000000000000000001/children",
             ListReply({WithId("a", "toggle", "A", true), WithId("b", "toggle", "B", true)}), 300);
  service.On("GET /v1/blocks/a/children", ListReply({WithId("a1", "paragraph", "A1")}), 300);
  service.On("GET /v1/blocks/b/children",
             ListReply({WithId("b1", "paragraph", "B1"), WithId("b2", "paragraph", "B2")}), 600);
  TempDir dir;
  auto env = LoopbackEnv(dir);
  // Without colour, the terminal's text after the progress line can be compared byte for byte with
  // the piped output.
  env["NO_COLOR"] = "1";
  const std::vector<std::string> args{"block", "list", "aa000000000000000000000000000001",
                                      "--depth", "2"};

  auto piped = ThroughPipe(args, env, QUILLET_LOOPBACK_BINARY);
  EXPECT_EQ(piped.status, 0) << piped.out;
  EXPECT_EQ(piped.out, "▸ A\n  A1\n▸ B\n  B1\n  B2\n");

  auto tty = OnTerminal(args, env, QUILLET_LOOPBACK_BINARY);
  EXPECT_EQ(tty.status, 0) << tty.out;
  std::size_t lines = 0;
  // Each redraw begins with a carriage return, so counting this prefix counts the times the line
  // was drawn. Two or more means it was updated, not just shown.
  for (auto at = tty.out.find("\rReading blocks: "); at != std::string::npos;
       at = tty.out.find("\rReading blocks: ", at + 1))
    ++lines;
  EXPECT_GE(lines, 2u) << tty.out;
  // The final count is a, b, a1, b1 and b2, from three requests: the root's children, a's and b's.
  // Whatever follows the last comma is left unchecked.
  EXPECT_NE(tty.out.find("\rReading blocks: 5 blocks, 3 requests, "), std::string::npos) << tty.out;
  const auto erased = tty.out.rfind('\r');
  // If no carriage return was found, erased + 1 would wrap to 0 and the next check would compare
  // the whole output.
  ASSERT_NE(erased, std::string::npos);
  EXPECT_EQ(tty.out.substr(erased + 1), piped.out) << tty.out;
  // Between the last two carriage returns there may be nothing but spaces: the search for the
  // first other character, started just after the earlier one, has to stop at the later one. That
  // is the line being blanked before the output is written over it.
  EXPECT_EQ(tty.out.find_first_not_of(' ', tty.out.rfind('\r', erased - 1) + 1), erased) << tty.out;
}

}  // namespace
}  // namespace quillet::testing
