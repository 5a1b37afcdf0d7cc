/*
 * Exercises Kelvo_FileItem against real files in a temporary folder. AttachFile takes a path and
 * fills the item, the getters then answer from that kept state, and RenewFileInfo queries the file
 * again. IsModifiedSinceLastCheck sets the kept state against the disk, so those tests depend on
 * the order of writes, checks and renewals. The static helpers for resolving paths, making
 * folders, opening files and reading disk figures need no item. Relative paths are expected to
 * resolve below root_.
 */
#include "Kelvo_FileItem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "Kelvo_String.h"
#include "TempFolderTestSupport.h"

namespace {

class FileItemTest : public TempFolderTest {};

// The birth time of path where the file system records one, else -1.
int64_t BirthTime(const std::string& path) {
  struct statx sx;
  // A successful statx may still lack the birth time, so the returned mask has to be tested before
  // stx_btime is read.
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &sx) != 0 || (sx.stx_mask & STATX_BTIME) == 0) return -1;
  return sx.stx_btime.tv_sec;
}

TEST_F(FileItemTest, AttachFileSplitsTheFullPath) {
  Write("data.tar.gz", "x");
  Write("sub/README", "x");
  Write("sub/.hidden", "x");
  Write("sub/v1.2/name", "x");
  Write("sub/trail.", "x");
  struct Case {
    std::string given;
    std::string full, folder, name, baseName, suffix;
    int isDir;
  } cases[] = {
      {" \tdata.tar.gz\t ", At("data.tar.gz"), root_, "data.tar.gz", "data.tar", "gz", 0},
      {At("sub/README"), At("sub/README"), At("sub"), "README", "README", "", 0},
      {"sub/.hidden", At("sub/.hidden"), At("sub"), ".hidden", "", "hidden", 0},
      // A dot in a folder's name is no suffix of the file.
      {"sub/v1.2/name", At("sub/v1.2/name"), At("sub/v1.2"), "name", "name", "", 0},
      {"sub/trail.", At("sub/trail."), At("sub"), "trail.", "trail", "", 0},
      {"sub", At("sub"), root_, "sub", "sub", "", 1},
      // The full path is the given one, not normalised.
      {"./sub/README", At("./sub/README"), At("./sub"), "README", "README", "", 0},
  };
  // One item serves all the cases, so each AttachFile must replace every part left by the one
  // before: the suffix "gz" of the first case has to be empty again for README.
  Kelvo_FileItem item;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    item.AttachFile(c.given.c_str());
    EXPECT_EQ(item.IsExist(), 1);
    EXPECT_EQ(item.IsDir(), c.isDir);
    EXPECT_EQ(std::string(item.GetFullPathName2()), c.full);
    EXPECT_EQ(std::string(item.GetPath()), c.folder);
    EXPECT_EQ(std::string(item.GetName()), c.name);
    EXPECT_EQ(std::string(item.GetBaseName()), c.baseName);
    EXPECT_EQ(std::string(item.GetSuffix()), c.suffix);
  }
}

TEST_F(FileItemTest, AMissingItemReadsEmptyEverywhere) {
  Write("there.txt", "abc");
  // The cast gives the list a single element type, without which the loop would not compile.
  // "there.txt/x" treats a regular file as a folder, so the lookup fails in another way than for a
  // name that is merely absent.
  for (const char* given : {static_cast<const char*>(nullptr), "", " \t ", "missing.txt", "there.txt/x"}) {
    SCOPED_TRACE(given ? given : "(null)");
    Kelvo_FileItem item;
    // Attached first to an existing file, so nothing of it may be left over.
    item.AttachFile("there.txt");
    ASSERT_EQ(item.IsExist(), 1);
    item.AttachFile(given);
    EXPECT_EQ(item.IsExist(), 0);
    EXPECT_EQ(item.IsDir(), 0);
    EXPECT_STREQ(item.GetFullPathName2(), "");
    EXPECT_STREQ(item.GetPath(), "");
    EXPECT_STREQ(item.GetName(), "");
    EXPECT_STREQ(item.GetBaseName(), "");
    EXPECT_STREQ(item.GetSuffix(), "");
    // A missing item gives -1 because 0 is a valid size, that of an empty file.
    EXPECT_EQ(item.GetFileSize(), -1);
    EXPECT_EQ(item.GetFileAccessTime(), -1);
    EXPECT_EQ(item.GetFileModifyTime(), -1);
    EXPECT_EQ(item.GetFileCreateTime(), -1);
    EXPECT_EQ(item.IsModifiedSinceLastCheck(), -1);
  }
  Kelvo_FileItem fresh;
  EXPECT_EQ(fresh.IsExist(), 0);
  EXPECT_EQ(fresh.GetFileSize(), -1);
}

TEST_F(FileItemTest, StatusFactsComeFromOneQuery) {
  Write("f.bin", "12345");
  // The times are set after the write, which would otherwise move the modification time. They
  // differ so that a mix-up of the two getters shows.
  SetTimes("f.bin", 1600000000, 1700000000);
  Kelvo_FileItem item;
  item.AttachFile("f.bin");
  EXPECT_EQ(item.GetFileSize(), 5);
  EXPECT_EQ(item.GetFileAccessTime(), 1600000000);
  EXPECT_EQ(item.GetFileModifyTime(), 1700000000);
  const int64_t birth = BirthTime(At("f.bin"));
  // Without a recorded birth time, the creation time falls back to the modification time.
  EXPECT_EQ(item.GetFileCreateTime(), birth >= 0 ? birth : 1700000000);

  // The facts stay those of the query until asked again.
  Write("f.bin", "123456789");
  EXPECT_EQ(item.GetFileSize(), 5);
  item.RenewFileInfo();
  EXPECT_EQ(item.GetFileSize(), 9);
}

TEST_F(FileItemTest, FileSizeBeyond32BitsIsCut) {
  const int fd = open(At("sparse").c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // 5 << 30 is 5368709120 bytes, too large for int, hence the 64-bit operand. Merely dropping the
  // high bits would give 1073741824, whereas the getter must stop at INT32_MAX, 2147483647.
  // Extending by ftruncate writes no data.
  ASSERT_EQ(ftruncate(fd, int64_t{5} << 30), 0);
  close(fd);
  Kelvo_FileItem item;
  item.AttachFile("sparse");
  EXPECT_EQ(item.GetFileSize(), INT32_MAX);
}

TEST_F(FileItemTest, IsModifiedSinceLastCheckComparesWithTheKeptStatus) {
  Write("w.log", "one");
  SetTimes("w.log", 1000, 1000);
  Kelvo_FileItem item;
  item.AttachFile("w.log");
  EXPECT_EQ(item.IsModifiedSinceLastCheck(), 0);

  SetTimes("w.log", 1000, 2000);  // same size, new time
  EXPECT_EQ(item.IsModifiedSinceLastCheck(), 1);
  EXPECT_EQ(item.IsModifiedSinceLastCheck(), 1) << "the kept status is renewed only by RenewFileInfo";
  item.RenewFileInfo();
  EXPECT_EQ(item.IsModifiedSinceLastCheck(), 0);

  // Four bytes replace three, and the time is put back to 2000 below, so the size alone reveals
  // the change.
  Write("w.log", "two!");  // new size
  SetTimes("w.log", 1000, 2000);
  EXPECT_EQ(item.IsModifiedSinceLastCheck(), 1);
  item.RenewFileInfo();

  // A file that goes counts as changed once; the item then reads as missing.
  ASSERT_EQ(unlink(At("w.log").c_str()), 0);
  // This call both reports the loss and clears the item, which is why the same call two lines on
  // gives -1 instead of 1.
  EXPECT_EQ(item.IsModifiedSinceLastCheck(), 1);
  EXPECT_EQ(item.IsExist(), 0);
  EXPECT_EQ(item.IsModifiedSinceLastCheck(), -1);
  // Once back, a renewal finds it by its full path.
  Write("w.log", "back");
  item.RenewFileInfo();
  EXPECT_EQ(item.IsExist(), 1);
  EXPECT_EQ(item.GetFileSize(), 4);
}

// Resolution works on the text: none of the named folders is created here. In "/a/../../b" the
// first ".." drops a, the second finds nothing left above the root and is ignored, and b gives
// "/b". Backslashes count as separators.
TEST_F(FileItemTest, GetRealPathNameResolvesDotsAndSeparators) {
  struct Case {
    std::string path, expected;
  } cases[] = {
      {"/a/./b/../c/", "/a/c"},   {"/..", "/"},         {"/", "/"},
      {"/a/../../b", "/b"},       {"//x//y//", "/x/y"}, {"/x\\y\\..\\z", "/x/z"},
      {"a/./b/../c/", At("a/c")}, {".", root_},         {"..", std::filesystem::path(root_).parent_path().string()},
      {"a\\b", At("a/b")},        {"./", root_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The earlier text shows that the output is replaced, not appended to.
    Kelvo_String out("old");
    const char* result = Kelvo_FileItem::GetRealPathName(c.path.c_str(), out);
    EXPECT_EQ(std::string(out.c_str()), c.expected);
    // The returned pointer is the output's own buffer, so it is good only while that string lives
    // unchanged.
    EXPECT_EQ(result, out.c_str());
  }
  Kelvo_String out("kept");
  // Null and empty paths leave the output alone and return its present text.
  EXPECT_STREQ(Kelvo_FileItem::GetRealPathName(nullptr, out), "kept");
  EXPECT_STREQ(Kelvo_FileItem::GetRealPathName("", out), "kept");
  // The path may be the output's own text.
  Kelvo_String same("/p/q/../r");
  EXPECT_STREQ(Kelvo_FileItem::GetRealPathName(same.c_str(), same), "/p/r");
}

TEST_F(FileItemTest, DeleteRemovesFilesEmptyFoldersAndLinksButNoTargets) {
  Write("plain.txt", "x");
  MakeFolder("empty");
  Write("full/inside.txt", "x");
  Write("target/kept.txt", "x");
  ASSERT_EQ(symlink(At("target").c_str(), At("folder-link").c_str()), 0);
  ASSERT_EQ(symlink(At("target/kept.txt").c_str(), At("file-link").c_str()), 0);
  ASSERT_EQ(symlink(At("nowhere").c_str(), At("dangling").c_str()), 0);

  for (const char* name : {"plain.txt", "empty", "full", "folder-link", "file-link", "dangling"}) {
    Kelvo_FileItem item;
    item.AttachFile(name);
    // The dangling link must count as existing although its target does not, or Delete could not
    // be tried on it.
    ASSERT_EQ(item.IsExist(), 1) << name;
    item.Delete();
  }
  // The non-empty folder survives its Delete with its content, while the three links are gone and
  // what they pointed to remains.
  EXPECT_EQ(Tree(), (std::set<std::string>{"full", "full/inside.txt", "target", "target/kept.txt"}));
}

TEST_F(FileItemTest, CreateDirAndSafeOpenFileMakeMissingFolders) {
  Kelvo_FileItem::CreateDir("p/q/r", 0);
  EXPECT_TRUE(std::filesystem::is_directory(At("p/q/r")));
  Kelvo_FileItem::CreateDir(At("p/q/r").c_str(), 0);  // already there: nothing happens
  EXPECT_TRUE(std::filesystem::is_directory(At("p/q/r")));

  int fd = Kelvo_FileItem::SafeOpenFile("n/m/f.bin", 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "abc", 3), 3);
  // Rewinding and reading through the same descriptor proves that it was opened for both reading
  // and writing.
  ASSERT_EQ(lseek(fd, 0, SEEK_SET), 0);
  char back[4] = {};
  EXPECT_EQ(read(fd, back, 3), 3);
  EXPECT_STREQ(back, "abc");
  close(fd);
  struct stat st;
  ASSERT_EQ(stat(At("n/m/f.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // An existing file is opened as it is, not emptied.
  fd = Kelvo_FileItem::SafeOpenFile("n/m/f.bin", 0644);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(Read("n/m/f.bin"), "abc");
  // The parent here is a regular file, so no folder can be made and the open fails.
  EXPECT_EQ(Kelvo_FileItem::SafeOpenFile(At("n/m/f.bin/under-a-file").c_str(), 0644), -1);
}

TEST_F(FileItemTest, GetDiskInfoCountsIn512ByteBlocks) {
  int64_t blockSize = 0, totalBlocks = 0, freeBlocks = 0;
  ASSERT_EQ(Kelvo_FileItem::GetDiskInfo(root_.c_str(), blockSize, totalBlocks, freeBlocks), 1);
  EXPECT_EQ(blockSize, 512);
  EXPECT_GT(totalBlocks, 0);
  EXPECT_GE(totalBlocks, freeBlocks);

  // Three sevens make the sum of 21 checked below.
  blockSize = totalBlocks = freeBlocks = 7;
  EXPECT_EQ(Kelvo_FileItem::GetDiskInfo(At("missing").c_str(), blockSize, totalBlocks, freeBlocks), 0);
  EXPECT_EQ(blockSize + totalBlocks + freeBlocks, 21) << "outputs stay untouched on failure";
}

}  // namespace
