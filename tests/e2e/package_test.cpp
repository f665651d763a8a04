// The release layout: `cmake --install` and the .deb put the program, one man page per
// command and the three completion files where a Linux system looks for them, and the
// installed program runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "cli/command.h"
#include "commands/root.h"
#include "faults/spawn.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

namespace fs = std::filesystem;

// Installs the built program in two ways, through cmake --install and by unpacking a .deb made by
// cpack, and puts both results through the same checks on the installed tree. Part of what must be
// there is derived, not listed: man page names come from walking the command tree, and the bash
// completion from the installed program's own output. Tools and the program run as child processes
// with a small environment and a two-minute limit, and the results land in temporary directories.
std::string BuildDir() { return fs::path(QUILLET_BINARY).parent_path().string(); }

// Looks in three fixed directories, in this order, and not in PATH. An empty result means not
// found, which the Debian test turns into a skip.
std::string Which(const std::string& name) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    fs::path p = fs::path(dir) / name;
    if (fs::exists(p)) return p.string();
  }
  return "";
}

std::map<std::string, std::string> Env() {
  return {{"PATH", "/usr/bin:/bin"}, {"HOME", "/nonexistent"}, {"NOTION_TOKEN", ""}};
}

SpawnResult RunTool(const std::vector<std::string>& argv) {
  SpawnOptions o;
  o.env = Env();
  o.timeout_ms = 120000;
  return Spawn(argv, o);
}

// A hidden command returns before its children are visited, so its whole subtree is left out.
// Spaces in a command's path become hyphens: "quillet page view" gives quillet-page-view.1.
std::set<std::string> ExpectedManPages() {
  std::set<std::string> pages;
  auto root = NewRootCmd();
  std::function<void(const cli::Command&)> walk = [&](const cli::Command& cmd) {
    if (cmd.hidden) return;
    std::string name = cmd.Path();
    for (auto& c : name)
      if (c == ' ') c = '-';
    pages.insert(name + ".1");
    for (const auto& child : cmd.children()) walk(*child);
  };
  walk(*root);
  return pages;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The installed tree under `prefix` (…/usr for the .deb) is complete and runs.
void ExpectInstalledTree(const fs::path& prefix) {
  auto bin = prefix / "bin" / "quillet";
  ASSERT_TRUE(fs::exists(bin)) << bin;
  auto version = RunTool({bin.string(), "--version"});
  EXPECT_EQ(version.exit_status, 0) << version.err;
  EXPECT_EQ(version.out.rfind("quillet version ", 0), 0u) << version.out;

  for (const char* file :
       {"share/bash-completion/completions/quillet", "share/zsh/site-functions/_quillet",
        "share/fish/vendor_completions.d/quillet.fish"})
    EXPECT_TRUE(fs::exists(prefix / file)) << file;
  // The packaged script is what the program itself prints.
  auto bash = RunTool({bin.string(), "completion", "bash"});
  EXPECT_EQ(Slurp(prefix / "share/bash-completion/completions/quillet"), bash.out);
  // A completion request, as the scripts send it.
  auto complete = RunTool({bin.string(), "__complete", "pa"});
  EXPECT_EQ(complete.exit_status, 0) << complete.err;
  EXPECT_NE(complete.out.find("page"), std::string::npos) << complete.out;

  std::set<std::string> pages;
  for (const auto& e : fs::directory_iterator(prefix / "share/man/man1"))
    pages.insert(e.path().filename());
  EXPECT_EQ(pages, ExpectedManPages());
  for (const char* topic : {"quillet-environment.7", "quillet-exit-codes.7", "quillet-values.7"})
    EXPECT_TRUE(fs::exists(prefix / "share/man/man7" / topic)) << topic;
  std::string view = Slurp(prefix / "share/man/man1/quillet-page-view.1");
  EXPECT_NE(view.find(".SH NAME\nquillet\\-page\\-view \\- View a page's content\n"),
            std::string::npos)
      << view;
}

TEST(Package, CmakeInstall) {
  TempDir dir;
  auto r = RunTool({Which("cmake"), "--install", BuildDir(), "--prefix", dir.path()});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  ExpectInstalledTree(dir.path());
}

TEST(Package, DebianPackage) {
  std::string cpack = Which("cpack"), dpkg_deb = Which("dpkg-deb");
  if (cpack.empty() || dpkg_deb.empty()) GTEST_SKIP() << "cpack or dpkg-deb is not installed";
  TempDir dir;
  auto r = RunTool({cpack, "-G", "DEB", "-B", dir.path() + "/pkg", "--config",
                    BuildDir() + "/CPackConfig.cmake"});
  ASSERT_EQ(r.exit_status, 0) << r.out << r.err;
  fs::path deb;
  for (const auto& e : fs::directory_iterator(dir.path() + "/pkg"))
    if (e.path().extension() == ".deb") deb = e.path();
  ASSERT_FALSE(deb.empty());
  auto depends = RunTool({dpkg_deb, "-f", deb.string(), "Depends"});
  // libjq1 too, though the program loads it only for --jq; the C++ runtime is linked in.
  for (const char* lib : {"libc6", "libcurl4", "libmd4c0", "libjq1"})
    EXPECT_NE(depends.out.find(lib), std::string::npos) << depends.out;
  // (A sanitizer build keeps the shared runtime, which the sanitizers' own runtime needs.)
  if (depends.out.find("libasan") == std::string::npos)
    EXPECT_EQ(depends.out.find("libstdc++"), std::string::npos) << depends.out;
  auto x = RunTool({dpkg_deb, "-x", deb.string(), dir.path() + "/root"});
  ASSERT_EQ(x.exit_status, 0) << x.err;
  ExpectInstalledTree(dir.path() + "/root/usr");
}

}  // namespace
}  // namespace quillet::testing
