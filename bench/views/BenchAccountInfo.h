/*
 * Builds a complete positions pane and drives it by handing messages straight to its handler. The
 * World constructor goes in dependency order: instruments, the market view with its quotes, the
 * accounts and the group, then the pane and its widget. A benchmark picks a subject with one of
 * the Show calls, lets the posted registration and the quotes it brings through with
 * PumpRegistration, and uses Settle to deliver later posts and repaint. Prices, volumes and ids
 * are computed from an index, so repeated runs work on the same data.
 */
#pragma once
// The world of the positions pane's benchmarks: subjects of 2,000 positions,
// an operation account, a fund account (each instrument of 1,000 held both
// ways) and a product group of 50 members with 40 positions each (two
// members per instrument, 1,000 rows). A fifth of the instruments are
// options. Every instrument is a row of a real market view with a quote;
// list 8 as shipped, in an offscreen 1200 x 800 widget over the config.dat
// the build makes.
#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "ApplicationObjects.h"
#include "BenchFrame.h"
#include "BenchInstallation.h"
#include "CAccountInfoView.h"
#include "CAccountInfoViewWidget.h"
#include "CMarketInfoView.h"
#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "Kelvo_String.h"
#include "MarketInfo.h"
#include "MarketQuoteReceiver.h"
#include "Md.h"
#include "MdApiRecords.h"
#include "PositionInfo.h"
#include "PositionSnapshot.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RealGroup.h"
#include "ReportTable.h"
#include "SystemConfigManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"
#include "WndTimers.h"

namespace accountinfo {

constexpr int kInstruments = 1000;
// The last fifth: ten options on each of the first twenty futures.
constexpr int kFutures = 800;
constexpr int kOptionsEach = 10;
// One long and one short position per instrument, numbered so that p / 2 is the instrument and p %
// 2 the side.
constexpr int kPositions = 2 * kInstruments;
constexpr int kMembers = 50;
constexpr int kPositionsEachMember = 40;
constexpr int kTradingDay = 20240902;
constexpr const char* kOperationAccount = "8001";

// The option's name repeats the arithmetic of NewInstrument, so the two must change together.
// Instrument 813 is option 3 of future 1, odd and so a put, with strike 2900 + 20 * 3:
// fu001-P-2960.
inline std::string InstrumentId(int i) {
  char id[32];
  if (i < kFutures)
    std::snprintf(id, sizeof id, "fu%03d", i);
  else
    std::snprintf(id, sizeof id, "fu%03d-%c-%d", (i - kFutures) / kOptionsEach, i % 2 == 0 ? 'C' : 'P',
                  2900 + 20 * (i % kOptionsEach));
  return id;
}

// Futures run from 3000 to 3199, options from 40 to 69. Quotes and positions both start from this
// price, which lies 10 above a position's price and 20 above its open price.
inline double LastPrice(int i) { return i < kFutures ? 3000 + i % 200 : 40 + i % 30; }

// The frame with the market view the pane registers its instruments to.
class MarketFrame : public BenchFrame {
 public:
  CMarketInfoView* GetMarketView() const override { return market; }
  CMarketInfoView* market = nullptr;
};

// World puts this one object behind the four receiver getters of BenchFrame, so a quote passed to
// all four is added to sum four times.
class CountingReceiver : public MarketQuoteReceiver {
 public:
  void OnReciveMarket(const MarketInfo& quote) override { sum += quote.m_DepthMarketData.LastPrice; }
  double sum = 0;
};

struct World : BenchInstallation {
  // name: the temporary installation folder's.
  explicit World(const char* name) : BenchInstallation(name) {
    // Changes the temporary copy of config.dat, not the shipped file, before the market view is
    // given the database.
    db->Execute("delete from Stockaddress");
    instruments = std::make_unique<InstrumentManager>(db.get(), &log, nullptr);
    for (int i = 0; i < kInstruments; ++i) instruments->AddInstrument(NewInstrument(i));
    // Options name their future by id, so linking waits until both are in the store.
    instruments->LinkOptionUnderlyings();
    // Fixed dates in place of the system clock's: the expiry dates in NewInstrument stay 3, 18 and
    // 102 days ahead whenever the benchmark runs.
    publicData.TradingDay = kTradingDay;
    publicData.Today = kTradingDay;
    SetApplicationObjects(instruments.get(), &publicData, nullptr);
    frame.receiver = &receiver;

    // Never connected: the subscriptions go nowhere.
    md = std::make_unique<Md>(&log, nullptr);
    MarketViewContext marketContext;
    marketContext.md = md.get();
    marketContext.frame = &frame;
    marketContext.db = db.get();
    marketContext.log = &log;
    marketContext.instruments = instruments.get();
    marketContext.timers = &timers;
    market = std::make_unique<CMarketInfoView>(marketContext);
    market->OnInitialUpdate();
    frame.market = market.get();
    for (int i = 0; i < kInstruments; ++i)
      ToMarket(UM_MarketText, WndPayload(std::make_unique<Kelvo_String>(InstrumentId(i).c_str())));
    ToMarket(UM_MdLoginSuccess, WndPayload(std::make_unique<MdRspUserLoginField>()));
    for (int i = 0; i < kInstruments; ++i) ToMarket(UM_RtnMarketData, WndPayload(Quote(i)));

    operationAccounts = std::make_unique<VirtualAccountManager>(&log, db.get());
    auto* operation = new VirtualAccount(instruments.get(), &log);
    operation->accountId = kOperationAccount;
    operation->DanimicProfit = 5e7;
    operation->marketValueEquity = 5e7;
    operationAccounts->AddVirtualAccount(operation);
    // The local operation hides the member of the same name, hence this->; without it the member
    // would stay null.
    this->operation = operationAccounts->GetVirtualAccount(kOperationAccount);
    for (int p = 0; p < kPositions; ++p) this->operation->AddPosition(NewPosition(kOperationAccount, p).release());

    fundAccounts = std::make_unique<RealAccountManager>(instruments.get(), db.get());
    fund = AddFund("f0001");
    for (int p = 0; p < kPositions; ++p) fund->AddPosition(NewPosition("f0001", p).release());
    group.m_strGroupName = "产品A";
    char id[16];
    for (int m = 0; m < kMembers; ++m) {
      std::snprintf(id, sizeof id, "g%04d", m);
      RealAccount* member = AddFund(id);
      // Member m holds instruments 20m to 20m + 39, long the even ones and
      // short the odd: each instrument's side is held by two members.
      for (int k = 0; k < kPositionsEachMember; ++k) {
        // The last member wraps round: m = 49 starts at 980, and k = 39 gives 1019 % 1000 = 19, so
        // instruments 0 to 19 get their second holder.
        const int instrument = (m * 20 + k) % kInstruments;
        // Picks one side per instrument by position number: instrument 21 gives 43, which
        // NewPosition turns back into instrument 21, short.
        member->AddPosition(NewPosition(id, 2 * instrument + instrument % 2).release());
      }
      group.m_vecMembers.push_back(member);
    }

    system = std::make_unique<SystemConfigManager>();
    system->Load(db.get(), &log);
    AccountInfoViewContext context;
    context.frame = &frame;
    context.operationAccounts = operationAccounts.get();
    context.fundAccounts = fundAccounts.get();
    context.instruments = instruments.get();
    context.systemConfig = system.get();
    context.db = db.get();
    context.publicData = &publicData;
    context.log = &log;
    context.timers = &timers;
    view = std::make_unique<CAccountInfoView>(context);
    view->OnInitialUpdate();
    // The market view answers a registration with a quote per id, posted here.
    frame.accountWnd = view->GetWnd();
    widget = std::make_unique<CAccountInfoViewWidget>(view.get());
    widget->resize(1200, 800);
    widget->show();
    // Start-up posts and the first paint are dealt with here, so the first benchmark does not pay
    // for them.
    WndSystem::Queue().Pump();
    QApplication::processEvents();
  }
  // The order matters: the widget goes before the view it was given, and the view before the
  // market view, the queue and the accounts it works with. The queue is cleared once both views
  // are gone, so no message left in it reaches them. The instruments outlive the accounts whose
  // positions point at them, and the application's pointers are dropped before the members behind
  // them are destroyed.
  ~World() {
    widget.reset();
    view.reset();
    frame.market = nullptr;
    market.reset();
    md.reset();
    WndSystem::Queue().Clear();
    fundAccounts.reset();
    operationAccounts.reset();
    SetApplicationObjects(nullptr, nullptr, nullptr);
  }

  static InstrumentInfo* NewInstrument(int i) {
    auto* instrument = new InstrumentInfo;
    CopyText(instrument->InstrumentID, InstrumentId(i).c_str());
    CopyText(instrument->ExchangeID, "SHFE");
    CopyText(instrument->InstrumentName, InstrumentId(i).c_str());
    instrument->ProductClass = i < kFutures ? '1' : '2';
    instrument->InstrumentType = i < kFutures ? '1' : '2';
    CopyText(instrument->ProductID, i < kFutures ? "fu" : "fu_o");
    if (i >= kFutures) {
      CopyText(instrument->UnderlyingInstrID, InstrumentId((i - kFutures) / kOptionsEach).c_str());
      instrument->OPDirect = i % 2 == 0 ? '1' : '2';
      instrument->StrikePrice = 2900 + 20 * (i % kOptionsEach);
    }
    instrument->VolumeMultiple = 10;
    instrument->PriceTick = 1;
    // A tenth expire within the week, another tenth within the month.
    instrument->ExpireDate = i % 10 == 0 ? 20240905 : i % 10 == 1 ? 20240920 : 20241213;
    instrument->CompleteLoadedFields();
    return instrument;
  }
  static std::unique_ptr<MarketInfo> Quote(int i) {
    auto info = std::make_unique<MarketInfo>();
    DepthMarketData& quote = info->m_DepthMarketData;
    CopyText(quote.InstrumentID, InstrumentId(i).c_str());
    CopyText(quote.UpdateTime, "10:00:00");
    quote.LastPrice = LastPrice(i);
    quote.PreSettlementPrice = LastPrice(i) - 5;
    quote.OpenInterest = 50000 + i;
    quote.Volume = 100 + i;
    return info;
  }
  // Position p: instrument p / 2, long for an even p; a few lots hedged and
  // some opened today.
  std::unique_ptr<PositionInfo> NewPosition(const char* account, int p) const {
    // Traced for p = 5: instrument 2, short, 6 speculative and 2 hedged lots make a Volume of 8.
    // With a last price of 3002 the open price is 2982, so OpenValue is 8 * 2982 * 10 = 238,560
    // and the hedged part of it 59,640.
    const int i = p / 2;
    auto position = std::make_unique<PositionInfo>();
    CopyText(position->AccountID, account);
    CopyText(position->BrokerID, "0001");
    CopyText(position->InstrumentID, InstrumentId(i).c_str());
    position->Direction = p % 2 == 0 ? '0' : '1';
    position->SpecVolume = 1 + p % 9;
    position->HedgeVolume = p % 5 == 0 ? 2 : 0;
    position->Volume = position->SpecVolume + position->HedgeVolume;
    // Stays below SpecVolume, because p % 3 is never more than p % 9.
    position->TodayVolume = p % 3;
    position->HedgeTodayVolume = position->HedgeVolume != 0 ? 1 : 0;
    position->FrozenVolume = p % 4 == 0 ? 1 : 0;
    position->PositionPrice = LastPrice(i) - 10;
    position->OpenPrice = LastPrice(i) - 20;
    position->HedgePositionPrice = position->PositionPrice;
    position->HedgeOpenPrice = position->OpenPrice;
    position->Margin = 1000 + p % 100;
    position->HedgeMargin = position->HedgeVolume * 100.0;
    // The next line reads through this pointer, so the instruments must be in the store before a
    // position is made.
    position->Instrument = instruments->FindInstrument(position->InstrumentID);
    CopyText(position->ProductID, position->Instrument->ProductID);
    // The 10 is the VolumeMultiple set in NewInstrument; change both together.
    position->OpenValue = position->Volume * position->OpenPrice * 10;
    position->HedgeOpenValue = position->HedgeVolume * position->OpenPrice * 10;
    return position;
  }
  // Returns the pointer the store gives back for the id and broker, which is what callers add
  // positions to.
  RealAccount* AddFund(const char* id) {
    auto* account = new RealAccount(instruments.get());
    account->accountId = id;
    account->brokerId = "0001";
    account->dinamicProfit = 5e7;
    account->marketValueEquity = 5e7;
    fundAccounts->AddRealAccount(account);
    return fundAccounts->GetRealAccount(id, "0001");
  }
  // Calls the handler directly instead of posting, so the message has been handled on return.
  void ToMarket(uint32_t number, WndPayload record) {
    WndMessage message{market->GetWnd(), number, 0, 0, std::move(record)};
    market->OnWndMessage(message);
  }
  // Bypasses the queue, so a timed call covers the handler itself; whatever the handler posts
  // waits for Settle or PumpRegistration.
  void Deliver(uint32_t number, WndPayload record, intptr_t wParam = 0, intptr_t lParam = 0) {
    WndMessage message{view->GetWnd(), number, wParam, lParam, std::move(record)};
    view->OnWndMessage(message);
  }
  // The account travels as a bare pointer in wParam and lParam says which class it is, so pointer
  // and kind must match.
  void ShowFund() {
    Deliver(UM_ShowAccountInfo, WndPayload(), reinterpret_cast<intptr_t>(fund), CAccountInfoView::kFundAccountKind);
  }
  void ShowOperation() {
    Deliver(UM_ShowAccountInfo, WndPayload(), reinterpret_cast<intptr_t>(operation),
            CAccountInfoView::kOperationAccountKind);
  }
  void ShowGroup() { Deliver(UM_ShowGroupInfo, WndPayload(), reinterpret_cast<intptr_t>(&group)); }
  // The risk engine's copies of the operation account's positions.
  std::unique_ptr<PositionSnapshot> Snapshot() const {
    auto snapshot = std::make_unique<PositionSnapshot>();
    snapshot->Text = kOperationAccount;
    // New objects on each call, equal in value to the account's positions but separate from them;
    // 2,000 are allocated, which counts if called inside a timed step.
    for (int p = 0; p < kPositions; ++p) snapshot->Positions.push_back(NewPosition(kOperationAccount, p));
    return snapshot;
  }
  // The market view takes the registration and posts a quote per id back.
  static void PumpRegistration() {
    // Two rounds: the first delivers the registration, the second the quotes posted in answer to
    // it.
    WndSystem::Queue().Pump();
    WndSystem::Queue().Pump();
  }
  // Whatever the last step posted, then the repaint it asked for.
  static void Settle() {
    // Posts first, because handling them is what leaves a repaint pending for processEvents.
    WndSystem::Queue().Pump();
    QApplication::processEvents();
  }
  int Rows() { return view->GetPositionsTable()->GetRowCount(); }

  PublicData publicData;
  // Declared ahead of the account stores and views, so it is destroyed after them.
  std::unique_ptr<InstrumentManager> instruments;
  std::unique_ptr<VirtualAccountManager> operationAccounts;
  std::unique_ptr<RealAccountManager> fundAccounts;
  // This pointer and fund are borrowed from the account stores, and are not valid once those are
  // reset.
  VirtualAccount* operation = nullptr;
  RealAccount* fund = nullptr;
  // Its member list borrows accounts from fundAccounts too.
  RealGroup group;
  std::unique_ptr<SystemConfigManager> system;
  CountingReceiver receiver;
  ManualWndTimers timers;
  MarketFrame frame;
  std::unique_ptr<Md> md;
  std::unique_ptr<CMarketInfoView> market;
  std::unique_ptr<CAccountInfoView> view;
  std::unique_ptr<CAccountInfoViewWidget> widget;
};

}  // namespace accountinfo
