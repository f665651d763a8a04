// The file helpers every layer shares: parts of a path, reading a whole file, finding a
// program on PATH, and the errno text of their messages (replacing a file whole:
// atomic_file_test.cpp).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <tuple>

#include "support/temp_dir.h"
#include "util/find_program.h"
#include "util/os_error.h"
#include "util/path.h"
#include "util/read_file.h"

namespace quillet::util {
namespace {

using testing::TempDir;

TEST(OsError, ReasonsReadAsTheEndOfASentence) {
  EXPECT_EQ(ErrnoText(ENOENT), "no such file or directory");
  EXPECT_EQ(ErrnoText(EIO), "input/output error");
  EXPECT_EQ(SysError("open", "/x", EACCES).message(), "open /x: permission denied");
}

TEST(Path, BaseAndDirectoryAsTheShellGivesThem) {
  // path, base name, directory name
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"/a/b", "b", "/a"}, {"a/b/", "b", "a"}, {"b", "b", "."},    {"/b", "b", "/"},
      {"///", "/", "/"},   {"", ".", "."},     {"a//b", "b", "a"},
  };
  for (const auto& [path, base, dir] : cases) {
    EXPECT_EQ(BaseName(path), base) << path;
    EXPECT_EQ(DirName(path), dir) << path;
  }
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
