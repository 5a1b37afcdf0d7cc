// An installation folder with a Chinese name: the program holds it in GBK, and
// every file beside the program is reached on the disk under its UTF-8 name.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ConfigDB.h"
#include "InstrumentManager.h"
#include "KelvoDBLoader.h"
#include "KelvoRecordSet.h"
#include "Kelvo_Log.h"
#include "OsFiles.h"
#include "PublicData.h"
#include "TempFolderTestSupport.h"
#include "TradingCalendar.h"

namespace {

std::string Disk(const char8_t* utf8) { return reinterpret_cast<const char*>(utf8); }

class InstallationFolderNameTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    m_diskFolder = root_ + "/" + Disk(u8"风控终端 誠信版");
    std::filesystem::create_directory(m_diskFolder);
    std::filesystem::copy_file(KELVODB_TEST_LIBRARY_FOLDER "/libkelvodb.so", m_diskFolder + "/libkelvodb.so");
    // As a command line hands it over: in the disk's form.
    OsLayer::SetProgramFolder(m_diskFolder.c_str());
  }
  void TearDown() override {
    OsLayer::SetProgramFolder(nullptr);
    TempFolderTest::TearDown();
  }
  void WriteBeside(const std::string& name, const std::string& content) const {
    std::ofstream(m_diskFolder + "/" + name, std::ios::binary) << content;
  }
  std::string ReadText(ConfigDB& db) {
    KelvoRecordSet* rows = nullptr;
    if (db.Query("select v from t", &rows) != 0 || rows == nullptr) return "";
    const std::string text = rows->IsEOF() ? "" : rows->GetText(0);
    rows->Release();
    return text;
  }

  std::string m_diskFolder;
};

TEST_F(InstallationFolderNameTest, EveryFileBesideTheProgramIsReachedThroughIt) {
  const std::string folder = root_ + "/风控终端 誠信版";  // GBK
  EXPECT_EQ(OsLayer::ProgramFolder(), folder);

  // The engine loads from the installation folder.
  KelvoDBLoader loader;
  ASSERT_EQ(loader.Load(), KelvoDBLoader::LoadOk) << loader.ErrorText();
  EXPECT_EQ(std::string(loader.LibraryPath()), folder + "/libkelvodb.so");

  // config.dat is made owner-only, written, and opened again.
  const std::string config = folder + "/config.dat";
  {
    ConfigDB db(loader.Create());
    bool created = false;
    ASSERT_EQ(db.Open(config.c_str(), created), 0);
    EXPECT_TRUE(created);
    ASSERT_EQ(db.Execute("create table t(v text);"), 0);
    ASSERT_EQ(db.ExecuteBound("insert into t values(?);", {KelvoDBParam::MakeText("资金账户")}), 0);
  }
  struct stat st;
  ASSERT_EQ(stat((m_diskFolder + "/config.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  {
    ConfigDB db(loader.Create());
    bool created = true;
    ASSERT_EQ(db.Open(config.c_str(), created), 0);
    EXPECT_FALSE(created);
    EXPECT_EQ(ReadText(db), "资金账户");
  }

  // contract.xml and an INI file beside the program are read.
  WriteBeside("contract.xml",
              "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n"
              "<Root><Products><Product ExchangeID=\"DCE\" ProductID=\"m\" ShortName=\"豆粕\"/></Products></Root>\n");
  PublicData publicData;
  InstrumentManager instruments(nullptr, nullptr, &publicData);
  instruments.LoadContractXml();
  EXPECT_STREQ(instruments.GetProductShortName("DCE", "m"), "豆粕");
  WriteBeside("Holiday.ini", "[LegalHoliday]\ndatelist=20240101\n");
  TradingCalendar calendar;
  calendar.Load();
  EXPECT_TRUE(calendar.IsNonTradingDay(20240101));
  EXPECT_FALSE(calendar.IsNonTradingDay(20240102));

  // The log folder is made under it.
  {
    Kelvo_Log log;
    log.Init("model", 4);
    EXPECT_EQ(std::string(log.GetDirInfo()), folder + "/log_files");
    log.Trace(1, "<App> 启动");
    log.FFlush();
  }
  EXPECT_TRUE(std::filesystem::is_directory(m_diskFolder + "/log_files"));
  EXPECT_EQ(std::filesystem::directory_iterator(root_)->path().filename().string(), Disk(u8"风控终端 誠信版"))
      << "only the installation folder, under its UTF-8 name";
}

}  // namespace
