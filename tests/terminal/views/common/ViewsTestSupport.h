#pragma once
// What the report-pane tests share: config.dat of a fresh folder as the
// schema upgrader makes it from nothing (version 134; made once per run and
// copied), a program log in the folder, and small readers of stored rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ConfigDbUpgrader.h"
#include "ModelTestSupport.h"

// The upgraded file every test starts from.
inline const std::string& UpgradedConfigTemplate() {
  static const std::string path = [] {
    char pattern[] = "/tmp/kelvo_views_template_XXXXXX";
    std::string folder = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    std::string file = folder + "/config.dat";
    KelvoDB* db = TestEngine().Create();
    if (db == nullptr) return file;
    if (db->Open(file.c_str(), KelvoDB::FileEngine, KelvoDB::OpenCreate) == 0) {
      std::FILE* console = std::fopen("/dev/null", "w");
      ConfigDbUpgrader upgrader(db, console);
      upgrader.UpgradeConfigDb(upgrader.ReadDbVersion());
      if (console != nullptr) std::fclose(console);
    }
    db->Release();
    return file;
  }();
  return path;
}

class UpgradedConfigTest : public ConfigDBFolderTest {
 protected:
  void SetUp() override {
    ModelFolderTest::SetUp();
    ASSERT_TRUE(TestEngine().IsLoaded()) << TestEngine().ErrorText();
    std::filesystem::copy_file(UpgradedConfigTemplate(), At("config.dat"));
    m_db = OpenConfigDB();
  }

  int Int(const std::string& sql) const {
    KelvoRecordSet* rows = nullptr;
    int value = -99999;
    EXPECT_EQ(m_db->Query(sql.c_str(), &rows), 0) << sql;
    if (rows == nullptr) return value;
    if (!rows->IsEOF()) value = rows->GetInt(0);
    rows->Release();
    return value;
  }
  // The stored columns of a list: caption, position, width, visibility.
  struct Stored {
    std::string caption;
    int index;
    int width;
    int visible;
    bool operator==(const Stored&) const = default;
  };
  std::vector<Stored> StoredColumns(int listId) const {
    std::vector<Stored> out;
    KelvoRecordSet* rows = nullptr;
    EXPECT_EQ(m_db->QueryBound("select ExtenName,columnindex,width,isvisible from listscolumns where listid=? "
                               "order by columnindex",
                               {KelvoDBParam::MakeInt(listId)}, &rows),
              0);
    if (rows == nullptr) return out;
    for (; !rows->IsEOF(); rows->Next()) out.push_back({rows->GetText(0), rows->GetInt(1), rows->GetInt(2), rows->GetInt(3)});
    rows->Release();
    return out;
  }
  std::string ListValue(int listId, const char* column) const {
    KelvoRecordSet* rows = nullptr;
    std::string value;
    const std::string sql = std::string("select ") + column + " from lists where listid=?";
    EXPECT_EQ(m_db->QueryBound(sql.c_str(), {KelvoDBParam::MakeInt(listId)}, &rows), 0);
    if (rows == nullptr) return value;
    if (!rows->IsEOF()) value = rows->GetText(0);
    rows->Release();
    return value;
  }
};
