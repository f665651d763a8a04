/*
 * Checks that an output file takes its final name only on commit. Create opens the target, Write
 * fills it out of sight and Commit puts the new content in place with the old permissions; an
 * object destroyed before Commit leaves nothing behind. Devices are the exception, being written
 * directly.
 */
#include "commands/db/output_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.h"

namespace quillet::commands {
namespace {

using testing::ReadFile;
using testing::TempDir;

// Leaves out "." and "..", which readdir also returns, so a leftover temporary file shows up as
// one entry too many. The directory must exist and be readable.
int EntryCount(const std::string& dir) {
  int n = 0;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d))
    n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
  closedir(d);
  return n;
}

TEST(OutputFileTest, ReplacesWholeAndKeepsMode) {
  TempDir dir;
  std::string path = dir.Write("out.csv", "old content that is longer\n", 0640);
  auto file = OutputFile::Create(path);
  ASSERT_TRUE(file) << file.error().message();
  ASSERT_TRUE(file->Write("new\n"));
  // Until committed the old file is untouched.
  EXPECT_EQ(ReadFile(path), "old content that is longer\n");
  ASSERT_TRUE(file->Commit());
  EXPECT_EQ(ReadFile(path), "new\n");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(EntryCount(dir.path()), 1);
}

TEST(OutputFileTest, UncommittedLeavesNothing) {
  TempDir dir;
  {
    // The inner scope destroys the file before the directory is counted; that destruction is what
    // has to remove the partial output.
    auto file = OutputFile::Create(dir.File("new.csv"));
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write("partial"));
  }
  EXPECT_EQ(EntryCount(dir.path()), 0);
}

TEST(OutputFileTest, Errors) {
  TempDir dir;
  auto missing = OutputFile::Create(dir.File("no/such/dir.csv"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "open " + dir.File("no/such/dir.csv") + ": no such file or directory");

  auto is_dir = OutputFile::Create(dir.path());
  ASSERT_FALSE(is_dir);
  EXPECT_EQ(is_dir.error().message(), "open " + dir.path() + ": is a directory");

  // A full device: written in place (never replaced), the failure reported.
  auto full = OutputFile::Create("/dev/full");
  ASSERT_TRUE(full) << full.error().message();
  auto w = full->Write("x");
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().message(), "write /dev/full: no space left on device");
}

}  // namespace
}  // namespace quillet::commands
