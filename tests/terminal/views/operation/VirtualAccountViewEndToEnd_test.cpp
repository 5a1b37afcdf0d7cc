// The operation-account pane against the scripted risk server: the real
// session and client library on loopback, the cache centre, the data manager
// and the accounts-at-risk pane. After all views are ready the risk lines
// come from the risk-value answers and the money from the money answers;
// then money pushes move one account's risk degree across the margin-call
// and force-close lines and their pre-lines, and back.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "AccountRiskStateList.h"
#include "ApplicationObjects.h"
#include "CRiskAccountView.h"
#include "CTradeCacheCenter.h"
#include "DataManager.h"
#include "DataManagerAccountQueue.h"
#include "DemoBook.h"
#include "CKelvoReportRows.h"
#include "FastMonitorClient.h"
#include "InstrumentManager.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "KVMoniterClient.h"
#include "MonitorTimings.h"
#include "MonitorWndSlot.h"
#include "OperationViewTestSupport.h"
#include "ScriptedRiskServer.h"
#include "SessionObjects.h"
#include "SessionTestSupport.h"
#include "WiredMonitorApiTestSupport.h"

using namespace operationtest;
using C = AccountGridColumns::Column;

namespace {

constexpr uint32_t MsgRtnInvestorMoney = 0x40040002;
constexpr uint32_t MsgQryRiskValue = 0x4001A;
constexpr uint32_t MsgRequest = 0x40049;
constexpr uint32_t MsgUpdAccountStatus = 0x40015;
constexpr uint32_t MsgQryPositionDetail = 0x40010;
constexpr uint32_t MsgQryTrade = 0x40012;
constexpr int32_t kHigh = 0x4D7CE5;
constexpr int32_t kNear = 0x14C7DE;

// Two operation accounts with their lines (W 0.8, F 1.0) and money at R = 0.70.
const char* const kBook =
    "user risk01 pass01\n"
    "riskvalue InvestorID=v1 AccountType=0 WarningLine=0.8 ForceCloseLine=1.0\n"
    "riskvalue InvestorID=v2 AccountType=0 WarningLine=0.8 ForceCloseLine=1.0\n"
    "money AccountID=v1 PreBalance=1000000 CurrMargin=700000 Available=300000\n"
    "money AccountID=v2 PreBalance=500000 CurrMargin=100000 Available=400000\n";

class OperationEndToEndTest : public OperationViewTest {
 protected:
  void SetUp() override {
    OperationViewTest::SetUp();
    m_instruments = std::make_unique<InstrumentManager>(nullptr, m_log.get(), &m_publicData);
    SetApplicationObjects(m_instruments.get(), &m_publicData, nullptr);
    m_publicData.VirtualRiskKind = '3';
    m_center.Start(m_log.get());
    SetAppCacheCenter(&m_center);
    riskpeer::DemoBook book;
    std::string error;
    ASSERT_TRUE(book.Parse(kBook, &error)) << error;
    book.Serve(m_server);
    ASSERT_TRUE(m_server.Start());
    m_api = std::make_unique<sessiontest::BatchingMonitorApi>(m_log.get(), "127.0.0.1", m_server.Port());
    m_api->SetClientFactory(MakeFastMonitorClient);
    m_api->RegisterWnd(m_loginDlg.Handle(), SlotLoginDlg);
    m_api->RegisterWnd(m_fundView.Handle(), SlotRealAccountView);
    m_api->RegisterWnd(m_mainFrame.Handle(), SlotMainFrame);
    SetAllWindowsReady();
    m_dm = std::make_unique<DataManager>();
    m_dm->Init(m_api.get(), m_log.get(), &m_publicData, m_instruments.get());
    m_dmQueue = std::make_unique<DataManagerAccountQueue>(m_dm.get());

    m_v1 = AddAccount("v1");
    m_v2 = AddAccount("v2");
    RiskAccountViewContext risk;
    risk.frame = &m_frame;
    risk.db = m_db.get();
    risk.log = m_log.get();
    risk.states = &m_states;
    risk.virtualAccounts = m_accounts.get();
    m_riskView = std::make_unique<CRiskAccountView>(risk);
    m_riskView->OnInitialUpdate();
    ASSERT_EQ(m_frame.riskReceiver, m_riskView.get());
    MakeView([this](VirtualAccountViewContext& context) {
      context.monitorApi = m_api.get();
      context.cacheCenter = &m_center;
      context.queue = m_dmQueue.get();
      context.instruments = m_instruments.get();
    });
    m_frame.virtualAccountWnd = m_view->GetWnd();
    // Both pre-lines at 90 %: W' = 0.72, F' = 0.9.
    m_view->SetRiskConfig(100, 100, 80, 100, 100, 90, 90);
    FlashOff();
  }
  void TearDown() override {
    m_view.reset();
    m_riskView.reset();
    m_dm.reset();
    m_api.reset();
    m_server.Stop();
    SetAppCacheCenter(nullptr);
    m_center.Stop();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    OperationViewTest::TearDown();
  }

  // What the data manager was given, run on this thread.
  void RunDataManager() {
    while (std::unique_ptr<AdmMsg> message = m_dm->TakeQueued()) m_dm->Dispatch(*message);
  }
  void LogIn() {
    m_api->Connect();
    ASSERT_TRUE(m_server.WaitForConnections(1, 5000));
    // The login goes once the library has told the login dialog it is connected.
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return !m_loginDlg.Messages().empty(); }));
    ReqUserLoginField login{};
    std::strcpy(login.UserID, "risk01");
    std::strcpy(login.Password, "pass01");
    ASSERT_EQ(m_api->ReqUserLogin(&login, m_api->GetRequestID()), 0);
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_api->IsLoggedIn(); }));
  }
  // A money push of v1 at margin m (equity 1,000,000), through the session's
  // 500 ms batch; done once the row shows the risk degree.
  void PushMargin(double margin, const std::string& riskText) {
    InvestorMoneyField money;
    std::memset(&money, 0, sizeof money);
    std::strcpy(money.AccountID, "v1");
    money.PreBalance = 1000000;
    money.CurrMargin = margin;
    money.Available = 1000000 - margin;
    ASSERT_TRUE(m_server.Send(MsgRtnInvestorMoney, riskpeer::Bytes(money)));
    // The library hands messages on in order: once this answer reached the
    // frame's window, the push before it is in the session's store.
    const size_t seen = m_mainFrame.Count(UM_RspDeliveryVolConfig);
    ASSERT_TRUE(m_server.Send(MsgRequest, R"({"fun":30,"Data":[]})" + std::string(1, '\0')));
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_mainFrame.Count(UM_RspDeliveryVolConfig) > seen; }));
    m_api->PushBatch();
    ASSERT_TRUE(sessiontest::PumpUntil([&] { return Text(m_v1, C::RiskDegree) == riskText; }))
        << Text(m_v1, C::RiskDegree);
    RunDataManager();
  }
  // The accounts-at-risk pane's row of an account: its detail text, "" without one.
  std::string RiskRowText(const char* accountId) {
    for (int i = 0; i < m_riskView->GetTable()->GetRowCount(); ++i)
      if (m_riskView->CellText(i, "账户ID") == accountId) return m_riskView->CellText(i, "详细信息");
    return "";
  }
  int32_t RowBack(VirtualAccount* account) {
    ReportCell* cell = Cell(account, C::AccountId);
    return cell != nullptr ? cell->GetBackColor() : -99;
  }

  std::unique_ptr<InstrumentManager> m_instruments;
  CTradeCacheCenter m_center;
  riskpeer::ScriptedRiskServer m_server;
  sessiontest::TestWindow m_loginDlg;
  sessiontest::TestWindow m_fundView;
  sessiontest::TestWindow m_mainFrame;
  std::unique_ptr<sessiontest::BatchingMonitorApi> m_api;
  std::unique_ptr<DataManager> m_dm;
  std::unique_ptr<DataManagerAccountQueue> m_dmQueue;
  AccountRiskStateList m_states;
  std::unique_ptr<CRiskAccountView> m_riskView;
  VirtualAccount* m_v1 = nullptr;
  VirtualAccount* m_v2 = nullptr;
};

TEST_F(OperationEndToEndTest, PushesAcrossTheLinesRaiseAndClearTheRisksAndTheirColours) {
  LogIn();
  RunDataManager();
  Deliver(UM_AllViewsReady);
  // One risk-value query per account; the answers give the lines.
  ASSERT_TRUE(m_server.WaitFor(MsgQryRiskValue, 2, 5000));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_v1->forceClose == 1.0 && m_v2->forceClose == 1.0; }));
  EXPECT_EQ(m_v1->append, 0.8);
  EXPECT_EQ(m_frame.CountCalls("StartAccountQueries"), 1);

  // The frame's money query: both answers, R 0.70 and 0.20, nothing raised.
  QryInvestorField query{};
  ASSERT_EQ(m_api->ReqQryInvestorMoney(&query, m_api->GetRequestID()), 0);
  ASSERT_TRUE(sessiontest::PumpUntil(
      [&] { return Text(m_v1, C::RiskDegree) == "70.00%" && Text(m_v2, C::RiskDegree) == "20.00%"; }));
  RunDataManager();
  EXPECT_EQ(Color(m_v1, C::RiskDegree), kNear);
  EXPECT_EQ(Color(m_v2, C::RiskDegree), -1);
  EXPECT_EQ(m_riskView->GetTable()->GetRowCount(), 0);

  struct Step {
    double margin;
    const char* riskText;
    int32_t riskColor;
    const char* riskRow;  // the accounts-at-risk pane's text, "" for no row
  } steps[] = {
      {750000, "75.00%", kNear, "接近追保限制;\r\n"},          // past W'
      {850000, "85.00%", kHigh, "资金不足，需要追保;\r\n"},     // past W
      {950000, "95.00%", kHigh, "接近强平限制;\r\n"},          // past F'
      {1000000, "100.00%", kHigh, "资金不足，需要强平;\r\n"},  // at F
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.riskText);
    PushMargin(step.margin, step.riskText);
    EXPECT_EQ(Color(m_v1, C::RiskDegree), step.riskColor);
    EXPECT_EQ(RiskRowText("v1"), step.riskRow);
    EXPECT_EQ(RowBack(m_v1), m_view->GetRiskColor());
    EXPECT_EQ(RiskRowText("v2"), "");
    EXPECT_EQ(RowBack(m_v2), -1);
  }

  // Back to normal: every risk cleared, the pane's row goes and its 1067
  // gives the row its background back.
  PushMargin(500000, "50.00%");
  EXPECT_EQ(Color(m_v1, C::RiskDegree), -1);
  EXPECT_EQ(RiskRowText("v1"), "");
  EXPECT_EQ(m_riskView->GetTable()->GetRowCount(), 0);
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return RowBack(m_v1) == -1; }));
}

TEST_F(OperationEndToEndTest, OpenStatusSwitchAndDetailQueriesReachTheServer) {
  RecordingWindow posDetail;
  RecordingWindow trades;
  m_frame.posDetailWnd = posDetail.Handle();
  m_frame.tradeDetailWnd = trades.Handle();
  ScriptedPrompt prompt;
  m_view->SetPrompt(&prompt);
  LogIn();
  RunDataManager();
  Deliver(UM_AllViewsReady);
  ASSERT_TRUE(m_server.WaitFor(MsgQryRiskValue, 2, 5000));
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_v1->forceClose == 1.0; }));
  m_v1->openStatus = '0';

  // 开仓状态 of v1, allowed to open: Yes sends the 25 bytes that forbid it.
  auto* row = static_cast<ReportRow*>(m_v1->viewRow);
  ASSERT_NE(row, nullptr);
  CKelvoReportRow* gridRow = m_view->GetAccountGrid()->GetTopRow(row->GetIndex());
  prompt.AddAnswer(KelvoPrompt::kYes);
  m_view->GetAccountGrid()->OnRowClick(NM_CLICK, gridRow, m_view->GetColumn(C::OpenStatus), 0, 0);
  ASSERT_EQ(prompt.GetAsked().size(), 1u);
  EXPECT_EQ(prompt.GetAsked()[0].text, "确定将操作账户v1 修改为 不允许开仓？");
  riskpeer::Frame received;
  ASSERT_TRUE(m_server.WaitFor(MsgUpdAccountStatus, 1, 5000, &received));
  AccountStatusField expected;
  std::memset(&expected, 0, sizeof expected);
  std::strcpy(expected.InvestorID, "v1");
  expected.Status = '1';
  EXPECT_EQ(received.body, riskpeer::Bytes(expected));
  // The echo repaints the row: grey with the forbidden icon.
  ASSERT_TRUE(sessiontest::PumpUntil([&] { return m_v1->openStatus == '1'; }));
  EXPECT_EQ(Cell(m_v1, C::OpenStatus)->GetIcon(), 4);
  EXPECT_EQ(Color(m_v1, C::AccountId), CVirtualAccountView::kGrey);
  EXPECT_EQ(Color(m_v2, C::AccountId), -1);

  // The detail queries of the focused account: each record as the server got it.
  m_view->GetAccountGrid()->SetFocusedRow(gridRow);
  ScriptedFilePicker picker;
  m_view->OnCommand(CVirtualAccountView::CmdQueryPositionDetail, picker, prompt);
  m_view->OnCommand(CVirtualAccountView::CmdQueryTrades, picker, prompt);
  riskpeer::Frame detail;
  riskpeer::Frame trade;
  ASSERT_TRUE(m_server.WaitFor(MsgQryPositionDetail, 1, 5000, &detail));
  ASSERT_TRUE(m_server.WaitFor(MsgQryTrade, 1, 5000, &trade));
  QryInvestorPositionDetailField detailQuery;
  std::memset(&detailQuery, 0, sizeof detailQuery);
  std::strcpy(detailQuery.InvestorID, "v1");
  QryTradeField tradeQuery;
  std::memset(&tradeQuery, 0, sizeof tradeQuery);
  std::strcpy(tradeQuery.InvestorID, "v1");
  EXPECT_EQ(detail.body.size(), 81u);
  EXPECT_EQ(detail.body, riskpeer::Bytes(detailQuery));
  EXPECT_EQ(trade.body.size(), 120u);
  EXPECT_EQ(trade.body, riskpeer::Bytes(tradeQuery));
  WndSystem::Queue().Pump();
  EXPECT_EQ(posDetail.messages, std::vector<uint32_t>{UM_BeginQryPositionDetail});
  EXPECT_EQ(trades.messages, std::vector<uint32_t>{UM_BeginQryTrade});
}

}  // namespace
