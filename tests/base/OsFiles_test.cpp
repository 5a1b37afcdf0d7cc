#include "OsFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class OsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kelvo-osfiles-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
  std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
  std::string root_;
};

TEST_F(OsFilesTest, MakeParentFoldersCreatesEveryFolderBeforeASeparator) {
  OsLayer::MakeParentFolders(Path("a/b/c.txt").c_str());
  EXPECT_EQ(OsLayer::PathKind(Path("a").c_str()), OsLayer::PathFolder);
  EXPECT_EQ(OsLayer::PathKind(Path("a/b").c_str()), OsLayer::PathFolder);
  EXPECT_EQ(OsLayer::PathKind(Path("a/b/c.txt").c_str()), OsLayer::PathNone);
  OsLayer::MakeParentFolders(Path("x/y/").c_str());
  EXPECT_EQ(OsLayer::PathKind(Path("x/y").c_str()), OsLayer::PathFolder);
  // A network path without a "$" share makes nothing.
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  ASSERT_EQ(chdir(root_.c_str()), 0);
  OsLayer::MakeParentFolders("\\\\server\\share\\f.txt");
  EXPECT_EQ(OsLayer::PathKind("\\\\server"), OsLayer::PathNone);
  EXPECT_EQ(OsLayer::PathKind("\\\\server\\share"), OsLayer::PathNone);
  ASSERT_EQ(chdir(previous), 0);
}

TEST_F(OsFilesTest, SizesKindsAndOpeningWithFolders) {
  EXPECT_EQ(OsLayer::FileSize(Path("missing").c_str()), 0);
  EXPECT_EQ(OsLayer::FileSize(nullptr), 0);
  EXPECT_EQ(OsLayer::OpenWithFolders(Path("p/q/r.dat").c_str(), O_WRONLY, 0600), -1);  // no create flag: no folders
  EXPECT_EQ(OsLayer::PathKind(Path("p").c_str()), OsLayer::PathNone);
  int fd = OsLayer::OpenWithFolders(Path("p/q/r.dat").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "12345", 5), 5);
  close(fd);
  EXPECT_EQ(OsLayer::FileSize(Path("p/q/r.dat").c_str()), 5);
  EXPECT_EQ(OsLayer::PathKind(Path("p/q/r.dat").c_str()), OsLayer::PathFile);
  EXPECT_EQ(OsLayer::PathKind(Path("p/q").c_str()), OsLayer::PathFolder);
  EXPECT_EQ(OsLayer::PathKind("/dev/null"), OsLayer::PathNone);
}

TEST_F(OsFilesTest, SplitSearchPath) {
  OsLayer::MakeParentFolders(Path("logs/2024/").c_str());
  struct SplitCase {
    std::string path;
    std::string folder;
    std::string pattern;
  };
  const std::vector<SplitCase> cases = {
      {Path("logs/2024"), Path("logs/2024"), "*.*"},
      {Path("logs/2024/"), Path("logs/2024"), "*.*"},
      {Path("logs/today.log"), Path("logs"), "today.log"},
      {"logs\\*.log", "logs", "*.log"},
      {"today.log", "", "today.log"},
  };
  for (const SplitCase& c : cases) {
    char folder[512];
    char pattern[128];
    OsLayer::SplitSearchPath(c.path.c_str(), folder, sizeof folder, pattern, sizeof pattern);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(pattern, c.pattern) << c.path;
  }
  char folder[8] = "x";
  char pattern[8] = "y";
  OsLayer::SplitSearchPath(nullptr, folder, sizeof folder, pattern, sizeof pattern);
  EXPECT_STREQ(folder, "");
  EXPECT_STREQ(pattern, "");
}

TEST(OsFiles, ProgramLocationAndInstallationFolder) {
  const std::string path = OsLayer::ProgramPath();
  const std::string name = OsLayer::ProgramFileName();
  EXPECT_EQ(name, "base_tests");
  EXPECT_EQ(path.substr(path.size() - name.size()), name);
  const std::string ownFolder = path.substr(0, path.size() - name.size() - 1);
  if (std::getenv("KELVO_HOME") == nullptr) {
    EXPECT_EQ(OsLayer::ProgramFolder(), ownFolder);
  }
  OsLayer::SetProgramFolder("/opt/kelvo/");
  EXPECT_STREQ(OsLayer::ProgramFolder(), "/opt/kelvo");
  EXPECT_EQ(OsLayer::ProgramPath(), path);  // the program's own file does not move
  setenv("KELVO_HOME", "/srv/kelvo", 1);
  OsLayer::SetProgramFolder(nullptr);
  EXPECT_STREQ(OsLayer::ProgramFolder(), "/srv/kelvo");
  unsetenv("KELVO_HOME");
  OsLayer::SetProgramFolder("");
  EXPECT_EQ(OsLayer::ProgramFolder(), ownFolder);
}

TEST(OsFiles, DiskSpaceInBlocksOf512) {
  int64_t blockSize = 0, total = 0, free = 0;
  EXPECT_EQ(OsLayer::DiskSpace("/tmp", &blockSize, &total, &free), 1);
  EXPECT_EQ(blockSize, 512);
  EXPECT_GT(total, 0);
  EXPECT_LE(free, total);
  EXPECT_EQ(OsLayer::DiskSpace("/no/such/folder", &blockSize, &total, &free), 0);
}

}  // namespace
