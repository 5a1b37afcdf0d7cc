/*
 * Checks OsLayer's file, path, disk space, clock and program location calls against the real
 * system. OsFilesTest gives each of its tests a private temporary folder: a test prepares entries
 * there, calls OsLayer and then looks at the disk or the returned values. ProgramLocationTest
 * instead protects process-wide state, the KELVO_HOME variable and the installation folder derived
 * from it. Working folder, environment and time zone belong to the whole process, so these tests
 * must not run side by side in threads of one process.
 */
#include "OsFiles.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// A fresh folder that is also the working folder while the test runs.
class OsFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/osfiles_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    oldCwd_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    // The working folder is put back before the removal, so the process is not left standing in a
    // deleted folder.
    fs::current_path(oldCwd_);
    // With an error code, remove_all reports a failed removal here instead of throwing out of
    // TearDown.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string At(const std::string& relative) const { return root_ + "/" + relative; }
  void WriteFile(const std::string& path, size_t bytes) const {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the caller asks for its size.
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
  }
  // Lists everything below the test's folder by relative name. Directory iteration has no fixed
  // order; the set makes the result comparable.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      names.insert(entry.path().lexically_relative(root_).string());
    return names;
  }

  std::string root_;
  fs::path oldCwd_;
};

TEST_F(OsFilesTest, MakeParentFoldersCreatesEveryFolderBeforeASeparator) {
  struct Case {
    const char* path;
    std::set<std::string> created;
  } cases[] = {
      {"a/b/c.txt", {"a", "a/b"}},
      {"a/b/", {"a", "a/b"}},
      {"a//b/c", {"a", "a/b"}},
      {"plain.txt", {}},
      // A backslash separates too, and names the same folder as "/".
      {"m\\n\\o.txt", {"m", "m/n"}},
      // A network path without "$" creates nothing.
      {"\\\\server\\share\\dir\\f.txt", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    OsLayer::MakeParentFolders(c.path);
    EXPECT_EQ(Entries(), c.created);
    // Empties the folder between cases; otherwise "a" from the first row would still be there for
    // the later ones.
    for (const auto& entry : fs::directory_iterator(root_)) fs::remove_all(entry.path());
  }
}

TEST_F(OsFilesTest, MakeParentFoldersMakesOnlyWhatFollowsTheDollarOfANetworkPath) {
  // Its backslashes become "/" on the disk, so this network path names the
  // test's folder.
  std::string path = "\\\\" + root_.substr(1) + "\\share$\\dir\\f.txt";
  // The root's own slashes change as well, so "/tmp/x" has become "\\tmp\x\share$\dir\f.txt" with
  // backslashes as its only separators.
  for (char& c : path)
    if (c == '/') c = '\\';
  OsLayer::MakeParentFolders(path.c_str());
  // The folder that carries the "$" is itself created, then "dir" below it. "f.txt" has no
  // separator after it, so it stays a mere name.
  EXPECT_EQ(Entries(), (std::set<std::string>{"share$", "share$/dir"}));
}

TEST_F(OsFilesTest, MakeParentFoldersWorksOnAbsolutePathsAndExistingFolders) {
  fs::create_directory(At("x"));
  WriteFile(At("x/file"), 3);
  OsLayer::MakeParentFolders(At("x/y/z/name").c_str());
  EXPECT_TRUE(fs::is_directory(At("x/y/z")));
  EXPECT_FALSE(fs::exists(At("x/y/z/name")));
  // A file in the way is left alone and the walk does not fail loudly.
  OsLayer::MakeParentFolders(At("x/file/sub/name").c_str());
  EXPECT_TRUE(fs::is_regular_file(At("x/file")));
  // Passes if the call returns: a null path leaves nothing on the disk to compare.
  OsLayer::MakeParentFolders(nullptr);
}

TEST_F(OsFilesTest, MakeParentFoldersStopsAtTheLongestPathTheSystemTakes) {
  // Components of 200 characters until the prefix passes PATH_MAX.
  const std::string component(200, 'd');
  std::string path = root_;
  std::string deepestCreatable;
  // Each round adds 201 characters to the 24 of the root. With a PATH_MAX of 4096, which counts
  // the closing null, the twentieth folder ends at 4044 and is the last that fits; the loop runs
  // on to 4647, so the walk meets prefixes the system refuses.
  while (path.size() < PATH_MAX + 400) {
    path += "/" + component;
    if (path.size() < PATH_MAX) deepestCreatable = path;
  }
  path += "/leaf";
  OsLayer::MakeParentFolders(path.c_str());
  EXPECT_EQ(OsLayer::PathKind(deepestCreatable.c_str()), OsLayer::PathFolder);
}

TEST_F(OsFilesTest, FileSizeAndPathKind) {
  WriteFile(At("five.bin"), 5);
  WriteFile(At("empty.bin"), 0);
  fs::create_directory(At("dir"));
  EXPECT_EQ(OsLayer::FileSize(At("five.bin").c_str()), 5);
  EXPECT_EQ(OsLayer::FileSize(At("empty.bin").c_str()), 0);
  // A missing file gives 0 just like an empty one, so the size alone cannot tell them apart.
  EXPECT_EQ(OsLayer::FileSize(At("missing.bin").c_str()), 0);
  EXPECT_EQ(OsLayer::FileSize(nullptr), 0);

  EXPECT_EQ(OsLayer::PathKind(At("dir").c_str()), OsLayer::PathFolder);
  EXPECT_EQ(OsLayer::PathKind(At("dir/").c_str()), OsLayer::PathFolder);
  EXPECT_EQ(OsLayer::PathKind(At("five.bin").c_str()), OsLayer::PathFile);
  EXPECT_EQ(OsLayer::PathKind(At("missing").c_str()), OsLayer::PathNone);
  // A device exists but is neither a regular file nor a folder, and is reported like a missing
  // path.
  EXPECT_EQ(OsLayer::PathKind("/dev/null"), OsLayer::PathNone);
  EXPECT_EQ(OsLayer::PathKind(nullptr), OsLayer::PathNone);
}

TEST_F(OsFilesTest, SplitSearchPath) {
  fs::create_directories(At("logs/2024"));
  const std::string folder = At("logs/2024");
  // A path that names an existing folder is searched whole, with "*.*". Otherwise the last
  // separator of either kind divides folder from pattern: "a\b/c\d.txt" gives "a\b/c" and "d.txt",
  // with the earlier separators kept as written. "logs/missing/" has nothing after its separator
  // and no folder behind it, so its pattern is empty.
  struct Case {
    std::string path;
    const char* folder;
    const char* pattern;
  } cases[] = {
      {folder, folder.c_str(), "*.*"},
      {folder + "/", folder.c_str(), "*.*"},
      {"logs/today.log", "logs", "today.log"},
      {"logs/2024/", "logs/2024", "*.*"},  // relative to the working folder, which holds it
      {"logs/missing/", "logs/missing", ""},
      {"a\\b/c\\d.txt", "a\\b/c", "d.txt"},
      {"today.log", "", "today.log"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The junk shows up a call that leaves a buffer unwritten where an empty string is expected.
    char outFolder[PATH_MAX] = "junk";
    char outPattern[64] = "junk";
    OsLayer::SplitSearchPath(c.path.c_str(), outFolder, sizeof(outFolder), outPattern, sizeof(outPattern));
    EXPECT_STREQ(outFolder, c.folder);
    EXPECT_STREQ(outPattern, c.pattern);
  }
}

TEST_F(OsFilesTest, SplitSearchPathOfNullAndIntoSmallBuffers) {
  char folder[8] = "junk";
  char pattern[8] = "junk";
  OsLayer::SplitSearchPath(nullptr, folder, sizeof(folder), pattern, sizeof(pattern));
  EXPECT_STREQ(folder, "");
  EXPECT_STREQ(pattern, "");

  // Sizes include the closing null: 5 bytes keep "long" and 8 bytes keep "longpat".
  OsLayer::SplitSearchPath("longfolder/longpattern.txt", folder, 5, pattern, 8);
  EXPECT_STREQ(folder, "long");
  EXPECT_STREQ(pattern, "longpat");
  // No room at all leaves the buffer untouched.
  char untouched[4] = "abc";
  OsLayer::SplitSearchPath("f/p", untouched, 0, pattern, sizeof(pattern));
  EXPECT_STREQ(untouched, "abc");
  EXPECT_STREQ(pattern, "p");
}

TEST_F(OsFilesTest, OpenWithFoldersCreatesParentsOnlyWhenCreating) {
  int fd = OsLayer::OpenWithFolders(At("o/p/q.txt").c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // The flags passed in did not ask for close-on-exec, so OpenWithFolders has to add it.
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
  ASSERT_EQ(write(fd, "1234", 4), 4);
  close(fd);
  EXPECT_EQ(OsLayer::FileSize(At("o/p/q.txt").c_str()), 4);

  // Cleared first, so an ENOENT left by an earlier call cannot satisfy the check below.
  errno = 0;
  EXPECT_EQ(OsLayer::OpenWithFolders(At("r/s/t.txt").c_str(), O_WRONLY, 0644), -1);
  EXPECT_EQ(OsLayer::LastCError(), ENOENT);
  EXPECT_FALSE(fs::exists(At("r")));

  // The error reported is open's, not that of a folder on the way.
  EXPECT_EQ(OsLayer::OpenWithFolders(At("o/p").c_str(), O_CREAT | O_WRONLY, 0644), -1);
  EXPECT_EQ(OsLayer::LastCError(), EISDIR);
}

TEST_F(OsFilesTest, DiskSpace) {
  // free starts at -1 so that the check for at least 0 proves it was written.
  int64_t blockSize = 0, total = 0, free = -1;
  ASSERT_EQ(OsLayer::DiskSpace(root_.c_str(), &blockSize, &total, &free), 1);
  EXPECT_EQ(blockSize, 512);
  EXPECT_GT(total, 0);
  EXPECT_GE(free, 0);
  EXPECT_LE(free, total);
  // The folder's own disk is asked, wherever the folder lies on it.
  int64_t subTotal = 0;
  fs::create_directory(At("sub"));
  ASSERT_EQ(OsLayer::DiskSpace(At("sub").c_str(), &blockSize, &subTotal, &free), 1);
  // Totals are compared because free space may change between the two calls.
  EXPECT_EQ(subTotal, total);

  EXPECT_EQ(OsLayer::DiskSpace(At("missing").c_str(), &blockSize, &total, &free), 0);
  EXPECT_EQ(OsLayer::DiskSpace(nullptr, &blockSize, &total, &free), 0);
}

TEST(OsFiles, LocalTimeFollowsTheTimeZone) {
  const char* oldTz = std::getenv("TZ");
  // Copied, because the pointer from getenv may not survive the setenv below.
  const std::string saved = oldTz != nullptr ? oldTz : "";
  // POSIX counts the offset westward, so "CST-8" lies eight hours east of UTC. 23:59:59 on 31
  // December 2024 becomes 07:59:59 on 1 January 2025, which moves day, month and year at once;
  // tm_year counts from 1900 and tm_mon from 0.
  setenv("TZ", "CST-8", 1);
  tzset();
  struct tm t;
  OsLayer::LocalTime(1735689599, &t);  // 2024-12-31 23:59:59 UTC
  EXPECT_EQ(t.tm_year, 125);
  EXPECT_EQ(t.tm_mon, 0);
  EXPECT_EQ(t.tm_mday, 1);
  EXPECT_EQ(t.tm_hour, 7);
  EXPECT_EQ(t.tm_min, 59);
  EXPECT_EQ(t.tm_sec, 59);
  if (oldTz != nullptr) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

// Restores the installation folder's environment around a test.
class ProgramLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = std::getenv("KELVO_HOME");
    // Kept apart from the value, so an unset variable is not restored as an empty one.
    hadHome_ = home != nullptr;
    if (hadHome_) savedHome_ = home;
    unsetenv("KELVO_HOME");
    // Null makes OsLayer go back to the environment, so this must follow the change to KELVO_HOME.
    // TearDown keeps the same order.
    OsLayer::SetProgramFolder(nullptr);
  }
  void TearDown() override {
    if (hadHome_) setenv("KELVO_HOME", savedHome_.c_str(), 1); else unsetenv("KELVO_HOME");
    OsLayer::SetProgramFolder(nullptr);
  }
  bool hadHome_ = false;
  std::string savedHome_;
};

TEST_F(ProgramLocationTest, PathFolderAndNameAreThoseOfTheRunningProgram) {
  const std::string path = OsLayer::ProgramPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  struct stat mine, reported;
  ASSERT_EQ(stat("/proc/self/exe", &mine), 0);
  ASSERT_EQ(stat(path.c_str(), &reported), 0);
  // Inode numbers are unique only within one device, so both are compared; the path text itself
  // may differ for the same file.
  EXPECT_EQ(mine.st_ino, reported.st_ino);
  EXPECT_EQ(mine.st_dev, reported.st_dev);

  // The test executable must be built under this name.
  EXPECT_STREQ(OsLayer::ProgramFileName(), "base_tests");
  EXPECT_EQ(std::string(OsLayer::ProgramFolder()) + "/" + OsLayer::ProgramFileName(), path);
  EXPECT_EQ(OsLayer::PathKind(OsLayer::ProgramFolder()), OsLayer::PathFolder);
}

TEST_F(ProgramLocationTest, InstallationFolderComesFromTheCallerThenTheEnvironment) {
  // Taken while KELVO_HOME is unset, so this is the folder of the program itself, the last
  // fallback.
  const std::string ownFolder = OsLayer::ProgramFolder();
  const std::string path = OsLayer::ProgramPath();
  const std::string name = OsLayer::ProgramFileName();

  setenv("KELVO_HOME", "/opt/kelvo/home/", 1);
  OsLayer::SetProgramFolder(nullptr);
  EXPECT_STREQ(OsLayer::ProgramFolder(), "/opt/kelvo/home");

  const char* held = OsLayer::ProgramFolder();
  OsLayer::SetProgramFolder("/srv/install//");
  EXPECT_STREQ(OsLayer::ProgramFolder(), "/srv/install");
  EXPECT_STREQ(held, "/opt/kelvo/home");  // an earlier answer stays readable
  EXPECT_STREQ(OsLayer::ProgramPath(), path.c_str());
  EXPECT_STREQ(OsLayer::ProgramFileName(), name.c_str());

  // Empty goes back to the environment, read again.
  setenv("KELVO_HOME", "", 1);
  OsLayer::SetProgramFolder("");
  // An empty KELVO_HOME counts as unset, so the answer is the program's own folder again.
  EXPECT_EQ(OsLayer::ProgramFolder(), ownFolder);
}

TEST_F(ProgramLocationTest, AFolderFromTheEnvironmentOrTheCommandLineIsHeldInGbk) {
  // Both come in the disk's form (UTF-8), as a shell hands them over.
  setenv("KELVO_HOME", reinterpret_cast<const char*>(u8"/opt/风控终端/"), 1);
  OsLayer::SetProgramFolder(nullptr);
  // The plain literal is in the GBK execution character set while the input was UTF-8, so equality
  // proves the conversion.
  EXPECT_STREQ(OsLayer::ProgramFolder(), "/opt/风控终端");
  OsLayer::SetProgramFolder(reinterpret_cast<const char*>(u8"/srv/安装/誠"));
  EXPECT_STREQ(OsLayer::ProgramFolder(), "/srv/安装/誠");  // its last byte 0x5C is no trailing separator
}

TEST_F(ProgramLocationTest, AFolderGbkCannotHoldStopsTheProgramWithAClearMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // earlier tests leave library threads running
  // The statement runs in a child process, so neither its exit nor its setenv reaches this one.
  EXPECT_EXIT(
      {
        setenv("KELVO_HOME", reinterpret_cast<const char*>(u8"/opt/한국/kelvo"), 1);
        OsLayer::SetProgramFolder(nullptr);
      },
      ::testing::ExitedWithCode(EXIT_FAILURE), "installation folder.*/opt/.*/kelvo.*GBK cannot hold");
  EXPECT_EXIT(OsLayer::SetProgramFolder(reinterpret_cast<const char*>(u8"/opt/😀")),
              ::testing::ExitedWithCode(EXIT_FAILURE), "GBK cannot hold");
}

}  // namespace
