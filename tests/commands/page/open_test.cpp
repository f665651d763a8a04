#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "commands/page/fake_opener.h"
#include "support/fake_notion.h"
#include "support/run_cli.h"

namespace quillet::testing {
namespace {

TEST(PageOpenTest, OpensTheWebAddressWithoutTokenOrRequest) {
  struct Case {
    std::string arg;
    std::string opened;
  };
  const std::string link =
      "https://www.notion.so/Launch-pricing-page-953f8bdd3f6040008de565ba24a56ee9?pvs=4";
  const Case cases[] = {
      {"953f8bdd3f6040008de565ba24a56ee9",
       "https://www.notion.so/953f8bdd3f6040008de565ba24a56ee9"},
      {"953f8bdd-3f60-4000-8de5-65ba24a56ee9",
       "https://www.notion.so/953f8bdd3f6040008de565ba24a56ee9"},
      {link, link},
      {"https://acme.notion.site/Public-953f8bdd3f6040008de565ba24a56ee9",
       "https://acme.notion.site/Public-953f8bdd3f6040008de565ba24a56ee9"},
      // Mentioning the domain is not enough to be handed over as typed: the opener would
      // visit another site or open a local file.
      {"https://evil.example/notion.so/953f8bdd3f6040008de565ba24a56ee9",
       "https://www.notion.so/953f8bdd3f6040008de565ba24a56ee9"},
  };
  FakeNotion fake;
  FakeOpener opener;
  for (const Case& c : cases) {
    auto r = RunCli(fake, {"page", "open", "--", c.arg}, opener.Options());
    EXPECT_EQ(r.status, 0) << c.arg << ": " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(opener.WaitForCall(), "1\n" + c.opened + "\n") << c.arg;
  }
  // Neither an ID nor a link: nothing is opened.
  for (const char* arg : {"/tmp/notion.so.desktop", "--help", "abc"}) {
    auto r = RunCli(fake, {"page", "open", "--", arg}, opener.Options());
    EXPECT_EQ(r.status, 1) << arg;
    EXPECT_EQ(r.err, "Error: not a Notion ID or link: \"" + std::string(arg) + "\"\n");
  }
  EXPECT_TRUE(fake.Requests().empty());
}

// --print (-n) prints the link and opens nothing; without an opener the link is printed
// too, and the run fails with a hint to --print.
TEST(PageOpenTest, PrintedLinkAndMissingOpener) {
  const std::string id = "953f8bdd3f6040008de565ba24a56ee9";
  const std::string url = "https://www.notion.so/" + id;
  FakeOpener opener;
  for (const char* flag : {"--print", "-n"}) {
    for (const char* group : {"page", "db"}) {
      auto r = RunCli({group, "open", id, flag}, opener.Options());
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, url + "\n");
      EXPECT_EQ(r.err, "");
    }
  }
  CliOptions options = opener.Options();
  options.env["PATH"] = "/nonexistent";
  auto r = RunCli({"page", "open", id}, options);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, url + "\n");
  EXPECT_EQ(r.err,
            "Error: exec: \"xdg-open\": executable file not found in $PATH\n"
            "  → The link is printed above; use --print (-n) to print it without opening\n");
}

// The built program in a pipe, as a script runs it: it ends at once, the pipe closes with it
// although the opener is still running, and the opener goes on to do its work afterwards.
TEST(PageOpenTest, TheProgramNeitherWaitsForTheOpenerNorLendsItsPipes) {
  FakeOpener opener("2");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    close(fds[1]);
    std::string path = "PATH=" + opener.Bin() + ":/usr/bin:/bin";
    std::string log = "OPENER_LOG=" + opener.Log();
    char* envp[] = {path.data(), log.data(), nullptr};
    char arg0[] = "quillet", arg1[] = "page", arg2[] = "open";
    char arg3[] = "953f8bdd-3f60-4000-8de5-65ba24a56ee9";
    char* argv[] = {arg0, arg1, arg2, arg3, nullptr};
    execve(QUILLET_BINARY, argv, envp);
    _exit(127);
  }
  close(fds[1]);
  std::string output;
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  // End of output came while the opener still sleeps: it holds none of our pipe.
  EXPECT_FALSE(std::filesystem::exists(opener.Log()));
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_EQ(output, "");
  EXPECT_EQ(opener.WaitForCall(), "1\nhttps://www.notion.so/953f8bdd3f6040008de565ba24a56ee9\n");
}

}  // namespace
}  // namespace quillet::testing
