/*
 * Unpacks archives built on the spot and checks the files, their modes and what stays untouched,
 * then checks the MD5 helper. UnCompressZipFile gives 0 on success and -1 when it refuses an
 * archive. Refusal is tested by comparing the whole folder tree before and after, so a partly
 * unpacked archive counts as a failure too.
 */
#include "CKelvoZipper.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "Md5File.h"
#include "ZipTestSupport.h"
#include "TempFolderTestSupport.h"

namespace {

// Keeps the permission and set-uid bits and drops the file type. If lstat fails, the zeroed struct
// gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat st{};
  lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

class CKelvoZipperTest : public TempFolderTest {
 protected:
  CKelvoZipper zipper_;
};

TEST_F(CKelvoZipperTest, GoodArchivesKeepTheirFoldersAndModes) {
  // Names may use either slash, and both must lead to the same folders. Mode 0104777 is a regular
  // file with 4777, of which 0755 is left, while 0600 passes unchanged.
  MakeZip(At("good.zip"), {
                              {"bin/", "", 040755},
                              {"bin/tool", "#!/bin/sh\n", 0104777},  // set-uid and world-write dropped
                              {"bin\\lib\\libx.so", "so", 0100600},
                              {"readme.txt", "text", 0, false},      // no Unix mode: 0644
                          });
  MakeFolder("dest");
  ASSERT_EQ(zipper_.UnCompressZipFile(At("good.zip").c_str(), At("dest").c_str()), 0);
  EXPECT_EQ(Read("dest/bin/tool"), "#!/bin/sh\n");
  EXPECT_EQ(ModeOf(At("dest/bin/tool")), 0755u);
  EXPECT_EQ(Read("dest/bin/lib/libx.so"), "so");
  EXPECT_EQ(ModeOf(At("dest/bin/lib/libx.so")), 0600u);
  EXPECT_EQ(ModeOf(At("dest/readme.txt")), 0644u);

  // Without a folder: the current one; an existing file is replaced.
  Write("readme.txt", "old");
  // Relies on the current folder being the one that Write and Read work in.
  ASSERT_EQ(zipper_.UnCompressZipFile(At("good.zip").c_str(), nullptr), 0);
  EXPECT_EQ(Read("readme.txt"), "text");
}

TEST_F(CKelvoZipperTest, HostileArchivesWriteNothing) {
  const std::vector<std::pair<const char*, ZipItem>> cases = {
      {"absolute", {"/tmp/evil", "x"}},
      {"backslash absolute", {"\\evil", "x"}},
      {"drive letter", {"c:evil", "x"}},
      {"parent", {"a/../../evil", "x"}},
      {"parent with backslash", {"a\\..\\..\\evil", "x"}},
      {"link", {"link", "/etc/passwd", 0120777}},
      {"special", {"fifo", "", 010644}},
      {"encrypted", {"secret", "x", 0100644, true, "pw"}},
  };
  for (const auto& [name, hostile] : cases) {
    SCOPED_TRACE(name);
    std::string archive = At(std::string("hostile_") + name + ".zip");
    // A harmless entry first: it must not be written either.
    MakeZip(archive, {{"first.txt", "1"}, hostile});
    MakeFolder("dest");
    // Taken after the archive and the target folder are made, so that neither counts as a change.
    auto before = Tree();
    EXPECT_EQ(zipper_.UnCompressZipFile(archive.c_str(), At("dest").c_str()), -1);
    EXPECT_EQ(Tree(), before);
  }
  EXPECT_EQ(zipper_.UnCompressZipFile(At("missing.zip").c_str(), At("dest").c_str()), -1);
  Write("notzip.zip", "plain text");
  EXPECT_EQ(zipper_.UnCompressZipFile(At("notzip.zip").c_str(), At("dest").c_str()), -1);
}

TEST_F(CKelvoZipperTest, AFolderLinkInTheTargetIsNotFollowed) {
  MakeFolder("dest");
  MakeFolder("outside");
  ASSERT_EQ(symlink(At("outside").c_str(), At("dest/sub").c_str()), 0);
  MakeZip(At("a.zip"), {{"sub/file", "x"}});
  // The entry's name is harmless in itself: only the link already standing in the target would
  // carry the file outside.
  EXPECT_EQ(zipper_.UnCompressZipFile(At("a.zip").c_str(), At("dest").c_str()), -1);
  EXPECT_FALSE(Exists("outside/file"));
}

TEST_F(CKelvoZipperTest, Md5FileGivesLowerCaseHex) {
  Write("empty", "");
  Write("abc", "abc");
  EXPECT_EQ(Md5File(At("empty").c_str()), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5File(At("abc").c_str()), "900150983cd24fb0d6963f7d28e17f72");
  // An absent file gives an empty string, while an empty file has a digest like any other.
  EXPECT_EQ(Md5File(At("absent").c_str()), "");
}

}  // namespace
