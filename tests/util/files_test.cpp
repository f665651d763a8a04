// The file helpers every layer shares: reading a whole file, replacing one whole, finding a
// program on PATH, and the errno text of their messages.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "support/temp_dir.h"
#include "util/atomic_file.h"
#include "util/find_program.h"
#include "util/os_error.h"
#include "util/read_file.h"

namespace quillet::util {
namespace {

using testing::ReadFile;
using testing::TempDir;

mode_t Mode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (dirent* e = ::readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    ::closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OsError, ReasonsReadAsTheEndOfASentence) {
  EXPECT_EQ(ErrnoText(ENOENT), "no such file or directory");
  EXPECT_EQ(ErrnoText(EIO), "input/output error");
  EXPECT_EQ(SysError("open", "/x", EACCES).message(), "open /x: permission denied");
}

TEST(ReadWholeFile, ContentAndFailures) {
  TempDir dir;
  const std::string bytes("a\0b\n\xff", 5);
  EXPECT_EQ(ReadWholeFile(dir.Write("f", bytes)).value(), bytes);
  EXPECT_EQ(ReadWholeFile(dir.Write("empty", "")).value(), "");
  EXPECT_EQ(ReadWholeFile(dir.File("none")).error().message(),
            "open " + dir.File("none") + ": no such file or directory");
  EXPECT_EQ(ReadWholeFile(dir.path()).error().message(), "read " + dir.path() + ": is a directory");
}

TEST(AtomicFile, ReplacesWholeKeepingModeAndLink) {
  TempDir dir;
  const std::string target = dir.Write("real.txt", "old\n", 0640);
  ASSERT_EQ(::symlink(target.c_str(), dir.File("link.txt").c_str()), 0);
  auto file = AtomicFile::Create(dir.File("link.txt"), 0600);
  ASSERT_TRUE(file) << file.error().message();
  ASSERT_TRUE(file->Write("new "));
  ASSERT_TRUE(file->Write("text\n"));
  EXPECT_EQ(ReadFile(target), "old\n");  // nothing shows before the commit
  ASSERT_TRUE(file->Commit());
  EXPECT_EQ(ReadFile(target), "new text\n");
  EXPECT_EQ(Mode(target), 0640u);
  struct stat st {};
  ASSERT_EQ(::lstat(dir.File("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"link.txt", "real.txt"}));
}

TEST(AtomicFile, NewFilesUncommittedFilesAndWhatCannotBeReplaced) {
  TempDir dir;
  const mode_t old_umask = ::umask(022);
  for (const auto& [name, mode] : {std::pair{"private", 0600}, std::pair{"shared", 0666}}) {
    const std::string path = dir.File(name);
    auto file = AtomicFile::Create(path, mode);
    ASSERT_TRUE(file && file->Write("x") && file->Commit());
    EXPECT_EQ(Mode(path), mode & ~0022u) << name;
  }
  ::umask(old_umask);

  {
    auto abandoned = AtomicFile::Create(dir.File("never"), 0600);
    ASSERT_TRUE(abandoned && abandoned->Write("half"));
  }
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"private", "shared"}));

  // A device is written directly, and its failures are the write's.
  auto device = AtomicFile::Create("/dev/full", 0600);
  ASSERT_TRUE(device);
  EXPECT_EQ(device->temp_path(), "");
  EXPECT_EQ(device->Write("x").error().message(), "write /dev/full: no space left on device");
  EXPECT_EQ(AtomicFile::Create(dir.path(), 0600).error().message(),
            "open " + dir.path() + ": is a directory");
  EXPECT_EQ(AtomicFile::Create(dir.File("missing/f"), 0600).error().message(),
            "open " + dir.File("missing/f") + ": no such file or directory");
}

TEST(FindOnPath, OnlyAbsoluteEntriesAndExecutableFiles) {
  TempDir dir;
  dir.Write("bin/tool", "#!/bin/sh\n", 0755);
  dir.Write("plain/tool", "not executable", 0644);
  dir.Write("dir/tool/x", "");  // a directory of that name
  const std::string bin = dir.File("bin");
  // From inside bin/, every relative way to name it finds the tool unless skipped.
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(bin.c_str()), 0);
  struct Case {
    std::string path_list;
    std::string want;
  } cases[] = {
      {bin, bin + "/tool"},
      {bin + "/", bin + "/tool"},
      {dir.File("plain") + ":" + dir.File("dir") + ":" + bin, bin + "/tool"},
      {".", ""},
      {":", ""},  // empty entries mean "."
      {"../bin", ""},
      {"::" + bin, bin + "/tool"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FindOnPath(c.path_list, "tool"), c.want) << c.path_list;
  EXPECT_EQ(FindOnPath(bin, ""), "");
  ASSERT_EQ(::chdir(cwd), 0);
}

}  // namespace
}  // namespace quillet::util
