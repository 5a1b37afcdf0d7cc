/*
 * Loads a database engine from a shared library at run time and checks both the working paths and
 * the ways loading can fail. Load looks in the program folder or takes an explicit path, and its
 * result tells a missing library from one without the factory function. Create then gives database
 * objects, or null when nothing is loaded. Each test has its own temporary folder for the database
 * file or for a path known to hold no library.
 */
#include "KelvoDBLoader.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "OsFiles.h"

namespace {

class KelvoDBLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/kelvodb_loader_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
  }
  void TearDown() override {
    OsLayer::SetProgramFolder(nullptr);
    std::error_code ignored;
    // The overload with an error code does not throw, so a failed removal cannot fail the test.
    std::filesystem::remove_all(m_root, ignored);
  }

  // The open, execute and query a caller makes first, on a file of its own.
  void ExpectWorkingObject(KelvoDB* db) {
    ASSERT_NE(db, nullptr);
    const std::string path = m_root + "/config.dat";
    EXPECT_EQ(db->Open(path.c_str(), 1, 6, 0, 0), 0) << db->GetLastErrorText();
    // Two statements go in one call; reading 134 back below shows that both ran.
    EXPECT_EQ(db->Execute("create table verinfo(dbversion integer); insert into verinfo values(134)"), 0);
    KelvoRecordSet* rows = nullptr;
    ASSERT_EQ(db->Query("select dbversion from verinfo;", &rows), 0);
    EXPECT_EQ(rows->GetInt(0), 134);
    // The rows are released before the database object they came from.
    rows->Release();
    db->Release();
  }

  std::string m_root;
};

TEST_F(KelvoDBLoaderTest, LoadsTheEngineFromTheInstallationFolder) {
  OsLayer::SetProgramFolder(KELVODB_TEST_LIBRARY_FOLDER);
  KelvoDBLoader loader;
  ASSERT_EQ(loader.Load(), KelvoDBLoader::LoadOk) << loader.ErrorText();
  EXPECT_TRUE(loader.IsLoaded());
  EXPECT_EQ(std::string(loader.LibraryPath()), std::string(KELVODB_TEST_LIBRARY_FOLDER) + "/libkelvodb.so");
  EXPECT_STREQ(loader.ErrorText(), "");
  KelvoDB* first = loader.Create();
  KelvoDB* second = loader.Create();
  // Each Create gives a separate object, which the caller releases; second stays usable while
  // first is opened, queried and released.
  EXPECT_NE(first, second);
  ExpectWorkingObject(first);
  second->Release();
}

TEST_F(KelvoDBLoaderTest, LoadsTheEngineFromAnExplicitPath) {
  KelvoDBLoader loader;
  ASSERT_EQ(loader.Load(KELVODB_TEST_LIBRARY_FOLDER "/libkelvodb.so"), KelvoDBLoader::LoadOk) << loader.ErrorText();
  ExpectWorkingObject(loader.Create());
}

TEST_F(KelvoDBLoaderTest, MissingLibraryGivesNoObjectAndSaysWhatWasTried) {
  const std::string missing = m_root + "/libkelvodb.so";
  KelvoDBLoader loader;
  EXPECT_EQ(loader.Load(missing.c_str()), KelvoDBLoader::LibraryMissing);
  EXPECT_FALSE(loader.IsLoaded());
  EXPECT_NE(std::string(loader.ErrorText()).find(missing), std::string::npos) << loader.ErrorText();
  EXPECT_EQ(loader.Create(), nullptr);
  EXPECT_STRNE(loader.ErrorText(), "");
}

TEST_F(KelvoDBLoaderTest, MissingFromTheInstallationFolderAndTheSearchPath) {
  // RTLD_NOLOAD finds a copy already in the process; the second call tries the standard search
  // path. If either succeeds, Load could find the library there too and the test has nothing to
  // show. dlclose gives back the reference just taken.
  void* found = dlopen(KelvoDBLoader::LibraryFileName, RTLD_NOW | RTLD_NOLOAD);
  if (found == nullptr) found = dlopen(KelvoDBLoader::LibraryFileName, RTLD_NOW);
  if (found != nullptr) {
    dlclose(found);
    GTEST_SKIP() << "libkelvodb.so is on the standard search path here";
  }
  // The temporary folder is empty, so the program folder has no library either.
  OsLayer::SetProgramFolder(m_root.c_str());
  KelvoDBLoader loader;
  EXPECT_EQ(loader.Load(), KelvoDBLoader::LibraryMissing);
  const std::string text = loader.ErrorText();
  EXPECT_NE(text.find(m_root + "/libkelvodb.so"), std::string::npos) << text;
  EXPECT_EQ(loader.Create(), nullptr);
}

TEST_F(KelvoDBLoaderTest, LibraryWithoutTheFactoryGivesNoObject) {
  OsLayer::SetProgramFolder(KELVODB_TEST_WITHOUT_FACTORY_FOLDER);
  KelvoDBLoader loader;
  // The library itself opens, but without the factory the loader must count as not loaded, and the
  // error must name the function it looked for.
  EXPECT_EQ(loader.Load(), KelvoDBLoader::FactoryMissing);
  EXPECT_NE(std::string(loader.ErrorText()).find("CreateKelvoDB"), std::string::npos) << loader.ErrorText();
  EXPECT_EQ(loader.Create(), nullptr);
  EXPECT_FALSE(loader.IsLoaded());
}

}  // namespace
