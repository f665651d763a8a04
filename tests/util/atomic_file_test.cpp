/*
 * Exercises AtomicFile on real files in a fresh TempDir: Create, then Write, then Commit, with the
 * old content readable at the path until the commit. Each test looks at the outcome from outside,
 * through ReadFile, stat and the number of directory entries, so a leftover temporary file shows
 * up as well as wrong content. Special targets are covered too: a symbolic link, a FIFO, a
 * directory and a full device.
 */
#include "util/atomic_file.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace quillet::util {
namespace {

using testing::ReadFile;
using testing::TempDir;

// Counts the names in a directory except "." and "..". Hidden names are included, so a temporary
// file left behind raises the count whatever it is called.
int EntryCount(const std::string& dir) {
  int n = 0;
  DIR* d = opendir(dir.c_str());
  // The comparison is a bool, adding 1 for a real entry and 0 for the two skipped names.
  while (dirent* e = readdir(d))
    n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
  closedir(d);
  return n;
}

// The new text is shorter than the old, so writing over the old bytes without truncating would
// leave a visible tail. The file starts as 0640 while Create is given 0666, which shows that the
// mode of an existing file wins over the argument.
TEST(AtomicFileTest, ReplacesWholeAndKeepsMode) {
  TempDir dir;
  std::string path = dir.Write("out.csv", "old content that is longer\n", 0640);
  auto file = AtomicFile::Create(path, 0666);
  ASSERT_TRUE(file) << file.error().message();
  ASSERT_TRUE(file->Write("new\n"));
  // Until committed the old file is untouched.
  EXPECT_EQ(ReadFile(path), "old content that is longer\n");
  ASSERT_TRUE(file->Commit());
  EXPECT_EQ(ReadFile(path), "new\n");
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // One entry: the replaced file, with no temporary beside it.
  EXPECT_EQ(EntryCount(dir.path()), 1);
}

// Releasing the replaced file's cache changes nothing of it, whether the new file then
// replaces it or is given up, and does not wait on a FIFO put in its place.
TEST(AtomicFileTest, ReleasingTheReplacedCacheKeepsItsText) {
  TempDir dir;
  const std::string path = dir.Write("out.ndjson", "old\n");
  {
    auto file = AtomicFile::Create(path, 0666);
    ASSERT_TRUE(file) << file.error().message();
    ASSERT_TRUE(file->Write("new\n"));
    file->ReleaseReplacedCache();
  }
  // The block above ended without Commit, so the destructor gave the new file up.
  EXPECT_EQ(ReadFile(path), "old\n");
  auto file = AtomicFile::Create(path, 0666);
  ASSERT_TRUE(file) << file.error().message();
  file->ReleaseReplacedCache();
  ASSERT_TRUE(file->Write("new\n"));
  ASSERT_TRUE(file->Commit());
  EXPECT_EQ(ReadFile(path), "new\n");

  const std::string later = dir.File("later.ndjson");
  auto other = AtomicFile::Create(later, 0666);
  ASSERT_TRUE(other);
  // The FIFO is made only after Create, when the path did not exist yet, so it is the release call
  // that meets it. Opening a FIFO for reading normally blocks until a writer comes.
  ASSERT_EQ(::mkfifo(later.c_str(), 0600), 0);
  other->ReleaseReplacedCache();  // returns at once: no writer is waited for
}

// The inner block destroys the file before the count, as the cleanup happens in the destructor.
TEST(AtomicFileTest, UncommittedLeavesNothing) {
  TempDir dir;
  {
    auto file = AtomicFile::Create(dir.File("new.csv"), 0666);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write("partial"));
  }
  EXPECT_EQ(EntryCount(dir.path()), 0);
}

TEST(AtomicFileTest, Errors) {
  TempDir dir;
  auto missing = AtomicFile::Create(dir.File("no/such/dir.csv"), 0666);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(),
            "open " + dir.File("no/such/dir.csv") + ": no such file or directory");

  auto is_dir = AtomicFile::Create(dir.path(), 0666);
  ASSERT_FALSE(is_dir);
  EXPECT_EQ(is_dir.error().message(), "open " + dir.path() + ": is a directory");

  // A full device: written in place (never replaced), the failure reported.
  auto full = AtomicFile::Create("/dev/full", 0666);
  ASSERT_TRUE(full) << full.error().message();
  auto w = full->Write("x");
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error().message(), "write /dev/full: no space left on device");
}

// The check before an export gives Create's errors and makes, opens and changes nothing:
// a FIFO's reader waits on, and a file that would be made is not there yet.
TEST(AtomicFileTest, CheckCreatableAgreesWithCreate) {
  TempDir dir;
  const std::string plain = dir.Write("plain", "kept\n");
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  // The four ways to fail: a missing parent, a directory as the target, and a plain file used as a
  // parent, directly and one level further up.
  for (const std::string& bad :
       {dir.File("no/such/x.csv"), dir.path(), plain + "/x.csv", plain + "/deeper/x.csv"}) {
    auto checked = AtomicFile::CheckCreatable(bad);
    auto created = AtomicFile::Create(bad, 0666);
    ASSERT_FALSE(checked) << bad;
    ASSERT_FALSE(created) << bad;
    EXPECT_EQ(checked.error().message(), created.error().message());
  }
  for (const std::string& good :
       {dir.File("new.csv"), plain, dir.File("fifo"), std::string("/dev/null")}) {
    auto checked = AtomicFile::CheckCreatable(good);
    EXPECT_TRUE(checked) << good << ": " << checked.error().message();
  }
  // Just plain and fifo: neither the check of new.csv nor the failed Create calls added an entry.
  EXPECT_EQ(EntryCount(dir.path()), 2);
  EXPECT_EQ(ReadFile(plain), "kept\n");
}

TEST(AtomicFileTest, ThroughALinkTheFileItNamesIsReplaced) {
  TempDir dir;
  const std::string target = dir.Write("real.txt", "old\n", 0640);
  ASSERT_EQ(::symlink(target.c_str(), dir.File("link.txt").c_str()), 0);
  auto file = AtomicFile::Create(dir.File("link.txt"), 0600);
  ASSERT_TRUE(file) << file.error().message();
  ASSERT_TRUE(file->Write("new\n") && file->Commit());
  EXPECT_EQ(ReadFile(target), "new\n");
  struct stat st {};
  // lstat looks at the link itself, which must still be a link; the stat further down follows it
  // to the target, whose 0640 outlasts the 0600 passed to Create.
  ASSERT_EQ(::lstat(dir.File("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(EntryCount(dir.path()), 2);
}

TEST(AtomicFileTest, ANewFileHasTheModeAskedForLessTheUmask) {
  TempDir dir;
  // Set to a known value, because the expected modes depend on it: 0666 less 022 is 0644, while
  // 0600 has no bits to lose. The umask belongs to the whole process, hence the restore at the
  // end.
  const mode_t old_umask = ::umask(022);
  for (const auto& [name, mode] : {std::pair{"private", 0600}, std::pair{"shared", 0666}}) {
    auto file = AtomicFile::Create(dir.File(name), mode);
    ASSERT_TRUE(file && file->Write("x") && file->Commit());
    struct stat st {};
    ASSERT_EQ(::stat(dir.File(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, mode & ~0022u) << name;
  }
  ::umask(old_umask);
}

}  // namespace
}  // namespace quillet::util
