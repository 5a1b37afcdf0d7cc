#pragma once
// The fund-account pane of its benchmarks: the instrument store and the
// fund-account store (accounts of broker 0001 a benchmark adds), the
// settings, and the view with its widget shown offscreen at 1200 x 800 over
// the config.dat the build makes; money records and their delivery.
#include <QApplication>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "ApplicationObjects.h"
#include "BenchFrame.h"
#include "BenchInstallation.h"
#include "CRealAccountView.h"
#include "CRealAccountViewWidget.h"
#include "CommonHelpers.h"
#include "InstrumentManager.h"
#include "KVMonitorAccountRecords.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "SystemConfigManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

struct BenchFundPane : BenchInstallation {
  explicit BenchFundPane(const char* name) : BenchInstallation(name) {
    instruments = std::make_unique<InstrumentManager>(db.get(), &log, nullptr);
    // Positions made from records link their instrument in the application's store.
    SetApplicationObjects(instruments.get(), &publicData, nullptr);
    accounts = std::make_unique<RealAccountManager>(instruments.get(), db.get());
  }
  ~BenchFundPane() {
    widget.reset();
    view.reset();
    WndSystem::Queue().Clear();
    accounts.reset();
    SetApplicationObjects(nullptr, nullptr, nullptr);
  }

  // The account of that id, appended to all.
  RealAccount* AddAccount(const char* id) {
    auto* account = new RealAccount(instruments.get());
    account->accountId = id;
    account->brokerId = "0001";
    accounts->AddRealAccount(account);
    all.push_back(accounts->FindRealAccount(id));
    return all.back();
  }
  // The settings as stored now, then the view initialised and its widget shown.
  void MakeView() {
    system = std::make_unique<SystemConfigManager>();
    system->Load(db.get(), &log);
    RealAccountViewContext context;
    context.frame = &frame;
    context.accounts = accounts.get();
    context.db = db.get();
    context.systemConfig = system.get();
    context.publicData = &publicData;
    context.log = &log;
    context.instruments = instruments.get();
    view = std::make_unique<CRealAccountView>(context);
    view->OnInitialUpdate();
    widget = std::make_unique<CRealAccountViewWidget>(view.get());
    widget->resize(1200, 800);
    widget->show();
    QApplication::processEvents();
  }

  // The account's money, shift added to what changes.
  static InvestorMoneyField Money(const RealAccount& account, double shift) {
    InvestorMoneyField money;
    std::memset(&money, 0, sizeof money);
    CopyText(money.AccountID, account.accountId.c_str());
    CopyText(money.BrokerID, "0001");
    money.PreBalance = 1000000;
    money.CurrMargin = 200000 + shift;
    money.PositionProfit = 5000 + shift;
    money.CloseProfit = 100 + shift;
    money.Commission = 10 + shift;
    money.Available = 800000 - shift;
    money.FrozenMargin = shift;
    return money;
  }
  void Deliver(uint32_t message, WndPayload record) {
    WndMessage m;
    m.wnd = view->GetWnd();
    m.message = message;
    m.record = std::move(record);
    view->OnWndMessage(m);
  }
  // The armed flash ends fire, then the rows are repainted.
  void EndFlashes() {
    for (uint32_t owner : view->GetFlashOwners()) {
      WndMessage m;
      m.message = UM_AccountTimer;
      m.wParam = owner;
      view->OnWndMessage(m);
    }
    QApplication::processEvents();
    // The timers' own posts are not pumped here.
    WndSystem::Queue().Clear();
  }

  PublicData publicData;
  std::unique_ptr<InstrumentManager> instruments;
  std::unique_ptr<RealAccountManager> accounts;
  std::unique_ptr<SystemConfigManager> system;
  std::vector<RealAccount*> all;
  BenchFrame frame;
  std::unique_ptr<CRealAccountView> view;
  std::unique_ptr<CRealAccountViewWidget> widget;
};
