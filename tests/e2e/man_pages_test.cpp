// The generated man pages: the sections a man page has, filled from the command tree, and
// clean under man's own checks.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.h"
#include "support/temp_dir.h"

namespace quillet::testing {
namespace {

namespace fs = std::filesystem;

// The page as man renders it for a reader (plain text, 80 columns).
ProcessResult Render(const fs::path& page) {
  ProcessOptions o;
  o.env = {{"MANWIDTH", "80"},
           {"MAN_KEEP_FORMATTING", ""},
           {"PAGER", "cat"},
           {"MANPAGER", "cat"},
           {"LC_ALL", "C.UTF-8"}};
  return RunProcess({"man", "--warnings", "-l", page.string()}, o);
}

TEST(ManPages, EveryPageRendersWithoutWarnings) {
  if (!fs::exists("/usr/bin/man")) GTEST_SKIP() << "man-db is not installed";
  int pages = 0;
  for (const char* section : {"man1", "man7"})
    for (const auto& e : fs::directory_iterator(fs::path(QUILLET_DOCS_DIR) / section)) {
      ProcessResult r = Render(e.path());
      EXPECT_EQ(r.status, 0) << e.path();
      EXPECT_EQ(r.err, "") << e.path();
      ++pages;
    }
  EXPECT_GT(pages, 40);
}

TEST(ManPages, CommandPagesHaveEverySection) {
  const std::string page = ReadFile(fs::path(QUILLET_DOCS_DIR) / "man1/quillet-db-query.1");
  std::size_t at = 0;
  for (const char* section : {".SH NAME\n", ".SH SYNOPSIS\n", ".SH DESCRIPTION\n", ".SH OPTIONS\n",
                              ".SS Global options\n", ".SH EXAMPLES\n", ".SH ENVIRONMENT\n",
                              ".SH FILES\n", ".SH EXIT STATUS\n", ".SH SEE ALSO\n"}) {
    auto found = page.find(section, at);
    ASSERT_NE(found, std::string::npos) << section << page;
    at = found;
  }
  if (!fs::exists("/usr/bin/man")) GTEST_SKIP() << "man-db is not installed";
  const std::string text = Render(fs::path(QUILLET_DOCS_DIR) / "man1/quillet-db-query.1").out;
  for (const char* piece : {
           "quillet db query <db-id|url> [flags]",                     // the usage line
           "-l, --limit int\n              Maximum results per page",  // type of a flag
           "-F, --filter stringArray",
           "-f, --format string",                  // a global option
           "quillet db query 1429989fe8ac4effbc8f57f56486db54 --limit 5\n",  // an example
           "NOTION_TOKEN\n", "QUILLET_PAGER\n", "NO_COLOR\n", "CLICOLOR_FORCE\n", "HTTPS_PROXY",
           "VISUAL, EDITOR\n", "XDG_CONFIG_HOME\n",
           "$XDG_CONFIG_HOME/quillet/config.json",  // FILES
           "quillet-db(1)",                         // SEE ALSO: the parent
       })
    EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
  // Defaults show once, the one written into the usage included.
  const std::string list = Render(fs::path(QUILLET_DOCS_DIR) / "man1/quillet-block-list.1").out;
  EXPECT_NE(list.find("Depth of nested blocks to fetch (default 10; JSON: 1)\n"), std::string::npos)
      << list;
  const std::string group = Render(fs::path(QUILLET_DOCS_DIR) / "man1/quillet-db.1").out;
  EXPECT_NE(group.find("quillet-db-query(1)"), std::string::npos) << group;  // subcommands
}

}  // namespace
}  // namespace quillet::testing
