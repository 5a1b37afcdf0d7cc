// The fund-account pane's trading requests against the scripted risk server:
// position moves into and out of an operation account whose positions the
// data manager took from the server's answer, each order insert the server
// received read byte by byte, and the 状态 click whose answer greys the row.
// The real client library, wrapper, cache centre and data manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "DataManager.h"
#include "FundViewTestSupport.h"
#include "InstrumentTestSupport.h"
#include "KelvoPrompt.h"
#include "MonitorApi.h"
#include "PositionInfo.h"
#include "ReportNotify.h"
#include "RiskServerSessionSupport.h"
#include "TradingRequestRecord.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

namespace fundtest {
namespace {

constexpr uint32_t kMsgOrderInsert = 0x4000E;
constexpr uint32_t kMsgUpdAccountStatus = 0x40015;
constexpr uint32_t kMsgQryInvestorMoney = 0x40001;

// The operation account v1 holds 4 lots of rb2505 (SHFE) and of m2505 (DCE)
// long, 1 of each opened today, speculation only.
const char* const kBook =
    "user risk01 pass01\n"
    "position InvestorID=v1 ProductID=rb InstrumentID=rb2505 HedgeFlag=1 Direction=0 Volume=4 todayvol=1 "
    "Margin=14000 priceByVol=3500 price=3500\n"
    "position InvestorID=v1 ProductID=m InstrumentID=m2505 HedgeFlag=1 Direction=0 Volume=4 todayvol=1 "
    "Margin=4000 priceByVol=3000 price=3000\n";

// One order the server is to have received: into v1, at the given price.
struct Order {
  const char* instrument;
  char direction;
  char offset;
  char hedge;
  double price;
  int volume;
};

// The 560 bytes of an order insert as the server reads them, each field at
// its offset and everything else zero. ref is the OrderRef's number.
std::string OrderBytes(const Order& o, int ref) {
  std::string bytes(InputOrderFieldSentSize, '\0');
  auto text = [&](size_t at, const std::string& value) { bytes.replace(at, value.size(), value); };
  auto number = [&](size_t at, const auto& value) { bytes.replace(at, sizeof value, reinterpret_cast<const char*>(&value), sizeof value); };
  text(0, "");      // BrokerID: an operation account has none
  text(11, "v1");   // InvestorID
  text(24, o.instrument);
  text(55, std::to_string(ref));  // OrderRef
  text(68, "");     // UserID
  bytes[84] = '2';  // OrderPriceType: limit
  bytes[85] = o.direction;
  bytes[86] = o.offset;  // CombOffsetFlag[0]
  bytes[91] = o.hedge;   // CombHedgeFlag[0]
  number(96, o.price);   // LimitPrice
  number(104, static_cast<int32_t>(o.volume));
  bytes[108] = '3';  // TimeCondition
  bytes[118] = '1';  // VolumeCondition
  number(120, int32_t{1});  // MinVolume
  bytes[124] = '1';         // ContingentCondition
  number(128, 0.0);         // StopPrice
  bytes[136] = '0';         // ForceCloseReason
  number(140, int32_t{0});  // IsAutoSuspend
  text(144, "Kelvo");       // BusinessUnit
  number(168, int32_t{0});  // RequestID
  number(172, int32_t{5});  // UserForceClose
  return bytes;
}

// A readable form of a received order for failure messages.
std::string Describe(const std::string& bytes) {
  InputOrderField order;
  std::memset(&order, 0, sizeof order);
  std::memcpy(&order, bytes.data(), std::min(bytes.size(), sizeof order));
  char text[256];
  std::snprintf(text, sizeof text, "%zu bytes: [%s] %s %s ref=%s %c %c %c %g x%d", bytes.size(), order.BrokerID,
                order.InvestorID, order.InstrumentID, order.OrderRef, order.Direction, order.CombOffsetFlag[0],
                order.CombHedgeFlag[0], order.LimitPrice, order.VolumeTotalOriginal);
  return text;
}

// A fund position of both parts; the open prices are those of the parts.
struct FundPart {
  const char* instrument;
  char direction;
  int speculation;
  int speculationToday;
  int hedge;
  int hedgeToday;
  double openPrice;
  double hedgeOpenPrice = 0;
};

// A window that counts the messages it is given.
class CountingWindow : public WndReceiver {
 public:
  CountingWindow() : m_registration(this) {}
  WndHandle Handle() const { return m_registration.GetHandle(); }
  void OnWndMessage(WndMessage& message) override {
    ++count;
    message.record.Reset();
  }
  int count = 0;

 private:
  WndRegistration m_registration;
};

class FundMoveServerTest : public FundViewTest {
 protected:
  void SetUp() override {
    FundViewTest::SetUp();
    ShowAllCaptions();
    m_instruments->AddInstrument(MakeFutures("rb2505", "rb", "SHFE"));
    m_instruments->AddInstrument(MakeFutures("m2505", "m", "DCE"));
    std::string error;
    ASSERT_TRUE(m_session.StartWithDataManager(m_log.get(), kBook, &m_public, m_instruments.get(), m_dm, &error))
        << error;
    // The engine knows v1 as the operation pane hands it over; the start-up's
    // position query gives it the server's positions.
    auto operation = std::make_unique<VirtualAccount>(m_instruments.get(), m_log.get());
    operation->accountId = "v1";
    m_dm->VirAccToQueue(std::move(operation));
    ASSERT_TRUE(m_session.QueryOperationAccounts());
    ASSERT_TRUE(RunUntil([this] {
      VirtualAccount* held = m_dm->GetVirAccounts()->GetVirtualAccount("v1");
      return held != nullptr && held->positions.size() == 2;
    }));
    m_operation.accountId = "v1";
    // The refs of the orders number on from here.
    m_public.RequestCounter = 700;
    m_monitorApi = m_session.Api();
    m_cacheCenter = GetAppCacheCenter();
    MakeMovingView();
  }
  void TearDown() override {
    m_view.reset();
    m_dm.reset();
    m_session.Stop();
    FundViewTest::TearDown();
  }

  // The view as the frame makes it, asking the data manager for positions.
  void MakeMovingView() {
    m_view.reset();
    std::function<void(RealAccountViewContext&)> adjust = m_adjustContext;
    m_adjustContext = [this, adjust](RealAccountViewContext& context) {
      context.requestAccountPositions = [this](WndHandle wnd, const char* accountId, void* cookie) {
        ++m_positionRequests;
        m_dm->ReqAccountPosToQueue(wnd, accountId, cookie);
      };
      if (adjust) adjust(context);
    };
    MakeView();
    m_adjustContext = adjust;
    m_session.Api()->RegisterWnd(m_view->GetWnd(), SlotRealAccountView);
    m_view->SetPrompt(&m_prompt);
  }

  template <class Done>
  bool RunUntil(Done done) {
    return m_session.RunUntil(*m_dm, done);
  }

  RealAccount* AddFundAccount(const char* id, const std::vector<FundPart>& parts) {
    RealAccount* account = AddAccount(id, "9999");
    for (const FundPart& part : parts) {
      auto* position = new PositionInfo;
      std::strcpy(position->AccountID, id);
      std::strcpy(position->BrokerID, "9999");
      std::strcpy(position->InstrumentID, part.instrument);
      position->Direction = part.direction;
      position->SpecVolume = part.speculation;
      position->TodayVolume = part.speculationToday;
      position->HedgeVolume = part.hedge;
      position->HedgeTodayVolume = part.hedgeToday;
      position->Volume = part.speculation + part.hedge;
      position->OpenPrice = part.openPrice;
      position->HedgeOpenPrice = part.hedgeOpenPrice;
      position->Instrument = m_instruments->FindInstrument(part.instrument);
      EXPECT_TRUE(account->AddPosition(position));
    }
    return account;
  }

  // A move out: the request, the data manager's answer, and what the view
  // does with it (the snapshot is the last message the answer posts).
  void MoveOut(VirtualAccount* operation, RealAccount* fund) {
    const int requests = m_positionRequests;
    m_view->MovePositionsOut(operation, fund);
    ASSERT_EQ(m_positionRequests, requests + 1);
    // Asked after the move's request, answered after it by the one engine thread.
    CountingWindow marker;
    m_dm->ReqAccountPosToQueue(marker.Handle(), "v1", nullptr);
    ASSERT_TRUE(RunUntil([&] { return marker.count == 1; }));
    WndSystem::Queue().Pump();
  }

  // The order inserts the server received since it was cleared, once a
  // query sent after them is there too (the link keeps the order).
  std::vector<std::string> ReceivedOrders() {
    QryInvestorField query{};
    const size_t queries = m_session.Server().Count(kMsgQryInvestorMoney);
    EXPECT_EQ(m_session.Api()->ReqQryInvestorMoney(&query, m_session.Api()->GetRequestID()), 0);
    EXPECT_TRUE(RunUntil([&] { return m_session.Server().Count(kMsgQryInvestorMoney) > queries; }));
    std::vector<std::string> out;
    for (const riskpeer::Frame& frame : m_session.Server().Received())
      if (frame.header.messageId == kMsgOrderInsert) out.push_back(frame.body);
    return out;
  }
  // The orders received, their refs numbered on from firstRef.
  void ExpectOrders(const std::vector<Order>& expected, int firstRef) {
    const std::vector<std::string> received = ReceivedOrders();
    ASSERT_EQ(received.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      const std::string want = OrderBytes(expected[i], firstRef + static_cast<int>(i));
      size_t differs = 0;
      while (differs < want.size() && differs < received[i].size() && received[i][differs] == want[differs]) ++differs;
      EXPECT_TRUE(received[i] == want) << "order " << i << " differs at byte " << differs << ": got "
                                       << Describe(received[i]) << ", want " << Describe(want);
    }
  }
  std::vector<std::string> Asked() {
    std::vector<std::string> out;
    for (const auto& asked : m_prompt.GetAsked()) out.push_back(asked.text);
    return out;
  }
  void Reset() {
    m_session.Server().ClearReceived();
    m_prompt = ScriptedPrompt();
  }

  riskserversession::RiskServerSession m_session;
  std::unique_ptr<DataManager> m_dm;
  VirtualAccount m_operation{nullptr, nullptr};
  ScriptedPrompt m_prompt;
  int m_positionRequests = 0;
};

TEST_F(FundMoveServerTest, AMoveInOpensEachPartInItsOwnDirectionWithoutAQuestion) {
  // Position order: m2505 before rb2505.
  RealAccount* fund = AddFundAccount("80001", {{"rb2505", '0', 3, 1, 2, 0, 3500, 3510}, {"m2505", '1', 1, 0, 0, 0, 2990}});
  MakeMovingView();
  Reset();
  const int firstRef = m_public.RequestCounter + 1;
  m_view->MovePositionsIn(&m_operation, fund);
  // (3 x 3500 + 2 x 3510) / 5 for both parts of rb2505.
  ExpectOrders({{"m2505", '1', '0', '1', 2990, 1}, {"rb2505", '0', '0', '1', 3504, 3}, {"rb2505", '0', '0', '3', 3504, 2}},
               firstRef);
  EXPECT_TRUE(m_prompt.GetAsked().empty());
  EXPECT_EQ(m_positionRequests, 0) << "a move in needs no positions of the operation account";
}

TEST_F(FundMoveServerTest, AMoveOutClosesWhatBothHoldAndAsksOnceAtAShortfall) {
  const std::string shortfall = "操作账户v1 ,部分合约持仓不足,是否继续以操作账户持仓量进行移仓操作";
  struct Case {
    const char* what;
    std::vector<FundPart> parts;
    int answer;  // to the shortfall question
    std::vector<std::string> asked;
    std::vector<Order> orders;
  };
  const Case cases[] = {
      {"SHFE: 5 lots (2 today) against 4 (1 today), Yes",
       {{"rb2505", '0', 5, 2, 0, 0, 3520}},
       KelvoPrompt::kYes,
       {shortfall},
       {{"rb2505", '1', '3', '1', 3520, 1}, {"rb2505", '1', '4', '1', 3520, 3}}},
      {"DCE: the same gives two closes '1'",
       {{"m2505", '0', 5, 2, 0, 0, 3010}},
       KelvoPrompt::kYes,
       {shortfall},
       {{"m2505", '1', '1', '1', 3010, 1}, {"m2505", '1', '1', '1', 3010, 3}}},
      {"No at the shortfall sends nothing", {{"rb2505", '0', 5, 2, 0, 0, 3520}}, KelvoPrompt::kNo, {shortfall}, {}},
      {"enough lots: no question",
       {{"rb2505", '0', 3, 1, 0, 0, 3520}},
       KelvoPrompt::kNo,
       {},
       {{"rb2505", '1', '3', '1', 3520, 1}, {"rb2505", '1', '4', '1', 3520, 2}}},
      // v1 holds no hedge lots and no short m2505: no order of 0 lots, none for m2505.
      {"Yes with parts the operation account lacks",
       {{"m2505", '1', 1, 0, 0, 0, 2990}, {"rb2505", '0', 2, 0, 2, 1, 3500, 3510}},
       KelvoPrompt::kYes,
       {shortfall},
       {{"rb2505", '1', '4', '1', 3505, 2}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RealAccount* fund = AddFundAccount(("8010" + std::to_string(n++)).c_str(), c.parts);
    Reset();
    m_prompt.AddAnswer(c.answer);
    const int firstRef = m_public.RequestCounter + 1;
    MoveOut(&m_operation, fund);
    EXPECT_EQ(Asked(), c.asked);
    for (const auto& asked : m_prompt.GetAsked()) EXPECT_EQ(asked.kind, ScriptedPrompt::kQuestionDefaultNo);
    ExpectOrders(c.orders, firstRef);
  }
}

TEST_F(FundMoveServerTest, AMoveOutOfAnAccountTheEngineDoesNotKnowSendsNothing) {
  RealAccount* fund = AddFundAccount("80001", {{"rb2505", '0', 5, 2, 0, 0, 3520}});
  MakeMovingView();
  Reset();
  VirtualAccount unknown(nullptr, nullptr);
  unknown.accountId = "v9";
  MoveOut(&unknown, fund);
  EXPECT_TRUE(m_prompt.GetAsked().empty());
  ExpectOrders({}, 0);
}

TEST_F(FundMoveServerTest, TheThreeRefusalsComeInOrderAndNothingIsSent) {
  RealAccount* fund = AddFundAccount("80001", {{"rb2505", '0', 5, 2, 0, 0, 3520}});
  MonitorApi loggedOut(m_log.get(), "127.0.0.1", m_session.Server().Port());
  struct Case {
    const char* what;
    bool operation;
    MonitorApi* api;
    const char* box;
    const char* caption;
  };
  const Case cases[] = {
      {"no operation account, disconnected, no right", false, &loggedOut, "没有该账户监控信息！", "提示"},
      {"disconnected, no right", true, &loggedOut, "与服务器连接断开", ""},
      {"no order right", true, m_session.Api(), "你的权限不能报单", ""},
  };
  m_adjustContext = [](RealAccountViewContext& context) { context.orderRight = false; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_monitorApi = c.api;
    MakeMovingView();
    Reset();
    m_view->MovePositionsIn(c.operation ? &m_operation : nullptr, fund);
    m_view->MovePositionsOut(c.operation ? &m_operation : nullptr, fund);
    ASSERT_EQ(m_prompt.GetAsked().size(), 2u);
    for (const auto& asked : m_prompt.GetAsked()) {
      EXPECT_EQ(asked.text, c.box);
      EXPECT_EQ(asked.caption, c.caption);
    }
    EXPECT_EQ(m_positionRequests, 0);
    ExpectOrders({}, 0);
  }
  m_view.reset();  // before the wrapper it was given
}

TEST_F(FundMoveServerTest, TheStatusClickAnsweredYesReachesTheServerAndItsAnswerGreysTheRow) {
  RealAccount* account = AddAccount("80001", "9999");
  MakeMovingView();
  m_view->GetAccountGrid()->Populate();
  ASSERT_EQ(Cell(account, Status)->GetIcon(), 3);
  Reset();
  m_prompt.AddAnswer(KelvoPrompt::kYes);
  ReportNotify click;
  click.code = NM_CLICK;
  click.pRow = m_view->GetAccountGrid()->GetRows()->GetAt(RowOf(account)->GetIndex());
  click.pColumn = m_view->GetSlot(Status);
  m_view->OnGridNotify(click, false);
  EXPECT_EQ(Asked(), std::vector<std::string>{"确定将资金账户80001 修改为 不允许开仓？"});
  ASSERT_TRUE(RunUntil([&] {
    return Cell(account, Status)->GetIcon() == 4 && Cell(account, Account)->GetForeColor() == CRealAccountView::kGrey;
  }));
  EXPECT_EQ(account->accountStatus, '1');
  std::vector<riskpeer::Frame> requests;
  for (const riskpeer::Frame& frame : m_session.Server().Received())
    if (frame.header.messageId == kMsgUpdAccountStatus) requests.push_back(frame);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].body, std::string("80001\0\0\0\0\0\0\0\0" "9999\0\0\0\0\0\0\0" "1", 25));
  EXPECT_EQ(riskpeer::TradingRequestLine(requests[0]),
            R"({"messageId":"0x00040015","requestId":)" + std::to_string(requests[0].header.requestId) +
                R"(,"request":"ReqUpdAccountStatus","record":{"InvestorID":"80001","BrokerID":"9999","Status":"1"}})");
}

}  // namespace
}  // namespace fundtest
