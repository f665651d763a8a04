// The generated completion scripts, loaded into real shells with the built program on PATH.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/process.h"
#include "support/temp_dir.h"

namespace quillet::cli {
namespace {

using quillet::testing::ProcessOptions;
using quillet::testing::ProcessResult;
using quillet::testing::RunProcess;

const char kPageVerbs[] = "create delete edit link list move open props restore set unlink view";

// QUILLET_BINARY must contain a slash: without one, rfind gives npos and the whole name would come
// back instead of a directory.
std::string BinaryDir() {
  std::string path = QUILLET_BINARY;
  return path.substr(0, path.rfind('/'));
}

// The directory of the built program comes first in PATH, so the `quillet` calls inside a
// completion script reach it before any installed copy.
ProcessOptions WithBinaryOnPath() {
  ProcessOptions o;
  o.env["PATH"] = BinaryDir() + ":/usr/local/bin:/usr/bin:/bin";
  o.timeout_ms = 20000;
  return o;
}

// Lets a test leave out a shell that the machine lacks instead of failing on it.
bool Installed(const char* path) { return access(path, X_OK) == 0; }

// Sets up the words of a command line as bash does for a completion function and prints
// the candidates it produced, one per line.
ProcessResult BashComplete(const std::string& flavour, const std::string& words,
                           const ProcessOptions& options = WithBinaryOnPath()) {
  std::string script = "source <(quillet completion bash" + flavour +
                       ") || exit 3\n"
                       "COMP_WORDS=(" +
                       words +
                       ")\n"
                       "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
                       "COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE}\n"
                       "__quillet_complete\n"
                       "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  return RunProcess({"/bin/bash", "--norc", "-c", script}, options);
}

// Newlines become spaces and trailing ones are dropped, so "csv\njson\n" compares equal to "csv
// json".
std::string Joined(const std::string& lines) {
  std::string out;
  for (char c : lines) out += c == '\n' ? ' ' : c;
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// COMP_TYPE is not set by BashComplete, so bare names are expected even from the script that has
// descriptions. A word that matches nothing has to give an empty reply with status 0, not an
// error.
TEST(CompletionShell, BashOffersCommandsAndVerbs) {
  struct Case {
    std::string flavour, words, expected;
  };
  const Case cases[] = {
      {"", "quillet pa", "page"},
      {"", "quillet page ''", kPageVerbs},
      {"", "quillet -f json page vi", "view"},
      {"", "quillet page view --de", "--debug"},
      {" --no-descriptions", "quillet pa", "page"},
      {"", "quillet zz", ""},
  };
  for (const auto& c : cases) {
    ProcessResult r = BashComplete(c.flavour, c.words);
    ASSERT_EQ(r.status, 0) << c.words << "\n" << r.err;
    EXPECT_EQ(Joined(r.out), c.expected) << c.words;
  }
}

// 63 is the code of '?', which bash puts in COMP_TYPE when it lists the candidates after a
// repeated TAB. Only then are descriptions expected beside the names, and "l" is typed because it
// matches two verbs.
TEST(CompletionShell, BashListsDescriptionsOnSecondTab) {
  std::string script =
      "source <(quillet completion bash)\n"
      "COMP_WORDS=(quillet page l); COMP_CWORD=2; COMP_TYPE=63\n"
      "__quillet_complete\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
  ProcessResult r = RunProcess({"/bin/bash", "--norc", "-c", script}, WithBinaryOnPath());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "link  (Link a page via a relation property)\nlist  (List pages)\n");
}

// zsh's completion system needs a line editor, so it is driven through a pseudo-terminal:
// type the words, TAB and a marker "@" (which keeps the space a completion adds), then turn
// the edited line into a command that prints it after "RESULT=". Reading stops at that
// printed line, which starts a line of its own (the echo of the command does not).
ProcessResult ZshComplete(const std::string& typed,
                          const ProcessOptions& options = WithBinaryOnPath()) {
  quillet::testing::TempDir dir;
  std::string driver =
      "zmodload zsh/zpty || exit 3\n"
      "zpty z 'TERM=dumb zsh -f -i'\n"
      "zpty -w z 'PS1=\"> \"; autoload -U compinit; compinit -u -D; "
      "source <(quillet completion zsh)'\n"
      "zpty -w -n z $'" +
      typed +
      "\\t@'\n"
      "zpty -w -n z $'\\C-aprint -r -- \"RESULT=\\C-e\"\\n'\n"
      "out=''\n"
      "integer tries=0\n"
      "while (( tries++ < 200 )); do\n"
      "  if zpty -r -t z chunk; then out+=$chunk; [[ $out == *$'\\n'RESULT=quillet*$'\\n'* ]] && break;\n"
      "  else sleep 0.05; fi\n"
      "done\n"
      "zpty -d z\n"
      "print -r -- \"${out//$'\\r'/}\"\n";
  std::string path = dir.Write("driver.zsh", driver);
  return RunProcess({"/usr/bin/zsh", "-f", path}, options);
}

// Takes the text after the last "\nRESULT=", which is 8 characters long, up to the next newline.
// Without the marker the result is "", so a comparison with an expected line fails instead of
// throwing.
std::string ResultLine(const std::string& out) {
  auto at = out.rfind("\nRESULT=");
  if (at == std::string::npos) return "";
  auto end = out.find('\n', at + 1);
  return out.substr(at + 8, end - at - 8);
}

TEST(CompletionShell, ZshCompletesInItsLineEditor) {
  if (!Installed("/usr/bin/zsh")) GTEST_SKIP() << "zsh is not installed";
  ProcessResult unique = ZshComplete("quillet pa");
  ASSERT_EQ(unique.status, 0) << unique.err;
  // The completion adds "ge" and a space, and the marker typed after the TAB shows that the space
  // is there.
  EXPECT_EQ(ResultLine(unique.out), "quillet page @") << unique.out;

  // Several candidates: zsh lists each verb with its description.
  ProcessResult listed = ZshComplete("quillet page ");
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("view     -- View a page's content"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("unlink   -- Remove a relation link from a page"), std::string::npos);
  // The same line as above for another reason: with several candidates nothing is inserted, and
  // the space is the one typed.
  EXPECT_EQ(ResultLine(listed.out), "quillet page @");
}

// With -n a shell parses the script without running it. A shell that is not installed is passed
// over, so this test can succeed having checked fewer than three.
TEST(CompletionShell, ScriptsAreValidForEveryShell) {
  struct Case {
    const char* shell;
    const char* check;
  };
  const Case cases[] = {{"/bin/bash", "-n"}, {"/usr/bin/zsh", "-n"}, {"/usr/bin/fish", "-n"}};
  for (const auto& c : cases) {
    if (!Installed(c.shell)) continue;
    // The last path component doubles as the argument of `quillet completion`: "/usr/bin/zsh"
    // gives "zsh".
    std::string name = std::string(c.shell).substr(std::string(c.shell).rfind('/') + 1);
    for (bool descriptions : {true, false}) {
      std::vector<std::string> argv = {"quillet", "completion", name};
      if (!descriptions) argv.push_back("--no-descriptions");
      ProcessResult gen = RunProcess(argv, WithBinaryOnPath());
      ASSERT_EQ(gen.status, 0) << name << gen.err;
      quillet::testing::TempDir dir;
      std::string file = dir.Write("script", gen.out);
      ProcessResult check = RunProcess({c.shell, c.check, file}, WithBinaryOnPath());
      EXPECT_EQ(check.status, 0) << name << descriptions << ": " << check.err;
    }
  }
}

// `complete -C` prints the candidates fish would offer for a command line, each followed by a tab
// and its description.
TEST(CompletionShell, FishCompletesThroughItsOwnMachinery) {
  if (!Installed("/usr/bin/fish")) GTEST_SKIP() << "fish is not installed";
  ProcessResult r = RunProcess(
      {"/usr/bin/fish", "--no-config", "-c",
       "quillet completion fish | source; complete -C 'quillet pa'; complete -C 'quillet page vi'"},
      WithBinaryOnPath());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "page\tWork with Notion pages\nview\tView a page's content\n");
}

// Two saved profiles and no token in the environment, so nothing asks the service.
struct WithProfiles {
  // Both members are initialised before this body runs, so the entries set here are added to the
  // PATH and timeout from WithBinaryOnPath. Only "work" has a workspace_name, which is why fish is
  // expected to describe that profile and not "default".
  WithProfiles() {
    dir.Write("quillet/config.json",
              R"({"current_profile":"work","profiles":{"default":{"token":"a"},)"
              R"("work":{"token":"b","workspace_name":"Work"}}})",
              0600);
    options.env["XDG_CONFIG_HOME"] = dir.path();
    options.env["NOTION_TOKEN"] = "";
  }
  // The options hold just the path of this directory, so the whole object must stay alive while
  // the shells run.
  quillet::testing::TempDir dir;
  ProcessOptions options = WithBinaryOnPath();
};

TEST(CompletionShell, FlagValuesAndProfileNamesInEveryShell) {
  WithProfiles profiles;
  struct Case {
    std::string words, expected;
  };
  const Case bash_cases[] = {
      {"quillet db export x --format ''", "csv json md ndjson"},
      {"quillet search --type d", "database"},
      {"quillet page view x -f t", "table text"},
      {"quillet auth switch ''", "default work"},
      {"quillet auth login --profile w", "work"},
  };
  for (const auto& c : bash_cases) {
    ProcessResult r = BashComplete("", c.words, profiles.options);
    ASSERT_EQ(r.status, 0) << c.words << "\n" << r.err;
    EXPECT_EQ(Joined(r.out), c.expected) << c.words;
  }

  if (Installed("/usr/bin/zsh")) {
    EXPECT_EQ(ResultLine(ZshComplete("quillet search --type d", profiles.options).out),
              "quillet search --type database @");
    EXPECT_EQ(ResultLine(ZshComplete("quillet auth switch w", profiles.options).out),
              "quillet auth switch work @");
  }
  if (Installed("/usr/bin/fish")) {
    ProcessResult r = RunProcess(
        {"/usr/bin/fish", "--no-config", "-c",
         "quillet completion fish | source; complete -C 'quillet db export x --format '; "
         "complete -C 'quillet auth switch '; complete -C 'quillet search --type=p'"},
        profiles.options);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "csv\njson\nmd\nndjson\ndefault\nwork\tWork\n--type=page\n");
  }
}

}  // namespace
}  // namespace quillet::cli
