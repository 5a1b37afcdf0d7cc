// File names are GBK inside the program and UTF-8 on the disk. The literals of
// this file are GBK (the program's form); u8"" literals are the disk's form.
// Plain system calls here check what really is on the disk.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "KernelDebugCapture.h"
#include "Kelvo_FileItem.h"
#include "Kelvo_FileSafeCopy.h"
#include "Kelvo_FileStream.h"
#include "Kelvo_FindFiles.h"
#include "Kelvo_String.h"
#include "Kelvo_XIni.h"
#include "OsFiles.h"
#include "TempFolderTestSupport.h"

namespace {

std::string Disk(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }

bool OnDisk(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// The names of a folder as the system lists them.
std::set<std::string> DiskNames(const std::string& folder) {
  std::set<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  closedir(dir);
  return names;
}

// What the directory search lists for pattern, by name.
std::set<std::string> Listed(const std::string& pattern) {
  std::set<std::string> names;
  Kelvo_FindFiles finder;
  finder.Find(pattern.c_str());
  for (Kelvo_FileItem* item = finder.FindFirst(); item != nullptr; item = finder.FindNext()) names.insert(item->GetName());
  return names;
}

TEST(SystemPath, ConversionRules) {
  struct Case {
    const char* what;
    std::string given;  // GBK
    std::string disk;
  } cases[] = {
      {"ASCII", "/tmp/a/b.txt", "/tmp/a/b.txt"},
      {"a Chinese name", "/tmp/导出/持仓.csv", Disk(u8"/tmp/导出/持仓.csv")},
      {"backslashes separate", "style\\A.dat", "style/A.dat"},
      {"Chinese with a backslash", "style\\方案.dat", Disk(u8"style/方案.dat")},
      // 誠 is D5 5C in GBK: its second byte is no backslash.
      {"a second byte 0x5C", "真誠\\誠.txt", Disk(u8"真誠/誠.txt")},
      // Not GBK (a cut character at the end): the bytes as they are.
      {"a cut character", std::string("a\\b\xD5"), std::string("a\\b\xD5")},
      {"the euro sign of the code page", "\x80.txt", Disk(u8"€.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(std::string(OsLayer::ToSystemPath(c.given.c_str()).c_str()), c.disk);
  }
  // ASCII without a backslash is handed over itself.
  const char* plain = "/var/log/kelvo.log";
  EXPECT_EQ(OsLayer::ToSystemPath(plain).c_str(), plain);
  EXPECT_EQ(OsLayer::ToSystemPath(nullptr).c_str(), nullptr);
}

TEST(SystemPath, NamesReadBack) {
  struct Case {
    const char* what;
    std::string disk;
    bool held;
    std::string gbk;
  } cases[] = {
      {"ASCII", "log_files", true, "log_files"},
      {"Chinese", Disk(u8"风控/报表.csv"), true, "风控/报表.csv"},
      {"not UTF-8: an old file with GBK bytes", "旧文件.txt", true, "旧文件.txt"},
      {"a character GBK lacks", Disk(u8"报表한.csv"), false, ""},
      {"outside the plane of GBK", Disk(u8"a😀"), false, ""},
      {"a tag character, which iconv would drop", "a\xF3\xA0\x81\x81" "b", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out = "junk";
    EXPECT_EQ(OsLayer::FromSystemName(c.disk.c_str(), out), c.held);
    EXPECT_EQ(out, c.gbk);
  }
}

TEST(SystemPath, OtherFormsAreTriedOnlyAfterTheConvertedOne) {
  OsLayer::SystemPath ascii("/tmp/x");
  EXPECT_FALSE(ascii.NextForm());

  OsLayer::SystemPath path("/tmp/目录/文件");
  EXPECT_EQ(std::string(path.c_str()), Disk(u8"/tmp/目录/文件"));
  errno = ENOENT;
  ASSERT_TRUE(path.NextForm());
  EXPECT_EQ(std::string(path.c_str()), Disk(u8"/tmp/目录/") + "文件");  // the folders converted, the name as given
  ASSERT_TRUE(path.NextForm());
  EXPECT_EQ(std::string(path.c_str()), "/tmp/目录/文件");  // the whole path as given
  EXPECT_FALSE(path.NextForm());
  EXPECT_EQ(errno, ENOENT);
}

class FileNamesTest : public TempFolderTest {};

TEST_F(FileNamesTest, EachNameLivesOnTheDiskInUtf8AndIsFoundByItsGbkName) {
  struct Case {
    const char* what;
    std::string folder;  // GBK, "" for the test's folder
    std::string name;    // GBK
    std::string diskFolder;
    std::string diskName;
    bool alreadyOnDisk;  // made beforehand under diskName by a plain call
  } cases[] = {
      {"ASCII", "", "plain.txt", "", "plain.txt", false},
      {"a Chinese file", "", "持仓报表.csv", "", Disk(u8"持仓报表.csv"), false},
      {"a Chinese folder", "导出", "a.txt", Disk(u8"导出"), "a.txt", false},
      {"mixed", "exports_2024", "IF2406_账户A1.csv", "exports_2024", Disk(u8"IF2406_账户A1.csv"), false},
      {"誠 inside a name and a folder", "誠信", "真誠.dat", Disk(u8"誠信"), Disk(u8"真誠.dat"), false},
      {"not UTF-8, already on the disk", "", "旧文件.txt", "", "旧文件.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = c.folder.empty() ? root_ : root_ + "/" + c.folder;
    const std::string path = folder + "/" + c.name;
    const std::string diskFolder = c.diskFolder.empty() ? root_ : root_ + "/" + c.diskFolder;
    const std::string diskPath = diskFolder + "/" + c.diskName;

    if (c.alreadyOnDisk) {
      const int fd = open(diskPath.c_str(), O_CREAT | O_WRONLY, 0644);
      ASSERT_GE(fd, 0);
      close(fd);
    }
    {
      Kelvo_FileStream out;
      ASSERT_GE(out.Open(path.c_str(), c.alreadyOnDisk ? O_WRONLY : O_WRONLY | O_CREAT | O_TRUNC, 0644), 0);
      ASSERT_EQ(out.Write("data", 4), 4);
    }
    struct stat st;
    ASSERT_EQ(stat(diskPath.c_str(), &st), 0) << "not on the disk under its UTF-8 name";
    EXPECT_EQ(st.st_size, 4);
    // The only entries: no stray folder at a 0x5C byte, no second copy of an old file.
    EXPECT_EQ(DiskNames(diskFolder), std::set<std::string>{c.diskName});
    if (!c.folder.empty()) {
      EXPECT_EQ(DiskNames(root_).count(c.diskFolder), 1u);
    }

    Kelvo_FileItem item;
    item.AttachFile(path.c_str());
    ASSERT_TRUE(item.IsExist());
    EXPECT_EQ(item.GetFileSize(), 4);
    EXPECT_STREQ(item.GetName(), c.name.c_str());
    EXPECT_STREQ(item.GetPath(), folder.c_str());
    EXPECT_EQ(Listed(folder + "/*"), std::set<std::string>{c.name});
    if (!c.folder.empty()) {
      EXPECT_EQ(Listed(root_ + "/*").count(c.folder), 1u);
    }

    Kelvo_FileStream in;
    ASSERT_GE(in.Open(path.c_str(), O_RDONLY), 0);
    char read[8] = {};
    EXPECT_EQ(in.Read(read, 4), 4);
    EXPECT_STREQ(read, "data");
    in.Close();

    const std::string renamed = folder + "/改名_" + c.name;
    const std::string diskRenamed = diskFolder + "/" + Disk(u8"改名_") + (c.alreadyOnDisk ? Disk(u8"旧文件.txt") : c.diskName);
    EXPECT_EQ(Kelvo_FileSafeRename(path.c_str(), renamed.c_str(), 0), 4);
    EXPECT_EQ(DiskNames(diskFolder), std::set<std::string>{diskRenamed.substr(diskFolder.size() + 1)});

    Kelvo_FileItem moved;
    moved.AttachFile(renamed.c_str());
    moved.Delete();
    EXPECT_FALSE(OnDisk(diskRenamed));
    if (!c.folder.empty()) Kelvo_FileItem::DeleteTree(folder.c_str());
    EXPECT_EQ(DiskNames(root_), std::set<std::string>{}) << "left behind";
  }
}

TEST_F(FileNamesTest, AnOldGbkFileIsRenamedAndDeletedByItsName) {
  const std::string diskPath = root_ + "/" + "旧样式.dat";  // GBK bytes on the disk
  Write("旧样式.dat", "xyz");
  // A status query, a copy, then its deletion as a listed entry.
  EXPECT_EQ(OsLayer::FileSize(diskPath.c_str()), 3);
  EXPECT_EQ(Kelvo_FileSafeCopy(diskPath.c_str(), At("副本.dat").c_str(), 0), 3);
  EXPECT_TRUE(OnDisk(At(Disk(u8"副本.dat"))));
  EXPECT_EQ(Kelvo_FileItem::DeleteFiles(root_.c_str(), "*.dat", 0), 2);
  EXPECT_EQ(DiskNames(root_), std::set<std::string>{});
}

TEST_F(FileNamesTest, TwoFilesWhoseNamesReadTheSameAreEachDeletedThemselves) {
  // The same name once in UTF-8 and once in old GBK bytes: both list as "中.txt".
  Write(Disk(u8"中.txt"), "new");
  Write("中.txt", "old!");
  Kelvo_FindFiles finder;
  ASSERT_EQ(finder.Find(At("*.txt").c_str()), 2u);
  finder.QSortBysize();
  Kelvo_FileItem* smaller = finder.FindFirst();
  EXPECT_STREQ(smaller->GetName(), "中.txt");
  EXPECT_EQ(smaller->GetFileSize(), 3);
  smaller->Delete();
  EXPECT_EQ(DiskNames(root_), std::set<std::string>{"中.txt"});
  Kelvo_FileItem* larger = finder.FindNext();
  EXPECT_EQ(larger->GetFileSize(), 4);
  larger->Delete();
  EXPECT_EQ(DiskNames(root_), std::set<std::string>{});
}

TEST_F(FileNamesTest, ANameGbkCannotHoldIsLeftOutOfTheSearchWithOneLogLine) {
  Write(Disk(u8"报表.csv"), "1");
  Write(Disk(u8"보고서.csv"), "2");
  KernelDebugCapture capture;
  EXPECT_EQ(Listed(At("*.csv")), std::set<std::string>{"报表.csv"});
  const auto lines = capture.LogLines({Disk(u8"보고서.csv"), "GBK"});
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(FileNamesTest, SplittingStepsOverTheSecondByteOfAGbkCharacter) {
  char folder[PATH_MAX];
  char pattern[64];
  OsLayer::SplitSearchPath("日志\\誠/誠*.log", folder, sizeof(folder), pattern, sizeof(pattern));
  EXPECT_STREQ(folder, "日志\\誠");
  EXPECT_STREQ(pattern, "誠*.log");
  OsLayer::SplitSearchPath("誠", folder, sizeof(folder), pattern, sizeof(pattern));
  EXPECT_STREQ(folder, "");
  EXPECT_STREQ(pattern, "誠");

  Kelvo_String real;
  EXPECT_STREQ(Kelvo_FileItem::GetRealPathName("/a/誠/./b/../誠", real), "/a/誠/誠");

  OsLayer::MakeParentFolders("誠\\誠/x.txt");
  EXPECT_EQ(DiskNames(root_), std::set<std::string>{Disk(u8"誠")});
  EXPECT_EQ(DiskNames(At(Disk(u8"誠"))), std::set<std::string>{Disk(u8"誠")});
}

TEST_F(FileNamesTest, AWindowsStyleRelativeNameIsTheSameFile) {
  MakeFolder("style");
  Write("style/A.dat", "A");
  Kelvo_FileItem item;
  item.AttachFile("style\\A.dat");
  EXPECT_TRUE(item.IsExist());
  EXPECT_STREQ(item.GetName(), "A.dat");
  Kelvo_FileItem::CreateDir("style\\方案\\旧", 0);
  EXPECT_EQ(DiskNames(At("style")), (std::set<std::string>{"A.dat", Disk(u8"方案")}));
  EXPECT_EQ(DiskNames(At(Disk(u8"style/方案"))), std::set<std::string>{Disk(u8"旧")});
}

TEST_F(FileNamesTest, AConvertedPathIsNeverCut) {
  // Short enough in GBK, too long once in UTF-8 (three bytes a character).
  std::string longName;
  for (int i = 0; i < 80; ++i) longName += "长";
  std::string path = root_;
  while (path.size() + longName.size() + 1 < PATH_MAX - 200) path += "/" + longName;
  ASSERT_GT(std::string(OsLayer::ToSystemPath(path.c_str()).c_str()).size(), static_cast<size_t>(PATH_MAX));
  errno = 0;
  EXPECT_EQ(OsLayer::Open(path.c_str(), O_RDONLY), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_EQ(Kelvo_FileItem::SafeOpenFile((path + "/f").c_str(), 0644), -1);
  // The folders that fit were made, and nothing under a cut name below them.
  const std::string diskName = OsLayer::ToSystemPath(longName.c_str()).c_str();
  std::string deepest = root_;
  while (OnDisk(deepest + "/" + diskName)) deepest += "/" + diskName;
  EXPECT_GT(deepest.size(), root_.size());
  EXPECT_LT(deepest.size(), static_cast<size_t>(PATH_MAX));
  EXPECT_EQ(DiskNames(deepest), std::set<std::string>{});
}

TEST_F(FileNamesTest, AnIniFileWithAChineseNameIsReadAndWritten) {
  Write(Disk(u8"配置/风控.ini"), "[服务器]\n地址=127.0.0.1\n");
  Kelvo_XIni ini;
  ASSERT_EQ(ini.Read(At("配置/风控.ini").c_str()), 1);
  ASSERT_NE(ini.SetSectionName("服务器"), nullptr);
  EXPECT_STREQ(ini.ReadString("地址", ""), "127.0.0.1");
  ASSERT_EQ(ini.Write("端口", 9000), 1);
  ASSERT_EQ(ini.Dump(At("配置/风控.ini").c_str()), 1);
  ASSERT_EQ(ini.Dump(At("新目录/副本.ini").c_str()), 1);
  EXPECT_EQ(DiskNames(At(Disk(u8"配置"))), std::set<std::string>{Disk(u8"风控.ini")});  // no temporary file left
  EXPECT_EQ(Read(Disk(u8"新目录/副本.ini")), Read(Disk(u8"配置/风控.ini")));
  EXPECT_NE(Read(Disk(u8"配置/风控.ini")).find("端口"), std::string::npos);

  // Through a link with a Chinese name, the file it points at is replaced.
  ASSERT_EQ(symlink(Disk(u8"配置/风控.ini").c_str(), At(Disk(u8"链接.ini")).c_str()), 0);
  ASSERT_EQ(ini.Dump(At("链接.ini").c_str()), 1);
  struct stat st;
  ASSERT_EQ(lstat(At(Disk(u8"链接.ini")).c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(DiskNames(At(Disk(u8"配置"))), std::set<std::string>{Disk(u8"风控.ini")});
}

}  // namespace
