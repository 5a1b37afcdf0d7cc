// The instrument re-query on a copy of the shipped config.dat, through the
// engine library found in the installation folder.
#include "RequeryDialog.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "InstrumentManager.h"
#include "ModelTestSupport.h"
#include "PublicData.h"

namespace {

// The tests fill an installation folder with the engine library, config.dat, both or only one of
// them, then drive a RequeryDialog through OnInitDialog and OnRequery. The files have to be in
// place before OnInitDialog, because a missing engine or database already shows there as a prompt,
// which prompt_ collects. After that, ResultText tells how the press of the button went, and the
// tests open the same config.dat themselves to see what it changed.
class RequeryDialogTest : public ModelFolderTest {
 protected:
  void WithEngine() {
    std::filesystem::copy_file(std::string(KELVODB_TEST_LIBRARY_FOLDER) + "/libkelvodb.so", At("libkelvodb.so"));
  }
  void ShippedCopy() {
    // copy_file throws when the target exists, so a second copy in one test needs the first
    // removed. The copy can also inherit a read-only mode, which is why the owner gets write
    // permission next.
    std::filesystem::copy_file(SHIPPED_CONFIG_DATABASE, At("config.dat"));
    std::filesystem::permissions(At("config.dat"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  std::unique_ptr<ConfigDB> Open() {
    auto db = std::make_unique<ConfigDB>(TestEngine().Create());
    bool created = false;
    EXPECT_EQ(db->Open(At("config.dat").c_str(), created), 0);
    return db;
  }
  // Builds a new InstrumentManager for each call, so the answer comes from the database and not
  // from an earlier load. The trading day is fixed at 20240612 to keep the result independent of
  // today's date.
  bool CacheFresh(ConfigDB* db) {
    PublicData publicData;
    publicData.TradingDay = 20240612;
    InstrumentManager store(db, m_log.get(), &publicData);
    return store.LoadInstrumentCache();
  }
  std::vector<std::string> Asked() const {
    std::vector<std::string> texts;
    for (auto& asked : prompt_.GetAsked()) texts.push_back(asked.text);
    return texts;
  }

  ScriptedPrompt prompt_;
};

TEST_F(RequeryDialogTest, MarksTheShippedCacheStaleSoTheTerminalQueriesAgain) {
  WithEngine();
  ShippedCopy();
  {
    // The block ends the test's own connection before the dialog opens the file.
    auto db = Open();
    // A marker of 20991231 and one contract that expires on 20240914, after the trading day, make
    // the cache count as fresh. Without this start the stale result at the end would prove
    // nothing.
    ASSERT_EQ(db->Execute("update Instrument set InstrumentName='20991231' where ProductName='time';"
                          "insert into Instrument(InstrumentName,ProductName,PriceTick,volumemul,ExchangeID,"
                          "ProductClass,ExpireDate,StrickPrice,InstrumentType,OPDirect,UnderlyinginstrID,"
                          "InstrumnetNames,IsTrading,StartDeliveryDate,EndDeliveryDate) values('m2409','m',1,10,"
                          "'DCE','1',20240914,0,'1','0','','豆粕',1,0,0)"),
              0);
    ASSERT_TRUE(CacheFresh(db.get()));
  }
  RequeryDialog dialog(&prompt_);
  dialog.OnInitDialog();
  EXPECT_TRUE(dialog.HasDatabase());
  EXPECT_TRUE(prompt_.GetAsked().empty());
  EXPECT_EQ(dialog.ResultText(), "");
  // The second press finds the marker already set back and must still report success.
  for (int press = 0; press < 2; ++press) {
    dialog.OnRequery();
    EXPECT_EQ(dialog.ResultText(), "执行完成");
  }
  auto db = Open();
  KelvoRecordSet* rows = nullptr;
  ASSERT_EQ(db->Query("select InstrumentName from Instrument where ProductName='time'", &rows), 0);
  ASSERT_FALSE(rows->IsEOF());
  EXPECT_STREQ(rows->GetText(0), "20010101");
  rows->Release();
  EXPECT_FALSE(CacheFresh(db.get()));
}

TEST_F(RequeryDialogTest, TheEnginesAnswerDecidesTheText) {
  WithEngine();
  struct Case {
    const char* what;
    const char* statement;  // run on the shipped copy first
    const char* text;
  };
  // Deleting the marker row leaves nothing to update, yet the text is that of success: it follows
  // the statement's result, not the number of rows changed.
  for (const Case& c : std::vector<Case>{{"no Instrument table", "drop table Instrument", "执行失败"},
                                         {"no marker row", "delete from Instrument where ProductName='time'", "执行完成"}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(At("config.dat"));
    ShippedCopy();
    // The temporary ConfigDB goes at the end of this statement, so its connection is closed before
    // the dialog starts.
    ASSERT_EQ(Open()->Execute(c.statement), 0);
    RequeryDialog dialog(&prompt_);
    dialog.OnInitDialog();
    dialog.OnRequery();
    EXPECT_EQ(dialog.ResultText(), c.text);
  }
  EXPECT_TRUE(prompt_.GetAsked().empty());
}

TEST_F(RequeryDialogTest, WithoutTheEngineTheButtonDoesNothing) {
  // A library loaded once stays found by its name in this process (CTest runs each test alone).
  if (void* loaded = dlopen("libkelvodb.so", RTLD_NOW | RTLD_NOLOAD)) {
    // RTLD_NOLOAD loads nothing, but a handle it returns still counts as a reference, which is
    // given back here.
    dlclose(loaded);
    GTEST_SKIP() << "an earlier test of this process loaded the engine";
  }
  ShippedCopy();
  RequeryDialog dialog(&prompt_);
  dialog.OnInitDialog();
  EXPECT_EQ(Asked(), std::vector<std::string>{"无法找到kelvodb.dll"});
  EXPECT_FALSE(dialog.HasDatabase());
  dialog.OnRequery();
  EXPECT_EQ(dialog.ResultText(), "");
}

TEST_F(RequeryDialogTest, WithoutConfigDatTheButtonShowsTheEnginesFailure) {
  WithEngine();
  RequeryDialog dialog(&prompt_);
  dialog.OnInitDialog();
  EXPECT_EQ(Asked(), std::vector<std::string>{"打开数据库失败"});
  // The database object exists although opening failed, so the button does run and reports a
  // failure, unlike the case without an engine, where the text stays empty.
  EXPECT_TRUE(dialog.HasDatabase());
  dialog.OnRequery();
  EXPECT_EQ(dialog.ResultText(), "执行失败");
  EXPECT_FALSE(std::filesystem::exists(At("config.dat"))) << "never created";
}

}  // namespace
