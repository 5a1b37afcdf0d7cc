#include "Kelvo_FileSafeCopy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "TempFolderTestSupport.h"

namespace {

class FileSafeCopyTest : public TempFolderTest {
 protected:
  mode_t Permissions(const std::string& relative) const {
    struct stat st;
    EXPECT_EQ(stat(At(relative).c_str(), &st), 0) << relative;
    return st.st_mode & 0777;
  }
};

constexpr const char* kAbsent = nullptr;

struct ModeCase {
  int mode;
  const char* destination;  // earlier content, or kAbsent
  const char* source;
  int result;
  const char* after;  // destination content afterwards, or kAbsent
};

// The same table holds for copying and, with the source moved, for renaming.
const ModeCase kModeCases[] = {
    {0, kAbsent, "hello", 5, "hello"},
    {0, "old", "hello", -1, "old"},
    {1, kAbsent, "hello", 5, "hello"},
    {1, "older content", "hello", 5, "hello"},
    {2, kAbsent, "hello", 5, "hello"},
    {2, "abc", "hello", 5, "abchello"},
    {-3, "abc", "hello", 5, "abchello"},  // any mode but 0 and 1 appends
    {0, kAbsent, "", 0, ""},
    {2, "abc", "", 0, "abc"},
};

TEST_F(FileSafeCopyTest, CopyInEachMode) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", destination "
                                    << (c.destination ? c.destination : "absent"));
    std::filesystem::remove_all(At("to"));
    Write("from.bin", c.source);
    chmod(At("from.bin").c_str(), 0640);
    if (c.destination) Write("to/dest.bin", c.destination);
    EXPECT_EQ(Kelvo_FileSafeCopy("from.bin", "to/dest.bin", c.mode), c.result);
    EXPECT_EQ(Read("from.bin"), c.source);
    ASSERT_EQ(Exists("to/dest.bin"), c.after != kAbsent);
    if (c.after) {
      EXPECT_EQ(Read("to/dest.bin"), c.after);
    }
    if (!c.destination) {
      EXPECT_EQ(Permissions("to/dest.bin"), 0640u) << "a new file takes the source's bits";
    }
  }
}

TEST_F(FileSafeCopyTest, RenameInEachMode) {
  for (const ModeCase& c : kModeCases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", destination "
                                    << (c.destination ? c.destination : "absent"));
    std::filesystem::remove_all(At("to"));
    Write("from.bin", c.source);
    if (c.destination) Write("to/dest.bin", c.destination);
    // After a rename the result is the destination's size, after an append the bytes appended.
    const bool refused = c.result < 0;
    const bool appended = c.destination && c.mode != 0 && c.mode != 1;
    const int expected = refused || appended ? c.result : static_cast<int>(std::string(c.after).size());
    EXPECT_EQ(Kelvo_FileSafeRename("from.bin", "to/dest.bin", c.mode), expected);
    EXPECT_EQ(Exists("from.bin"), refused);
    if (c.after) {
      EXPECT_EQ(Read("to/dest.bin"), c.after);
    }
  }
}

TEST_F(FileSafeCopyTest, CopiesAndAppendsAcrossPieceAndBufferSizes) {
  for (size_t size : {size_t{4095}, size_t{4096}, size_t{8192}, size_t{3 * 8192 + 17}}) {
    SCOPED_TRACE(size);
    std::string content(size, '\0');
    for (size_t i = 0; i < size; ++i) content[i] = static_cast<char>(i * 7 + i / 251);
    Write("big.bin", content);
    std::filesystem::remove(At("copy.bin"));
    EXPECT_EQ(Kelvo_FileSafeCopy("big.bin", "copy.bin", 0), static_cast<int>(size));
    EXPECT_EQ(Read("copy.bin"), content);
    EXPECT_EQ(Kelvo_FileSafeRename("big.bin", "copy.bin", 2), static_cast<int>(size));
    EXPECT_EQ(Read("copy.bin"), content + content);
    EXPECT_FALSE(Exists("big.bin"));
  }
}

TEST_F(FileSafeCopyTest, MissingSourceAndRefusedDestination) {
  // Mode 0 refuses an existing destination before looking at the source.
  Write("dest.bin", "kept");
  EXPECT_EQ(Kelvo_FileSafeCopy("missing", "dest.bin", 0), -1);
  EXPECT_EQ(Kelvo_FileSafeCopy("missing", "dest.bin", 1), -9);
  EXPECT_EQ(Kelvo_FileSafeCopy(nullptr, "other.bin", 0), -9);
  EXPECT_EQ(Read("dest.bin"), "kept");
  EXPECT_FALSE(Exists("other.bin"));

  for (int mode : {0, 1, 2}) EXPECT_EQ(Kelvo_FileSafeRename("missing", "nf/x/dest.bin", mode), -9);
  EXPECT_FALSE(Exists("nf")) << "no folder is made for a missing source";
}

TEST_F(FileSafeCopyTest, AnIncompleteCopyIsUndone) {
  // A folder as source: its size is not what can be read from it.
  MakeFolder("folder-source");
  EXPECT_EQ(Kelvo_FileSafeCopy("folder-source", "new.bin", 0), -2);
  EXPECT_FALSE(Exists("new.bin")) << "a destination made by the copy is removed";
  Write("replaced.bin", "old");
  EXPECT_EQ(Kelvo_FileSafeCopy("folder-source", "replaced.bin", 1), -2);
  EXPECT_FALSE(Exists("replaced.bin"));
  Write("appended.bin", "old");
  EXPECT_EQ(Kelvo_FileSafeCopy("folder-source", "appended.bin", 2), -2);
  EXPECT_EQ(Read("appended.bin"), "old") << "an appended destination keeps its earlier content only";

  // Copying a file onto itself would empty it or never end.
  Write("self.bin", "content");
  EXPECT_EQ(Kelvo_FileSafeCopy("self.bin", At("./self.bin").c_str(), 1), -2);
  EXPECT_EQ(Kelvo_FileSafeCopy("self.bin", "self.bin", 2), -2);
  EXPECT_EQ(Read("self.bin"), "content");

  // A destination that cannot be opened is no complete copy, even of nothing.
  Write("empty.bin", "");
  Write("a-file", "x");
  EXPECT_EQ(Kelvo_FileSafeCopy("empty.bin", "a-file/under", 0), -2);
  EXPECT_EQ(Read("a-file"), "x");
}

TEST_F(FileSafeCopyTest, RenameFailuresKeepBothFiles) {
  Write("from.bin", "new");
  // A non-empty folder cannot be renamed over: the old destination stays whole.
  Write("busy/inside.txt", "x");
  EXPECT_EQ(Kelvo_FileSafeRename("from.bin", "busy", 1), -2);
  EXPECT_EQ(Read("busy/inside.txt"), "x");
  EXPECT_EQ(Read("from.bin"), "new");
  // No folder can be made below a file.
  Write("a-file", "x");
  EXPECT_EQ(Kelvo_FileSafeRename("from.bin", "a-file/dest.bin", 0), -3);
  EXPECT_EQ(Read("from.bin"), "new");

  // An incomplete append keeps the source and gives the destination its earlier length.
  MakeFolder("folder-source");
  Write("dest.bin", "old");
  EXPECT_EQ(Kelvo_FileSafeRename("folder-source", "dest.bin", 2), -5);
  EXPECT_TRUE(Exists("folder-source"));
  EXPECT_EQ(Read("dest.bin"), "old");
  // Appending a file to itself would remove it.
  EXPECT_EQ(Kelvo_FileSafeRename("dest.bin", At("dest.bin").c_str(), 2), -5);
  EXPECT_EQ(Read("dest.bin"), "old");
}

TEST_F(FileSafeCopyTest, RenameReplacesALinkNotItsTarget) {
  Write("target.bin", "target");
  ASSERT_EQ(symlink(At("target.bin").c_str(), At("link.bin").c_str()), 0);
  Write("from.bin", "moved!");
  EXPECT_EQ(Kelvo_FileSafeRename("from.bin", "link.bin", 1), 6);
  EXPECT_EQ(Read("target.bin"), "target");
  EXPECT_EQ(Read("link.bin"), "moved!");
  struct stat st;
  ASSERT_EQ(lstat(At("link.bin").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // A dangling link is a taken name too.
  ASSERT_EQ(symlink(At("nowhere").c_str(), At("dangling").c_str()), 0);
  Write("from.bin", "x");
  EXPECT_EQ(Kelvo_FileSafeRename("from.bin", "dangling", 0), -1);
}

}  // namespace
