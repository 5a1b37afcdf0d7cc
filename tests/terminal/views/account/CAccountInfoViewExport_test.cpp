// The positions pane's exports: 导出记录 of the grid on show, and the export
// of all panes, one file per operation and fund account named by the id and
// the time, answered by the data manager's copies of the operation accounts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CAccountInfoViewTestSupport.h"
#include "DataManager.h"
#include "DataManagerAccountInfoQueue.h"
#include "ExportAllTracker.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "OsFiles.h"
#include "PositionSummary.h"

namespace infotest {
namespace {

constexpr const char* kPositionsHeader =
    "合约ID,买卖,逐日浮盈,逐笔浮盈,今仓,持仓市值,昨仓,持仓量,占用保证金,冻结持仓,逐日开仓均价,逐笔开仓均价,"
    "市场持仓量,持仓占比,投机,套保,合约名\r\n";
constexpr const char* kCancelHeader = "合约ID,当前撤单次数\r\n";
// The names of the files of an export at 09:07:03 on 5 March 2024.
constexpr const char* kStamp = "当前持仓 2024-03-05 09-07-03.csv";

class AccountInfoExportTest : public AccountInfoViewTest {
 protected:
  void SetUp() override {
    AccountInfoViewTest::SetUp();
    m_folder = At("exports");
    std::filesystem::create_directory(m_folder);
  }
  void MakeExportView(const std::function<void(AccountInfoViewContext&)>& configure = nullptr) {
    MakeView([&](AccountInfoViewContext& context) {
      context.localTime = &ExportTime;
      if (configure) configure(context);
    });
  }
  void StartExportAll(const std::string& folder) {
    m_frame.GetExportTracker().Start(folder);
    m_view->ExportAll(folder);
  }
  // The data manager's answer: the folder and copies of the operation accounts.
  std::unique_ptr<PositionSummary> Summary(const std::string& folder,
                                           const std::vector<std::pair<const char*, std::vector<Lots>>>& accounts) {
    auto summary = std::make_unique<PositionSummary>();
    summary->Name = folder.c_str();
    for (const auto& [id, positions] : accounts) {
      auto copy = std::make_shared<VirtualAccount>(m_instruments.get(), m_log.get());
      copy->accountId = id;
      for (const Lots& lots : positions) copy->AddPosition(MakePosition(id, lots).release());
      summary->Accounts[id] = std::move(copy);
    }
    return summary;
  }
  // Posted to the pane's window as the data manager posts it, then pumped.
  void Answer(std::unique_ptr<PositionSummary> summary) {
    WndPayload record(std::move(summary));
    ASSERT_TRUE(WndSystem::Queue().Post(m_view->GetWnd(), UM_AllAccountSnapshot, 0, 0, record));
    WndSystem::Queue().Pump();
  }
  // The names in the export folder, in GBK.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
      std::string name;
      EXPECT_TRUE(OsLayer::FromSystemName(entry.path().filename().c_str(), name));
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string FileOf(const std::string& accountId) { return ReadGbkFile(m_folder + "/" + accountId + kStamp); }
  bool MarkSet() { return m_frame.GetExportTracker().IsMarkSet(ExportAllTracker::AccountInfo); }
  void AddCancelTimes(RealAccount* account, const char* instrument, int count) {
    auto* info = new CancelTimesInfo(instrument, count);
    std::strncpy(info->AccountID, account->accountId.c_str(), sizeof info->AccountID - 1);
    account->AddCancelTimes(info);
  }
  void AddCancelTimes(VirtualAccount* account, const char* instrument, int count) {
    auto* info = new CancelTimesInfo(instrument, count);
    std::strncpy(info->AccountID, account->accountId.c_str(), sizeof info->AccountID - 1);
    account->AddCancelTimes(info);
  }

  std::string m_folder;
};

// A fund account's file: every field in its format, "-" for the two market
// fields, the name's comma dropped, an unknown instrument with an empty name
// and the positions after it still written, then the cancel counts.
TEST_F(AccountInfoExportTest, AnAccountsLinesByteForByte) {
  RealAccount* fund = AddFund("9001");
  InstrumentInfo* named = m_instruments->FindInstrument("cu2406");
  CopyText(named->InstrumentName, "沪铜,2406");
  auto longPosition = MakePosition("9001", {.instrument = "rb2405", .speculation = 3, .hedge = 2, .positionPrice = 3500.5,
                                            .openPrice = 3490.25, .margin = 1000.125});
  longPosition->PositionProfit = 1234.5;
  longPosition->FloatProfit = -20.25;
  longPosition->MarketValue = 175000;
  longPosition->HedgeMargin = 500;
  longPosition->TodayVolume = 1;
  longPosition->HedgeTodayVolume = 2;
  longPosition->FrozenVolume = 1;
  longPosition->HedgeFrozenVolume = 1;
  fund->AddPosition(longPosition.release());
  Hold(fund, {.instrument = "zz9999", .direction = '1', .speculation = 1});
  Hold(fund, {.instrument = "cu2406", .direction = '1', .hedge = 4, .positionPrice = 70000, .openPrice = 69000});
  AddCancelTimes(fund, "rb2405", 3);
  AddCancelTimes(fund, "cu2406", 12);
  MakeExportView([](AccountInfoViewContext& context) { context.queue = nullptr; });
  // The hedge-only filter plays no part.
  m_view->SetHedgeOnly(true);

  StartExportAll(m_folder);
  EXPECT_EQ(FileOf("9001"), std::string(kPositionsHeader) +
                                "cu2406,卖,0.000000,0.000000,0,0.000000,4,4,0.000000,0,70000.000000,69000.000000,-,-,"
                                "0,4,沪铜2406\r\n"
                                "rb2405,买,1234.500000,-20.250000,3,175000.000000,2,5,1500.125000,2,3500.500000,"
                                "3490.250000,-,-,3,2,rb2405\r\n"
                                "zz9999,卖,0.000000,0.000000,0,0.000000,1,1,0.000000,0,3500.000000,3500.000000,-,-,"
                                "1,0,\r\n" +
                                kCancelHeader + "rb2405,3\r\ncu2406,12\r\n");
}

// An account without positions or counts gives the two headers alone; one
// with counts only, the headers and its counts.
TEST_F(AccountInfoExportTest, AnAccountWithoutPositionsWritesTheHeadersAndItsCounts) {
  AddFund("9001");
  AddCancelTimes(AddFund("9002"), "IF2406", 7);
  MakeExportView();
  StartExportAll(m_folder);
  Answer(Summary(m_folder, {}));
  EXPECT_EQ(FileOf("9001"), std::string(kPositionsHeader) + kCancelHeader);
  EXPECT_EQ(FileOf("9002"), std::string(kPositionsHeader) + kCancelHeader + "IF2406,7\r\n");
}

// The request goes to the risk engine and nothing is written until its
// answer: then the operation accounts' positions come from the answer's
// copies (an account it lacks gets none), their counts from the pane's
// store, and the fund accounts' both from the store; one time for all.
TEST_F(AccountInfoExportTest, ExportAllWritesEveryAccountFromTheAnswer) {
  VirtualAccount* first = AddOperation("8001");
  VirtualAccount* added = AddOperation("8002");
  // The terminal's own positions are not the ones written.
  Hold(first, {.instrument = "IF2406", .speculation = 9});
  AddCancelTimes(first, "rb2405", 2);
  AddCancelTimes(added, "cu2406", 1);
  Hold(AddFund("9001"), {.instrument = "cu2406", .speculation = 1, .positionPrice = 70000, .openPrice = 70000});
  MakeExportView();
  m_queue.Take();
  StartExportAll(m_folder);
  EXPECT_EQ(m_queue.Take(), std::vector<std::string>{"ReqAllAccount " + m_folder});
  EXPECT_TRUE(Files().empty());
  EXPECT_FALSE(MarkSet());
  EXPECT_NE(LogText().find("[UI] ALLEXP begin AccInfo"), std::string::npos);
  EXPECT_EQ(LogCount("[UI] ALLEXP end   AccInfo"), 0);

  Answer(Summary(m_folder, {{"8001", {{.instrument = "rb2405", .direction = '1', .speculation = 2}}}}));
  EXPECT_EQ(Files(), (std::vector<std::string>{std::string("8001") + kStamp, std::string("8002") + kStamp,
                                               std::string("9001") + kStamp}));
  EXPECT_EQ(FileOf("8001"), std::string(kPositionsHeader) +
                                "rb2405,卖,0.000000,0.000000,0,0.000000,2,2,0.000000,0,3500.000000,3500.000000,-,-,"
                                "2,0,rb2405\r\n" +
                                kCancelHeader + "rb2405,2\r\n");
  EXPECT_EQ(FileOf("8002"), std::string(kPositionsHeader) + kCancelHeader + "cu2406,1\r\n");
  EXPECT_EQ(FileOf("9001"), std::string(kPositionsHeader) +
                                "cu2406,买,0.000000,0.000000,0,0.000000,1,1,0.000000,0,70000.000000,70000.000000,-,-,"
                                "1,0,cu2406\r\n" +
                                kCancelHeader);
  EXPECT_TRUE(MarkSet());
  EXPECT_EQ(m_frame.CountCalls("SetExported " + std::to_string(ExportAllTracker::AccountInfo)), 1);
  EXPECT_EQ(LogCount("[UI] ALLEXP end   AccInfo"), 1);
  EXPECT_TRUE(m_frame.GetExportTracker().GetFailedFiles().empty());
  // The export wrote no row.
  EXPECT_EQ(RowCount(), 0);
}

// Two exports within one second write the same names: the second's text
// replaces the first's.
TEST_F(AccountInfoExportTest, TwoExportsInOneSecondOverwriteTheFiles) {
  VirtualAccount* account = AddOperation("8001");
  MakeExportView();
  StartExportAll(m_folder);
  Answer(Summary(m_folder, {{"8001", {{.instrument = "rb2405", .speculation = 1}}}}));
  AddCancelTimes(account, "rb2405", 5);
  StartExportAll(m_folder);
  Answer(Summary(m_folder, {{"8001", {}}}));
  EXPECT_EQ(Files(), std::vector<std::string>{std::string("8001") + kStamp});
  EXPECT_EQ(FileOf("8001"), std::string(kPositionsHeader) + kCancelHeader + "rb2405,5\r\n");
}

// An id that would leave the folder is made safe; "/" joins folder and name.
TEST_F(AccountInfoExportTest, NamesComeFromTheSafeIdAndTheTime) {
  AddOperation("80/01");
  MakeExportView([](AccountInfoViewContext& context) { context.queue = nullptr; });
  StartExportAll(m_folder);
  EXPECT_EQ(Files(), std::vector<std::string>{std::string("80_01") + kStamp});
  EXPECT_EQ(ReadGbkFile(m_folder + "/80_01" + kStamp), std::string(kPositionsHeader) + kCancelHeader);
}

// A file that cannot be made is listed (a progress line, and the final
// message names it); the other accounts are still written and the mark set.
TEST_F(AccountInfoExportTest, AFileThatCannotBeMadeIsListedAndTheOthersWritten) {
  AddOperation("8001");
  AddOperation("8002");
  AddFund("9001");
  MakeExportView();
  // A folder of that name stands where 8002's file would be.
  const std::string blocked = m_folder + "/8002" + kStamp;
  std::filesystem::create_directory(OsLayer::ToSystemPath(blocked.c_str()).c_str());
  StartExportAll(m_folder);
  Answer(Summary(m_folder, {}));
  EXPECT_EQ(m_frame.GetExportTracker().GetFailedFiles(), std::vector<std::string>{blocked});
  const std::vector<std::string>& progress = m_frame.GetExportTracker().GetProgressLines();
  EXPECT_NE(std::find(progress.begin(), progress.end(), "未能写入 " + blocked), progress.end());
  EXPECT_NE(m_frame.GetExportTracker().FinalMessage().find(blocked), std::string::npos);
  EXPECT_EQ(FileOf("8001"), std::string(kPositionsHeader) + kCancelHeader);
  EXPECT_EQ(FileOf("9001"), std::string(kPositionsHeader) + kCancelHeader);
  EXPECT_TRUE(MarkSet());
}

// Started without the risk server: the operation accounts are written at
// once without positions, and the part ends.
TEST_F(AccountInfoExportTest, WithoutTheRiskEngineThePartIsWrittenAtOnce) {
  AddOperation("8001");
  Hold(AddFund("9001"), {.instrument = "rb2405", .speculation = 1});
  MakeExportView([](AccountInfoViewContext& context) { context.queue = nullptr; });
  StartExportAll(m_folder);
  EXPECT_EQ(FileOf("8001"), std::string(kPositionsHeader) + kCancelHeader);
  EXPECT_NE(FileOf("9001").find("\r\nrb2405,买,"), std::string::npos);
  EXPECT_TRUE(MarkSet());
  EXPECT_NE(LogText().find("[UI] ALLEXP begin AccInfo"), std::string::npos);
  EXPECT_EQ(LogCount("[UI] ALLEXP end   AccInfo"), 1);
}

// Through the real data manager: type 42 answered by 1206 with its copies.
TEST_F(AccountInfoExportTest, TheDataManagersAnswerIsWritten) {
  DataManager dm;
  dm.Init(nullptr, m_log.get(), &m_public, m_instruments.get());
  DataManagerAccountInfoQueue queue(&dm);
  AddOperation("8001");
  auto copy = std::make_unique<VirtualAccount>(m_instruments.get(), m_log.get());
  copy->accountId = "8001";
  copy->AddPosition(MakePosition("8001", {.instrument = "cu2406", .hedge = 2}).release());
  dm.VirAccToQueue(std::move(copy));
  MakeExportView([&](AccountInfoViewContext& context) { context.queue = &queue; });
  StartExportAll(m_folder);
  while (std::unique_ptr<AdmMsg> message = dm.TakeQueued()) dm.Dispatch(*message);
  EXPECT_TRUE(Files().empty());
  WndSystem::Queue().Pump();
  EXPECT_NE(FileOf("8001").find("\r\ncu2406,买,"), std::string::npos);
  EXPECT_TRUE(MarkSet());
  m_view.reset();
}

// 导出记录 writes the grid on show: the positions' shown columns with the
// total row, or the cancel grid's own records.
TEST_F(AccountInfoExportTest, ExportRecordsWritesTheGridOnShow) {
  RealAccount* fund = AddFund("9001");
  Hold(fund, {.instrument = "rb2405", .speculation = 2});
  AddCancelTimes(fund, "cu2406", 4);
  MakeExportView();
  Show(fund);
  ASSERT_EQ(RowCount(), 1);
  for (int column = 0; column < Cols::Count; ++column)
    if (CKelvoReportColumn* shown = m_view->GetColumns()[column])
      shown->SetVisible(column == Cols::Instrument || column == Cols::Direction || column == Cols::Volume);
  ScriptedFilePicker picker;
  picker.AddPath(At("positions"));
  picker.AddPath(At("cancels"));
  ScriptedPrompt prompt;
  m_view->OnCommand(View::CmdExportRecords, picker, prompt);
  // The total row closes the file: the fund rebuild filled it.
  EXPECT_EQ(ReadGbkFile(At("positions.csv")), "合约ID,买卖,持仓量\r\nrb2405,买,2\r\n合计:,买:2 卖:0,2\r\n");

  m_view->OnSelectCancelTab();
  m_view->OnCommand(View::CmdExportRecords, picker, prompt);
  EXPECT_EQ(ReadGbkFile(At("cancels.csv")), "合约ID,当前撤单次数\r\ncu2406,4\r\n");
}

}  // namespace
}  // namespace infotest
