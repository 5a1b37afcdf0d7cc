/*
 * Puts a real CAccountInfoView on real account and instrument stores, with recording objects where
 * it would reach the engine, the timers and the frame. A test fills the stores, makes the view,
 * hands it messages and reads the grids back as short strings. MakeView must come before Deliver,
 * Show and the readers, since they all go through m_view. The queue, timers, frame and stores
 * belong to the fixture and not to the view, so what they recorded carries over when a test makes
 * a second view.
 */
#pragma once
// What the positions pane's tests share: config.dat as the upgrader makes it
// (lists 7 and 8 as shipped), the instruments, both account stores, the
// settings, the market view's rows a test sets, a recording risk-engine
// queue, timers fired by hand and the recording frame with the pane's docking
// pane; the view made and initialised as the frame makes it. Messages are
// handed to the view by hand, or posted and pumped.
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AccountInfoQueue.h"
#include "ApplicationObjects.h"
#include "CAccountInfoView.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CMarketInfoView.h"
#include "CancelTimesInfo.h"
#include "CommonHelpers.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "MarketRow.h"
#include "OsFiles.h"
#include "PositionInfo.h"
#include "PositionQueryTexts.h"
#include "PositionSnapshot.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RealGroup.h"
#include "RecordingMainFrame.h"
#include "ReportCell.h"
#include "ReportNotify.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "SystemConfigManager.h"
#include "TitledDockingPane.h"
#include "ViewsTestSupport.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"
#include "WndTimers.h"

namespace infotest {

using Cols = PositionColumns;
using View = CAccountInfoView;

// Every call, as "ChangeAccInfo 1 9001" or "SetGlobalProfitRatio 2.5".
class RecordingInfoQueue : public AccountInfoQueue {
 public:
  // The text leaves the handle out and window keeps it, so an expected list can be written without
  // knowing its value.
  void SetAccInfoWndToQueue(WndHandle wnd) override {
    calls.push_back("SetAccInfoWnd");
    window = wnd;
  }
  void ChangeAccInfo(int kind, const char* id) override {
    calls.push_back("ChangeAccInfo " + std::to_string(kind) + " " + id);
  }
  // %g prints up to six significant digits and drops trailing zeros, so 2.5 gives "2.5" and 3.0
  // gives "3"; expected texts must be written that way.
  void SetGlobalProfitRatioToQueue(double threshold) override {
    char text[64];
    std::snprintf(text, sizeof text, "SetGlobalProfitRatio %g", threshold);
    calls.push_back(text);
  }
  // The name and its blank take 22 of the 63 usable characters, which leaves 41 for the product
  // id, a blank and the number. Anything longer is cut by snprintf, not overrun.
  void SetProductProfitRatioToQueue(const char* productId, double threshold) override {
    char text[64];
    std::snprintf(text, sizeof text, "SetProductProfitRatio %s %g", productId, threshold);
    calls.push_back(text);
  }
  void ReqAllAccountToQueue(WndHandle, const char* text) override {
    calls.push_back(std::string("ReqAllAccount ") + text);
  }
  // The swap leaves calls empty, so each Take returns what was recorded since the one before. A
  // test drops the calls made while the view was built by taking once after MakeView. window is
  // not reset.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }
  std::vector<std::string> calls;
  WndHandle window = 0;
};

// Timers fired by hand that count how often one was set.
class CountingTimers : public ManualWndTimers {
 public:
  // Setting a timer that is already running counts as well, which is how a test tells one start
  // from ten. The base class must still get the call, or Fire would have no timer to fire.
  void SetTimer(WndHandle wnd, int id, int intervalMs) override {
    ++sets;
    lastInterval = intervalMs;
    ManualWndTimers::SetTimer(wnd, id, intervalMs);
  }
  int sets = 0;
  int lastInterval = 0;
};

// The view's docking pane, keeping its title.
class TitledPane : public TitledDockingPane {
 public:
  TitledPane() : TitledDockingPane(View::kPaneId) {}
};

class InfoFrame : public RecordingMainFrame {
 public:
  // The method is const but the caller needs a pane it can change, hence the cast; it is valid
  // because the fixture's frame is not a const object. The pane stays a member of the frame, so
  // the pointer must not be deleted.
  CKelvoDockingPane* FindPane(int paneId) const override {
    return paneId == View::kPaneId ? const_cast<TitledPane*>(&pane) : nullptr;
  }
  LogFont GetCtrlFont() const override { return ctrlFont; }
  TitledPane pane;
  LogFont ctrlFont;
};

// The frame's window: the numbers of the messages it is posted.
class FrameWindow : public WndReceiver {
 public:
  FrameWindow() : m_registration(this) {}
  WndHandle Handle() const { return m_registration.GetHandle(); }
  // Only the number is kept; a test that needs wParam, lParam or the record must extend this.
  void OnWndMessage(WndMessage& message) override { messages.push_back(message.message); }
  std::vector<uint32_t> messages;

 private:
  // Declared after messages, so the list exists before the window is registered and is destroyed
  // only after the registration has gone.
  WndRegistration m_registration;
};

// The market view the frame hands out while it lives.
class FrameMarketView {
 public:
  // The frame learns of the market view only once it is fully built. The frame is held by
  // reference and must outlive this object.
  explicit FrameMarketView(InfoFrame& frame) : m_frame(frame), m_view(ContextOf(frame)) {
    frame.marketView = &m_view;
  }
  // Runs before m_view is destroyed, so the frame never points to a dead market view. In a test
  // body this happens before TearDown, while the positions view may still exist.
  ~FrameMarketView() { m_frame.marketView = nullptr; }
  const std::vector<std::string>& Forwarded() const { return m_view.GetForwardedList(); }

 private:
  static MarketViewContext ContextOf(InfoFrame& frame) {
    MarketViewContext context;
    context.frame = &frame;
    return context;
  }
  InfoFrame& m_frame;
  CMarketInfoView m_view;
};

// The bytes of a file named in GBK, empty when it cannot be read.
inline std::string ReadGbkFile(const std::string& path) {
  // Binary mode keeps line ends and GBK bytes as they are on disk. A stream that failed to open
  // yields no characters, so an empty result does not tell a missing file from an empty one.
  std::ifstream in(OsLayer::ToSystemPath(path.c_str()).c_str(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A position of one part: speculation ('1') or hedge ('3').
struct Lots {
  // Tests fill this with designated initialisers, which must follow the order of declaration; a
  // new field belongs where existing initialisers still compile. Direction '0' shows as 买 and '1'
  // as 卖.
  const char* instrument = "rb2405";
  char direction = '0';
  int speculation = 0;
  int hedge = 0;
  double positionPrice = 3500;
  double openPrice = 3500;
  double margin = 0;
  // The lots of today and those frozen by working closes, of each part.
  int speculationToday = 0;
  int hedgeToday = 0;
  int speculationFrozen = 0;
  int hedgeFrozen = 0;
  double hedgeOpenPrice = -1;  // -1: openPrice
};

class AccountInfoViewTest : public UpgradedConfigTest {
 protected:
  static constexpr int kTradingDay = 20240305;
  // The clock of the exports: 09:07:03 on 5 March 2024.
  static std::tm ExportTime() {
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024. The date is the
    // same as kTradingDay. Weekday and day of the year stay 0.
    std::tm local{};
    local.tm_year = 124;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 9;
    local.tm_min = 7;
    local.tm_sec = 3;
    return local;
  }

  // The base comes first because the managers below are built on its m_db and m_log.
  void SetUp() override {
    UpgradedConfigTest::SetUp();
    SetTerminalLog(m_log.get());
    m_instruments = std::make_unique<InstrumentManager>(m_db.get(), m_log.get(), nullptr);
    m_instruments->AddInstrument(MakeFutures("rb2405", "rb", "SHFE", 1, 10));
    m_instruments->AddInstrument(MakeFutures("cu2406", "cu", "SHFE", 10, 5));
    m_instruments->AddInstrument(MakeFutures("IF2406", "IF", "CFFEX", 0.2, 300));
    m_public.TradingDay = kTradingDay;
    SetApplicationObjects(m_instruments.get(), &m_public, nullptr);
    m_operation = std::make_unique<VirtualAccountManager>(m_log.get(), m_db.get());
    m_fund = std::make_unique<RealAccountManager>(m_instruments.get());
    // Messages posted to the frame's window therefore end up in m_main.messages once the queue is
    // pumped.
    m_frame.mainWnd = m_main.Handle();
  }
  // The view goes first because its context holds plain pointers to nearly everything else here.
  // The groups go before the fund store, whose accounts they point to. The queue is cleared so
  // that no message left over reaches the next test, and the global log pointer is dropped before
  // the base tears down.
  void TearDown() override {
    m_view.reset();
    m_groups.clear();
    m_fund.reset();
    m_operation.reset();
    m_instruments.reset();
    WndSystem::Queue().Clear();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    SetTerminalLog(nullptr);
    UpgradedConfigTest::TearDown();
  }

  // Call this before MakeView, which loads the settings; a view already made keeps the
  // configuration loaded for it. A failed ASSERT leaves only this helper, so the test itself runs
  // on.
  void SetSetting(int id, int value, const char* text = " ") {
    ASSERT_EQ(m_db->ExecuteBound("insert into systemconfig(id,value,valuestr) values(?,?,?)",
                                 {KelvoDBParam::MakeInt(id), KelvoDBParam::MakeInt(value),
                                  KelvoDBParam::MakeText(text)}),
              0);
  }

  // configure changes what the frame would give (rights, no queue ...).
  void MakeView(const std::function<void(AccountInfoViewContext&)>& configure = nullptr) {
    // The old view must go before m_system is replaced, because it holds a pointer to the old
    // configuration.
    m_view.reset();
    m_system = std::make_unique<SystemConfigManager>();
    m_system->Load(m_db.get(), m_log.get());
    AccountInfoViewContext context;
    context.frame = &m_frame;
    context.operationAccounts = m_operation.get();
    context.fundAccounts = m_fund.get();
    context.instruments = m_instruments.get();
    context.systemConfig = m_system.get();
    context.db = m_db.get();
    context.publicData = &m_public;
    context.log = m_log.get();
    context.timers = &m_timers;
    context.queue = &m_queue;
    // The lookup happens at each call, so a Quote made after MakeView is seen too. Row pointers
    // stay valid as more instruments are added, since a std::map does not move its elements. An
    // instrument never quoted gives null.
    context.marketRows = [this](const char* id) -> MarketRow* {
      const auto found = m_market.find(id);
      return found != m_market.end() ? &found->second : nullptr;
    };
    // Runs after every default is set, so it can override any of them, and before the view is
    // built from the context.
    if (configure) configure(context);
    m_view = std::make_unique<CAccountInfoView>(context);
    m_view->OnInitialUpdate();
  }

  // ---- subjects ----
  VirtualAccount* AddOperation(const char* id) {
    auto* account = new VirtualAccount(m_instruments.get(), m_log.get());
    account->accountId = id;
    m_operation->AddVirtualAccount(account);
    // Returns what the store finds under the id, so the test works with the same object the view
    // would get from the store.
    return m_operation->GetVirtualAccount(id);
  }
  // Fund accounts are looked up by id and broker together, so the same id may be used with two
  // brokers.
  RealAccount* AddFund(const char* id, const char* broker = "0001") {
    auto* account = new RealAccount(m_instruments.get());
    account->accountId = id;
    account->brokerId = broker;
    m_fund->AddRealAccount(account);
    return m_fund->GetRealAccount(id, broker);
  }
  RealGroup* AddGroup(const char* name, const std::vector<RealAccount*>& members) {
    auto group = std::make_unique<RealGroup>();
    group->m_strGroupName = name;
    group->m_vecMembers = members;
    // The fixture owns the group. Growing the vector moves only the unique_ptrs, so group pointers
    // returned earlier stay valid. The members are borrowed from the fund store.
    m_groups.push_back(std::move(group));
    return m_groups.back().get();
  }
  // A position as the stores keep it, linked to its instrument when the store knows it.
  std::unique_ptr<PositionInfo> MakePosition(const char* account, const Lots& lots) {
    auto position = std::make_unique<PositionInfo>();
    CopyText(position->AccountID, account);
    CopyText(position->InstrumentID, lots.instrument);
    position->Direction = lots.direction;
    position->SpecVolume = lots.speculation;
    position->HedgeVolume = lots.hedge;
    // Volume is the sum of both parts, while SpecVolume and HedgeVolume keep them apart.
    position->Volume = lots.speculation + lots.hedge;
    position->PositionPrice = lots.positionPrice;
    position->OpenPrice = lots.openPrice;
    position->HedgePositionPrice = lots.positionPrice;
    // Any negative value selects openPrice; 0 counts as a price that was given.
    position->HedgeOpenPrice = lots.hedgeOpenPrice >= 0 ? lots.hedgeOpenPrice : lots.openPrice;
    position->TodayVolume = lots.speculationToday;
    position->HedgeTodayVolume = lots.hedgeToday;
    position->FrozenVolume = lots.speculationFrozen;
    position->HedgeFrozenVolume = lots.hedgeFrozen;
    position->Margin = lots.margin;
    position->Instrument = m_instruments->FindInstrument(lots.instrument);
    // With 2 speculation lots and 1 hedge lot at 3500 and a multiple of 10, OpenValue is 3 * 3500
    // * 10 = 105000 and HedgeOpenValue 35000. For an unknown instrument the product id and both
    // values stay as PositionInfo sets them.
    if (position->Instrument != nullptr) {
      CopyText(position->ProductID, position->Instrument->ProductID);
      const int multiple = position->Instrument->VolumeMultiple;
      position->OpenValue = position->Volume * lots.openPrice * multiple;
      position->HedgeOpenValue = lots.hedge * lots.openPrice * multiple;
    }
    return position;
  }
  // Changes the account only: the view gets no message, and the store's net volumes are not
  // touched here, so a test that needs them calls AddNetVolume itself. After release() the fixture
  // no longer owns the position.
  void Hold(RealAccount* account, const Lots& lots) {
    account->AddPosition(MakePosition(account->accountId.c_str(), lots).release());
  }
  void Hold(VirtualAccount* account, const Lots& lots) {
    account->AddPosition(MakePosition(account->accountId.c_str(), lots).release());
  }
  void Quote(const char* instrument, double price, double openInterest = 0) {
    // Creates the row at the first quote and updates the same row later. No message is sent, so
    // the view sees the new price when it next asks for the row.
    MarketRow& row = m_market[instrument];
    row.instrumentId = instrument;
    row.instrument = m_instruments->FindInstrument(instrument);
    row.lastPrice = price;
    row.openInterest = openInterest;
    row.hasQuote = true;
  }

  // ---- messages as the neighbours post them ----
  void Deliver(uint32_t number, WndPayload record = WndPayload(), intptr_t wParam = 0, intptr_t lParam = 0) {
    WndMessage message;
    message.wnd = m_view->GetWnd();
    message.message = number;
    message.wParam = wParam;
    message.lParam = lParam;
    message.record = std::move(record);
    m_view->OnWndMessage(message);
  }
  // The account travels as a number in wParam and its kind in lParam. With three overloads a bare
  // nullptr is ambiguous and has to be cast to the type meant.
  void Show(VirtualAccount* account) {
    Deliver(UM_ShowAccountInfo, WndPayload(), reinterpret_cast<intptr_t>(account), View::kOperationAccountKind);
  }
  void Show(RealAccount* account) {
    Deliver(UM_ShowAccountInfo, WndPayload(), reinterpret_cast<intptr_t>(account), View::kFundAccountKind);
  }
  void Show(RealGroup* group) { Deliver(UM_ShowGroupInfo, WndPayload(), reinterpret_cast<intptr_t>(group)); }
  // The risk engine's copies of an account's positions.
  void Snapshot(const char* account, const std::vector<Lots>& positions) {
    auto snapshot = std::make_unique<PositionSnapshot>();
    snapshot->Text = account;
    for (const Lots& lots : positions) snapshot->Positions.push_back(MakePosition(account, lots));
    Deliver(UM_RspAccountPositions, WndPayload(std::move(snapshot)));
  }
  void PositionQuery(const char* account, const char* broker) {
    auto texts = std::make_unique<PositionQueryTexts>();
    // Copies at most one byte less than the field holds and so leaves the last byte as it was
    // constructed. Two empty texts make the query that concerns every operation account.
    std::strncpy(texts->AccountID, account, sizeof texts->AccountID - 1);
    std::strncpy(texts->BrokerID, broker, sizeof texts->BrokerID - 1);
    Deliver(UM_ReqQryInvestorPosition, WndPayload(std::move(texts)));
  }
  // count is the new total and not an increment: after a row of 1, sending 4 shows 4.
  void CancelTimes(const char* account, const char* instrument, int count) {
    auto info = std::make_unique<CancelTimesInfo>(instrument, count);
    std::strncpy(info->AccountID, account, sizeof info->AccountID - 1);
    Deliver(UM_CancelTimesChanged, WndPayload(std::move(info)));
  }
  // A click on the row at display index i of the positions grid.
  void ClickRow(int i) {
    CKelvoReportControl* grid = m_view->GetPositionsGrid();
    grid->OnRowClick(NM_CLICK, grid->GetRows()->GetAt(i), nullptr, 5, 5);
  }
  void ClickHeader(int column) { m_view->GetPositionsGrid()->OnHeaderClick(m_view->GetColumns()[column]); }

  // ---- what the pane shows ----
  int RowCount() { return m_view->GetPositionsTable()->GetRowCount(); }
  std::string Text(int row, int column) {
    const ReportRow* shown = m_view->GetPositionsTable()->GetRow(row);
    const ReportCell* cell = shown != nullptr ? shown->FindCell(m_view->GetColumns()[column]) : nullptr;
    return cell != nullptr ? cell->GetText() : "<none>";
  }
  // The 合约ID and 买卖 of every row, top to bottom: "rb2405 买".
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    for (int i = 0; i < RowCount(); ++i) out.push_back(Text(i, Cols::Instrument) + " " + Text(i, Cols::Direction));
    return out;
  }
  // 合约ID and 当前撤单次数 of every cancel row: "rb2405=3".
  std::vector<std::string> CancelRows() {
    std::vector<std::string> out;
    ReportTable* table = m_view->GetCancelTable();
    for (int i = 0; i < table->GetRowCount(); ++i) {
      const ReportRow* row = table->GetRow(i);
      const ReportCell* id = row->FindCell(m_view->GetCancelInstrumentColumn());
      const ReportCell* count = row->FindCell(m_view->GetCancelCountColumn());
      // The brackets are needed because + binds tighter than ?:. A "?" marks a cell that is
      // missing.
      out.push_back((id != nullptr ? id->GetText() : "?") + "=" + (count != nullptr ? count->GetText() : "?"));
    }
    return out;
  }
  std::string ControlText(int id) { return m_view->GetControl(id)->text; }
  bool Enabled(int id) { return m_view->GetControl(id)->enabled; }
  bool Shown(int id) { return m_view->GetControl(id)->shown; }

  std::unique_ptr<InstrumentManager> m_instruments;
  PublicData m_public;
  std::unique_ptr<VirtualAccountManager> m_operation;
  std::unique_ptr<RealAccountManager> m_fund;
  std::vector<std::unique_ptr<RealGroup>> m_groups;
  std::unique_ptr<SystemConfigManager> m_system;
  std::map<std::string, MarketRow> m_market;
  RecordingInfoQueue m_queue;
  CountingTimers m_timers;
  FrameWindow m_main;
  InfoFrame m_frame;
  // Declared last, so it is destroyed before the members its context points to even if TearDown
  // has not reset it.
  std::unique_ptr<CAccountInfoView> m_view;
};

}  // namespace infotest
