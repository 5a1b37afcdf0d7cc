#pragma once
// A database object from the built engine and a fresh folder per test, with
// helpers that read one value or one column back.
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "KelvoDB.h"
#include "KelvoDBLoader.h"

inline KelvoDBLoader& TestEngine() {
  static KelvoDBLoader* loader = [] {
    auto* made = new KelvoDBLoader;
    made->Load(KELVODB_TEST_LIBRARY_FOLDER "/libkelvodb.so");
    return made;
  }();
  return *loader;
}

class KelvoDBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kelvodb_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    ASSERT_TRUE(TestEngine().IsLoaded()) << TestEngine().ErrorText();
  }
  void TearDown() override {
    for (KelvoDB* db : m_objects) db->Release();
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }

  std::string At(const std::string& name) const { return m_root + "/" + name; }

  // A new object, released at the end of the test unless the test releases it.
  KelvoDB* NewObject() {
    KelvoDB* db = TestEngine().Create();
    if (db != nullptr) m_objects.push_back(db);
    return db;
  }
  void Forget(KelvoDB* db) { std::erase(m_objects, db); }

  // An object on a new file of the folder, created as the terminal does.
  KelvoDB* OpenNew(const std::string& name = "config.dat") {
    KelvoDB* db = NewObject();
    if (db == nullptr) return nullptr;
    EXPECT_EQ(db->Open(At(name).c_str(), KelvoDB::FileEngine, KelvoDB::OpenCreate, 0, 0), 0) << db->GetLastErrorText();
    return db;
  }

  // Column 0 of every row, as text.
  static std::vector<std::string> Column(KelvoDB* db, const char* sql) {
    std::vector<std::string> values;
    KelvoRecordSet* rows = nullptr;
    const int rc = db->Query(sql, &rows);
    EXPECT_EQ(rc, 0) << sql << ": " << db->GetLastErrorText();
    if (rows == nullptr) return values;
    for (; !rows->IsEOF(); rows->Next()) values.push_back(rows->GetText(0));
    rows->Release();
    return values;
  }
  static int Count(KelvoDB* db, const char* table) {
    return static_cast<int>(Column(db, (std::string("select 1 from ") + table).c_str()).size());
  }

  static int Mode(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
  }

  std::string m_root;

 private:
  std::vector<KelvoDB*> m_objects;
};
