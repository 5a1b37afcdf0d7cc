/*
 * Gives the pane's tests one fixture that drives a CRiskAccountView by two routes: Raise and Clear
 * call its handlers directly, while EnginePost and PostAlert send messages through the global
 * queue and pump it. What the view posts back is kept by the RecordingWindow members once the
 * queue has been pumped, so a test pumps before it reads them. MakeView has to run before any
 * helper that uses m_view; accounts may be made before or after it. TearDown drops the view ahead
 * of the states and sounds it works with.
 */
#pragma once
// What the accounts-at-risk pane's tests share: config.dat as the upgrader
// makes it, both account stores with a few accounts, the state list, the
// recording frame with its sound manager and the windows of the neighbouring
// views, and the view made and initialised as the frame makes it.
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AccountRiskEvent.h"
#include "AccountRiskStateList.h"
#include "CRiskAccountView.h"
#include "CTipSoundManager.h"
#include "CommonHelpers.h"
#include "PostWndMessage.h"
#include "ProfitRatioRiskItem.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RecordingMainFrame.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "ViewsTestSupport.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace risktest {

// A neighbouring view's window: keeps what it is posted.
class RecordingWindow : public WndReceiver {
 public:
  RecordingWindow() : m_registration(this) {}
  WndHandle Handle() const { return m_registration.GetHandle(); }
  struct Posted {
    uint32_t message;
    intptr_t wParam;
    intptr_t lParam;
  };
  void OnWndMessage(WndMessage& message) override {
    posted.push_back({message.message, message.wParam, message.lParam});
    // Only the three plain numbers are kept, so pointers in wParam serve for comparison; the
    // record a message may carry is let go here.
    message.record.Reset();
  }
  std::vector<Posted> posted;

 private:
  // Declared after posted, so it is destroyed first and the vector still exists while the
  // registration ends.
  WndRegistration m_registration;
};

class RiskAccountViewTest : public UpgradedConfigTest {
 protected:
  void SetUp() override {
    UpgradedConfigTest::SetUp();
    SetTerminalLog(m_log.get());
    m_virtuals = std::make_unique<VirtualAccountManager>(m_log.get());
    m_reals = std::make_unique<RealAccountManager>(nullptr);
    m_sounds = std::make_unique<CTipSoundManager>(m_db.get(), m_log.get(), nullptr);
    m_frame.mainWnd = m_main.Handle();
    m_frame.accountInfoWnd = m_accountInfo.Handle();
    m_frame.realAccountWnd = m_realView.Handle();
    m_frame.virtualAccountWnd = m_virtualView.Handle();
    m_frame.soundManager = m_sounds.get();
    m_frame.flashEnabled = true;
  }
  void TearDown() override {
    // The view goes first because it was given pointers to the states, stores and frame. The queue
    // is shared by the whole process, so what is still pending is dropped before the next test can
    // pump it.
    m_view.reset();
    m_states.Clear();
    WndSystem::Queue().Clear();
    m_sounds.reset();
    SetTerminalLog(nullptr);
    UpgradedConfigTest::TearDown();
  }

  VirtualAccount* Operation(const char* id) {
    // Asking again for an id gives the same pointer, which lets tests compare it with a posted
    // wParam.
    if (VirtualAccount* found = m_virtuals->GetVirtualAccount(id)) return found;
    auto* account = new VirtualAccount(nullptr, m_log.get());
    account->accountId = id;
    m_virtuals->AddVirtualAccount(account);
    return account;
  }
  RealAccount* Fund(const char* id, const char* broker = "9999") {
    // Found by id and broker together, so one id under two brokers makes two accounts.
    if (RealAccount* found = m_reals->GetRealAccount(id, broker)) return found;
    auto* account = new RealAccount(nullptr);
    account->accountId = id;
    account->brokerId = broker;
    m_reals->AddRealAccount(account);
    return account;
  }

  // The view registers with the engine through registerRiskWnd; by default
  // the test only records the window.
  void MakeView(std::function<void(WndHandle)> registerRiskWnd = nullptr) {
    RiskAccountViewContext context;
    context.frame = &m_frame;
    context.db = m_db.get();
    context.log = m_log.get();
    context.states = &m_states;
    context.virtualAccounts = m_virtuals.get();
    context.realAccounts = m_reals.get();
    context.registerRiskWnd = registerRiskWnd ? std::move(registerRiskWnd)
                                              : [this](WndHandle wnd) { m_registered.push_back(wnd); };
    // The new view is built before the assignment destroys an old one; a test that wants a second
    // view resets m_view first, or both exist for a moment.
    m_view = std::make_unique<CRiskAccountView>(context);
    m_view->OnInitialUpdate();
  }

  static std::unique_ptr<AccountRiskEvent> Event(void* account, int type, int kind, const char* instrument = "",
                                                 const char* accountId = "") {
    auto event = std::make_unique<AccountRiskEvent>();
    // Fields without a parameter here stay zero. The ids below are cut to their arrays and always
    // terminated.
    std::memset(event.get(), 0, sizeof(*event));
    event->Account = account;
    event->AccountType = type;
    event->Kind = kind;
    std::snprintf(event->InstrumentID, sizeof event->InstrumentID, "%s", instrument);
    std::snprintf(event->AccountID, sizeof event->AccountID, "%s", accountId);
    return event;
  }
  void Raise(VirtualAccount* account, int kind, const char* instrument = "") {
    // Type 2 marks an operation account and type 1 a fund account; the overload picks it from the
    // pointer's type.
    m_view->OnReciveRisk(Event(account, 2, kind, instrument));
  }
  void Raise(RealAccount* account, int kind, const char* instrument = "") {
    m_view->OnReciveRisk(Event(account, 1, kind, instrument));
  }
  void Clear(VirtualAccount* account, int kind, const char* instrument = "") {
    m_view->OnReciveRiskCancel(Event(account, 2, kind, instrument));
  }
  // The risk engine's post, delivered by the queue.
  void EnginePost(uint32_t message, int kind, const char* accountId, const char* instrument = "") {
    // No pointer and type 0: the view has just the id to find the account by.
    auto event = Event(nullptr, 0, kind, instrument, accountId);
    // A failed ASSERT returns from this helper, not from the test that called it.
    ASSERT_TRUE(PostWndMessage(m_view->GetWnd(), message, event));
    WndSystem::Queue().Pump();
  }
  void PostAlert(uint32_t message, const char* accountId, const char* instrument, char direction,
                 const char* broker = "") {
    auto item = std::make_unique<ProfitRatioRiskItem>();
    item->AccountID = accountId;
    item->BrokerID = broker;
    item->InstrumentID = instrument;
    item->Direction = direction;
    // The threshold is in percent but the ratio is a fraction, so the row shows 5.000000 beside
    // -6.250000.
    item->Threshold = 5;
    item->Ratio = -0.0625;
    ASSERT_TRUE(PostWndMessage(m_view->GetWnd(), message, item));
    WndSystem::Queue().Pump();
  }

  int Rows() { return m_view->GetTable()->GetRowCount(); }
  // 账户类别 | 账户ID | 详细信息 of a row.
  std::string Row(int i) {
    // A column missing from the layout leaves its part empty; with none at all the result is "||".
    return m_view->CellText(i, "账户类别") + "|" + m_view->CellText(i, "账户ID") + "|" +
           m_view->CellText(i, "详细信息");
  }
  int Cleared(const RecordingWindow& window, const void* account) {
    // Counted rather than found, so that a test can tell one message from a repeated one.
    int n = 0;
    for (const auto& p : window.posted)
      n += p.message == UM_AccountRiskCleared && p.wParam == reinterpret_cast<intptr_t>(account) && p.lParam == 0;
    return n;
  }

  std::unique_ptr<VirtualAccountManager> m_virtuals;
  std::unique_ptr<RealAccountManager> m_reals;
  std::unique_ptr<CTipSoundManager> m_sounds;
  AccountRiskStateList m_states;
  RecordingMainFrame m_frame;
  RecordingWindow m_main;
  RecordingWindow m_accountInfo;
  RecordingWindow m_realView;
  RecordingWindow m_virtualView;
  std::vector<WndHandle> m_registered;
  // Declared last, so that if it still exists when the fixture goes it is destroyed before
  // everything it was given.
  std::unique_ptr<CRiskAccountView> m_view;
};

}  // namespace risktest
