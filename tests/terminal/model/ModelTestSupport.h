#pragma once
// What the model's tests share: a fresh folder per test that is also the
// working and the installation folder, a program log in it whose lines a test
// can read back, and config.dat in it over the built database engine, with the
// instrument table as a version-134 file has it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ConfigDB.h"
#include "KelvoDBTestSupport.h"
#include "LogFolderTestSupport.h"
#include "Kelvo_Log.h"
#include "OsFiles.h"
#include "TempFolderTestSupport.h"

// The statements that bring the instrument table of an empty file to version
// 134: the base schema's three columns and date row, then each later column.
// Rows older than a column hold NULL in it (the date row here).
inline const char* InstrumentTable134() {
  return "create table Instrument(InstrumentName VARCHAR(31) UNIQUE NULL, ProductName VARCHAR(31) NULL, "
         "PriceTick DOUBLE NULL);"
         "insert into Instrument values('20110909','time',0);"
         "alter table instrument add volumemul integer default 0;"
         "alter table Instrument add ExchangeID VARCHAR(31);"
         "alter table Instrument add ProductClass VARCHAR(3);"
         "alter table Instrument add ExpireDate integer;"
         "alter table Instrument add StrickPrice DOUBLE;"
         "alter table Instrument add InstrumentType VARCHAR(3);"
         "alter table Instrument add OPDirect VARCHAR(3);"
         "alter table Instrument add UnderlyinginstrID VARCHAR(31);"
         "alter table instrument add InstrumnetNames varchar(21) default ' ';"
         "alter table instrument add IsTrading integer;"
         "alter table instrument add StartDeliveryDate integer default 0;"
         "alter table instrument add EndDeliveryDate integer default 0;";
}

class ModelFolderTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    OsLayer::SetProgramFolder(root_.c_str());
    m_log = std::make_unique<Kelvo_Log>();
    m_log->Init("model", 4);
    m_log->SetMainDir(At("log_files").c_str());
  }
  void TearDown() override {
    m_log.reset();
    OsLayer::SetProgramFolder(nullptr);
    TempFolderTest::TearDown();
  }

  // Every line the log has written so far.
  std::string LogText() const { return ReadLogFolder(At("log_files")); }
  int LogCount(const std::string& text) const { return CountOccurrences(LogText(), text); }
  std::unique_ptr<Kelvo_Log> m_log;
};

// config.dat of the folder, opened as the terminal opens it.
class ConfigDBFolderTest : public ModelFolderTest {
 protected:
  void SetUp() override {
    ModelFolderTest::SetUp();
    ASSERT_TRUE(TestEngine().IsLoaded()) << TestEngine().ErrorText();
    m_db = OpenConfigDB();
  }
  void TearDown() override {
    m_db.reset();
    ModelFolderTest::TearDown();
  }

  std::unique_ptr<ConfigDB> OpenConfigDB() {
    auto db = std::make_unique<ConfigDB>(TestEngine().Create());
    bool created = false;
    EXPECT_EQ(db->Open(At("config.dat").c_str(), created), 0);
    return db;
  }

  // Column 0 of every row, as text.
  std::vector<std::string> Column(const char* sql) const {
    std::vector<std::string> values;
    KelvoRecordSet* rows = nullptr;
    EXPECT_EQ(m_db->Query(sql, &rows), 0) << sql;
    if (rows == nullptr) return values;
    for (; !rows->IsEOF(); rows->Next()) values.push_back(rows->GetText(0));
    rows->Release();
    return values;
  }

  std::unique_ptr<ConfigDB> m_db;
};
