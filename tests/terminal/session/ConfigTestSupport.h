#pragma once
// What the session's tests share: a fresh installation and working folder per
// test with the program log in it (ModelFolderTest), the log published as the
// terminal's, a scripted prompt, and config.dat opened from a copy of the one
// the build ships.
#include <filesystem>
#include <memory>
#include <string>

#include "CommonHelpers.h"
#include "ConfigDB.h"
#include "ConfigObject.h"
#include "KelvoPrompt.h"
#include "ModelTestSupport.h"

class ConfigFolderTest : public ModelFolderTest {
 protected:
  void SetUp() override {
    ModelFolderTest::SetUp();
    SetTerminalLog(m_log.get());
  }
  void TearDown() override {
    m_config.reset();
    m_db.reset();
    SetTerminalLog(nullptr);
    ModelFolderTest::TearDown();
  }

  // config.dat copied from the build's and opened as the terminal opens it.
  ConfigDB& ShippedDatabase() {
    std::filesystem::copy_file(SHIPPED_CONFIG_DATABASE, At("config.dat"));
    EXPECT_TRUE(TestEngine().IsLoaded()) << TestEngine().ErrorText();
    m_db = std::make_unique<ConfigDB>(TestEngine().Create());
    bool created = false;
    EXPECT_EQ(m_db->Open(At("config.dat").c_str(), created), 0);
    EXPECT_FALSE(created);
    return *m_db;
  }

  // A configuration object made and loaded as the application does.
  ConfigObject& LoadedConfig() {
    m_config = std::make_unique<ConfigObject>(m_db.get(), &m_prompt);
    m_config->InitKeyNames();
    m_config->Load();
    return *m_config;
  }

  ScriptedPrompt m_prompt;
  std::unique_ptr<ConfigDB> m_db;
  std::unique_ptr<ConfigObject> m_config;
};
