#pragma once
// What the data manager's tests share: a data manager initialised over a real
// log and a small instrument store, windows of the real registry that keep
// what reaches them, operation and fund accounts handed in through the
// producers, and a way to run what is queued on the test's own thread.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "DataManager.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "PositionInfo.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RiskEngineTestSupport.h"
#include "VirtualAccount.h"
#include "WndMessage.h"
#include "WndMessageLog.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

// A registered window that keeps every message that reaches it, record included.
class RecordingWindow : public WndReceiver {
 public:
  RecordingWindow() : m_registration(this) {}
  WndHandle Handle() const { return m_registration.GetHandle(); }
  void OnWndMessage(WndMessage& message) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    received.push_back(std::move(message));
  }
  size_t Count() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return received.size();
  }
  // The record of the message at index as a T; null when of another type.
  template <class T>
  std::remove_extent_t<T>* Record(size_t index) {
    return index < received.size() ? received[index].record.Get<T>() : nullptr;
  }

  std::vector<WndMessage> received;

 private:
  mutable std::mutex m_mutex;
  WndRegistration m_registration;
};

struct PositionSetup {
  const char* instrumentId;
  char direction;
  double margin;
  int volume;
  double openValue = 0;
};

class DataManagerTest : public RiskEngineFolderTest {
 protected:
  void SetUp() override {
    RiskEngineFolderTest::SetUp();
    SetWndMessageLog(m_log.get());
    WndSystem::Queue().Clear();
    m_instruments = std::make_unique<InstrumentManager>(nullptr, m_log.get(), &m_publicData);
    m_instruments->AddInstrument(MakeFutures("rb2410", "rb", "SHFE"));
    m_instruments->AddInstrument(MakeFutures("rb2501", "rb", "SHFE"));
    m_instruments->AddInstrument(MakeFutures("cu2410", "cu", "SHFE"));
    SetApplicationObjects(m_instruments.get(), &m_publicData, nullptr);
    m_dm = std::make_unique<DataManager>();
    m_dm->Init(nullptr, m_log.get(), &m_publicData, m_instruments.get());
  }
  void TearDown() override {
    m_dm.reset();
    WndSystem::Queue().SetWakeUp(nullptr);
    WndSystem::Queue().Clear();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    m_instruments.reset();
    SetWndMessageLog(nullptr);
    RiskEngineFolderTest::TearDown();
  }

  // Runs every queued message on this thread, then delivers what they posted.
  void RunQueued() {
    while (std::unique_ptr<AdmMsg> message = m_dm->TakeQueued()) m_dm->Dispatch(*message);
    WndSystem::Queue().Pump();
  }

  std::unique_ptr<PositionInfo> Position(const char* accountId, const PositionSetup& setup) const {
    auto position = std::make_unique<PositionInfo>();
    CopyText(position->AccountID, accountId);
    CopyText(position->InstrumentID, setup.instrumentId);
    position->Direction = setup.direction;
    position->Margin = setup.margin;
    position->Volume = setup.volume;
    position->SpecVolume = setup.volume;
    position->OpenValue = setup.openValue;
    position->Instrument = m_instruments->FindInstrument(setup.instrumentId);
    if (position->Instrument) CopyText(position->ProductID, position->Instrument->ProductID);
    return position;
  }

  // Hands an operation account with the positions to the data manager (type 2, run at once).
  void AddOperationAccount(const char* accountId, const std::vector<PositionSetup>& positions = {},
                           double equity = 0) {
    auto account = std::make_unique<VirtualAccount>(m_instruments.get(), m_log.get());
    account->accountId = accountId;
    account->DanimicProfit = equity;
    for (const PositionSetup& setup : positions) account->AddPosition(Position(accountId, setup).release());
    m_dm->VirAccToQueue(std::move(account));
    RunQueued();
  }

  void AddFundAccount(const char* accountId, const std::vector<PositionSetup>& positions = {}) {
    RealAccount account(m_instruments.get());
    account.accountId = accountId;
    m_dm->RealAccToQueue(account);
    RunQueued();
    // The copy a fund account is handed over in carries no positions; they
    // come with pushes, so they go straight into the engine's copy here.
    RealAccount* held = m_dm->GetRealAccounts()->FindRealAccount(accountId);
    ASSERT_NE(held, nullptr);
    for (const PositionSetup& setup : positions) held->AddPosition(Position(accountId, setup).release());
  }

  std::unique_ptr<InstrumentManager> m_instruments;
  std::unique_ptr<DataManager> m_dm;
};

// Wakes a waiting test thread whenever something is posted to a window, so
// that messages from the data manager's thread are waited for, not slept on.
class PostSignal {
 public:
  // The queue may be calling the wake-up on the poster's thread while this
  // object goes, so the call holds the state it signals.
  PostSignal() : m_state(std::make_shared<State>()) {
    WndSystem::Queue().SetWakeUp([state = m_state] {
      std::lock_guard<std::mutex> lock(state->mutex);
      ++state->posts;
      state->posted.notify_all();
    });
  }
  ~PostSignal() { WndSystem::Queue().SetWakeUp(nullptr); }
  // Pumps until the window holds count messages; false after a long time without.
  bool PumpUntil(const RecordingWindow& window, size_t count) {
    for (;;) {
      WndSystem::Queue().Pump();
      if (window.Count() >= count) return true;
      std::unique_lock<std::mutex> lock(m_state->mutex);
      const uint64_t seen = m_state->posts;
      if (WndSystem::Queue().GetPendingCount() > 0) continue;
      if (!m_state->posted.wait_for(lock, std::chrono::seconds(30), [&] { return m_state->posts != seen; }))
        return false;
    }
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable posted;
    uint64_t posts = 0;
  };
  std::shared_ptr<State> m_state;
};
