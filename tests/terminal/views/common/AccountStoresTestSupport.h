#pragma once
// The application's two account stores with the given ids, set as the
// application objects while the object lives.
#include <memory>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"

class AccountStores {
 public:
  AccountStores(const std::vector<std::string>& operationIds, const std::vector<std::string>& fundIds)
      : m_operation(std::make_unique<VirtualAccountManager>(nullptr)),
        m_fund(std::make_unique<RealAccountManager>(nullptr)) {
    for (const std::string& id : operationIds) AddOperation(id);
    for (const std::string& id : fundIds) AddFund(id);
    SetAppVirtualAccountManager(m_operation.get());
    SetAppRealAccountManager(m_fund.get());
  }
  ~AccountStores() {
    SetAppVirtualAccountManager(nullptr);
    SetAppRealAccountManager(nullptr);
  }
  AccountStores(const AccountStores&) = delete;
  AccountStores& operator=(const AccountStores&) = delete;

  void AddOperation(const std::string& id) {
    auto* account = new VirtualAccount(nullptr, nullptr);
    account->accountId = id.c_str();
    m_operation->AddVirtualAccount(account);
  }
  void AddFund(const std::string& id) {
    auto* account = new RealAccount(nullptr);
    account->accountId = id.c_str();
    m_fund->AddRealAccount(account);
  }

 private:
  std::unique_ptr<VirtualAccountManager> m_operation;
  std::unique_ptr<RealAccountManager> m_fund;
};

// Keeps the window messages posted to it; the test pumps the queue by hand.
#include "WndMessage.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

class RecordingWindow : public WndReceiver {
 public:
  struct Seen {
    uint32_t message;
    intptr_t wParam;
    std::string text;  // a char[] record
  };
  void OnWndMessage(WndMessage& message) override {
    std::unique_ptr<char[]> text = message.record.Take<char[]>();
    seen.push_back({message.message, message.wParam, text ? text.get() : ""});
  }
  WndHandle Handle() const { return registration.GetHandle(); }
  // Delivers what is queued and hands it over.
  std::vector<Seen> Pump() {
    WndSystem::Queue().Pump();
    std::vector<Seen> out;
    out.swap(seen);
    return out;
  }
  std::vector<Seen> seen;
  WndRegistration registration{this};
};

// Records what was asked of the frame's panes.
#include "FramePanes.h"

class RecordingPanes : public FramePanes {
 public:
  void ShowPane(int id, bool activate) override { shown.push_back({id, activate}); }
  void ClosePane(int id) override { closed.push_back(id); }
  std::vector<std::pair<int, bool>> shown;
  std::vector<int> closed;
};
