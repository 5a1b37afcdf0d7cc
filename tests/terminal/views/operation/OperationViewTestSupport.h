#pragma once
// What the operation-account pane's tests share: config.dat as the upgrader
// makes it (list 5 as shipped), the application's account store, the
// settings, the recording frame and accounts-at-risk pane, a recording
// risk-engine queue and timers fired by hand.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CKelvoReportColumn.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CVirtualAccountView.h"
#include "CommonHelpers.h"
#include "ReportPaneExport.h"
#include "InvestorMoneyList.h"
#include "KVMonitorRecords.h"
#include "PublicData.h"
#include "RecordingMainFrame.h"
#include "RecordingRiskReceiver.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "SystemConfigManager.h"
#include "ViewsTestSupport.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "VirtualAccountQueue.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

namespace operationtest {

// Each request becomes one string, the name and then its arguments, so a test can compare a whole
// sequence of requests in order. Window handles are left out of the text.
class RecordingAccountQueue : public VirtualAccountQueue {
 public:
  void SetVirAccWndToQueue(WndHandle) override { calls.push_back("SetVirAccWnd"); }
  // Takes over the account. The id is read before the move, because the pointer is empty
  // afterwards.
  void VirAccToQueue(std::unique_ptr<VirtualAccount> account) override {
    calls.push_back(std::string("VirAcc ") + account->accountId.c_str());
    copies.push_back(std::move(account));
  }
  void SetGlConfigToQueue(int volume, int margin) override {
    calls.push_back("SetGlConfig " + std::to_string(volume) + " " + std::to_string(margin));
  }
  void SetRiskConfigToQueue(int volume, int margin) override {
    calls.push_back("SetRiskConfig " + std::to_string(volume) + " " + std::to_string(margin));
  }
  void ReqStopProfitCloseToQueue(WndHandle, const char* accountId) override {
    calls.push_back(std::string("ReqStopProfitClose ") + accountId);
  }
  void ReqVirAccRatiosToQueue(WndHandle) override { calls.push_back("ReqVirAccRatios"); }
  void ReqVirAccDataToQueue(WndHandle) override { calls.push_back("ReqVirAccData"); }
  void ReqClearSpecPosToQueue(WndHandle, const char* accountId) override {
    calls.push_back(std::string("ReqClearSpecPos ") + accountId);
  }
  void ReqClearHedgePosToQueue(WndHandle, const char* accountId) override {
    calls.push_back(std::string("ReqClearHedgePos ") + accountId);
  }
  // Compares the whole text: a request with an argument is counted only when the argument is given
  // too, as in "ReqClearSpecPos 8001".
  int Count(const std::string& call) const {
    int n = 0;
    for (const auto& c : calls) n += c == call ? 1 : 0;
    return n;
  }
  std::vector<std::string> calls;
  std::vector<std::unique_ptr<VirtualAccount>> copies;
};

// The frame's window: keeps the numbers of the messages it is posted.
class RecordingWindow : public WndReceiver {
 public:
  RecordingWindow() : m_registration(this) {}
  WndHandle Handle() const { return m_registration.GetHandle(); }
  void OnWndMessage(WndMessage& message) override { messages.push_back(message.message); }
  std::vector<uint32_t> messages;

 private:
  // Declared after the vector, so it is destroyed before the vector that the handler writes to.
  WndRegistration m_registration;
};

class OperationViewTest : public UpgradedConfigTest {
 protected:
  // The base goes first, since the log and the database passed on here come from it.
  void SetUp() override {
    UpgradedConfigTest::SetUp();
    SetTerminalLog(m_log.get());
    m_accounts = std::make_unique<VirtualAccountManager>(m_log.get(), m_db.get());
    m_frame.mainWnd = m_main.Handle();
    m_frame.riskReceiver = &m_risks;
  }
  // The view goes before the account manager it points to, and messages still queued are dropped
  // so that the next test does not get them. Tests with several cases call this and SetUp
  // themselves; plain members such as m_timers and m_queue keep their contents then.
  void TearDown() override {
    m_view.reset();
    m_accounts.reset();
    WndSystem::Queue().Clear();
    SetTerminalLog(nullptr);
    UpgradedConfigTest::TearDown();
  }

  VirtualAccount* AddAccount(const char* id, const char* name = "") {
    auto* account = new VirtualAccount(nullptr, m_log.get());
    account->accountId = id;
    account->investorName = name;
    m_accounts->AddVirtualAccount(account);
    return account;
  }

  // configure adds what a test wires besides (the session, the cache centre, a queue).
  void MakeView(const std::function<void(VirtualAccountViewContext&)>& configure = nullptr) {
    m_system = std::make_unique<SystemConfigManager>();
    m_system->Load(m_db.get(), m_log.get());
    VirtualAccountViewContext context;
    context.frame = &m_frame;
    context.accounts = m_accounts.get();
    context.queue = &m_queue;
    context.systemConfig = m_system.get();
    context.db = m_db.get();
    context.publicData = &m_publicData;
    context.log = m_log.get();
    context.profitWayOne = m_profitWayOne;
    context.forceCloseRight = m_forceCloseRight;
    // No clock runs here: the delay and the owner number are kept, and the result tells the view
    // whether it may count on an expiry.
    context.setTimer = [this](uint32_t ms, uint32_t owner) {
      if (!m_timersArm) return false;
      m_timers.emplace_back(ms, owner);
      return true;
    };
    // Runs after the defaults, so it can replace them, and before the view is made from the
    // context.
    if (configure) configure(context);
    m_view = std::make_unique<CVirtualAccountView>(context);
    m_view->OnInitialUpdate();
  }

  // List 5 as shipped flashes changed cells; colour tests look without it.
  void FlashOff() {
    // Changes one flag in a copy of the current style, so the rest of the style stays as loaded.
    ListStyle style = m_view->GetAccountLayout().GetStyle();
    style.flick = false;
    m_view->ApplyStyle(style);
  }

  // Calls the handler directly, without the queue, so the effects are there on return. What the
  // view posts in turn still needs a Pump.
  void Deliver(uint32_t message, WndPayload record = WndPayload(), intptr_t wParam = 0) {
    WndMessage posted;
    posted.wnd = m_view->GetWnd();
    posted.message = message;
    posted.wParam = wParam;
    posted.record = std::move(record);
    m_view->OnWndMessage(posted);
  }

  static InvestorMoneyField Money(const char* id) {
    InvestorMoneyField money;
    std::memset(&money, 0, sizeof money);
    // Copies at most one byte less than the field holds; the zeroed last byte ends the text even
    // when a long id is cut.
    std::strncpy(money.AccountID, id, sizeof money.AccountID - 1);
    return money;
  }
  void Push(const std::vector<InvestorMoneyField>& records) {
    auto list = std::make_unique<InvestorMoneyList>();
    for (const auto& money : records) list->UpsertMoney(money);
    Deliver(UM_RtnInvestorMoney, WndPayload(std::move(list)));
  }
  // Sends a heap copy, so the caller may change its record and send it again.
  void Answer(const InvestorMoneyField& money) {
    Deliver(UM_RspQryInvestorMoney, WndPayload(std::make_unique<InvestorMoneyField>(money)));
  }

  // Null when the account has no row or the list lacks the column. Text and Color turn that into
  // values of their own.
  ReportCell* Cell(VirtualAccount* account, int column) {
    auto* row = static_cast<ReportRow*>(account->viewRow);
    CKelvoReportColumn* bound = m_view->GetColumn(column);
    return row != nullptr && bound != nullptr ? row->FindCell(bound) : nullptr;
  }
  std::string Text(VirtualAccount* account, int column) {
    ReportCell* cell = Cell(account, column);
    return cell != nullptr ? cell->GetText() : "<none>";
  }
  int32_t Color(VirtualAccount* account, int column) {
    ReportCell* cell = Cell(account, column);
    // -99 tells a missing cell from one without a colour of its own, which gives -1.
    return cell != nullptr ? cell->GetForeColor() : -99;
  }
  std::string Total(int column) {
    CKelvoReportRecord* total = m_view->GetTotalRecord();
    CKelvoReportColumn* bound = m_view->GetColumn(column);
    CKelvoReportRecordItem* item = total != nullptr && bound != nullptr ? total->GetItem(bound) : nullptr;
    return item != nullptr ? item->GetCaption() : "<none>";
  }
  // Takes effect with the next MakeView, where the settings are loaded. A failed insert marks the
  // test as failed but ends only this function.
  void SetSetting(int id, int value) {
    ASSERT_EQ(m_db->ExecuteBound("insert into systemconfig(id,value) values(?,?)",
                                 {KelvoDBParam::MakeInt(id), KelvoDBParam::MakeInt(value)}),
              0);
  }
  // The risks handed to the accounts-at-risk pane, as "+2" raised and "-1" cleared.
  std::vector<std::string> TakeRiskCalls() {
    // Raised risks come before cleared ones whatever their real order. Both lists are emptied, so
    // the next call returns only newer events.
    std::vector<std::string> out;
    for (auto& event : m_risks.raised) out.push_back("+" + std::to_string(event->Kind));
    for (auto& event : m_risks.cleared) out.push_back("-" + std::to_string(event->Kind));
    m_risks.raised.clear();
    m_risks.cleared.clear();
    return out;
  }

  std::unique_ptr<VirtualAccountManager> m_accounts;
  std::unique_ptr<SystemConfigManager> m_system;
  PublicData m_publicData;
  RecordingMainFrame m_frame;
  RecordingRiskReceiver m_risks;
  RecordingAccountQueue m_queue;
  RecordingWindow m_main;
  bool m_profitWayOne = false;
  bool m_forceCloseRight = true;
  // Delay in milliseconds and owner number, in the order the view asked for them.
  std::vector<std::pair<uint32_t, uint32_t>> m_timers;
  // False: no timer can be armed (as when the timer slots are used up).
  bool m_timersArm = true;
  // Declared last, so it would also be destroyed before the members it points to.
  std::unique_ptr<CVirtualAccountView> m_view;
};

}  // namespace operationtest
