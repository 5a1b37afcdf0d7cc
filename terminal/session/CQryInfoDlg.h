#pragma once
// The start-up query dialog's model: after the login it fills the stores of
// the user-interface thread from the risk server in a chain of eight queries,
// one at a time, each answer matched by its step's request id; a status line
// says which query runs. While the chain runs it holds window slot 0, so a
// lost connection is handled here: it logs in again with the stored
// credentials and sends the first unfinished step again, after clearing what
// that step had stored. An instrument failure or a refused re-login offers
// 重试 and 退出; after a lost connection 退出 is offered until the chain goes on.
// User-interface thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "WndHandle.h"
#include "WndReceiver.h"

class CTradeCacheCenter;
class InstrumentManager;
class Kelvo_Log;
class LoginSharedFields;
class MonitorApi;
class PublicData;
class RealAccountManager;
class VirtualAccountManager;
class WndRegistration;

class CQryInfoDlg : public WndReceiver {
 public:
  static constexpr int kIdOk = 1;
  static constexpr int kIdCancel = 2;
  static constexpr int kStepCount = 8;
  enum Step {
    StepInstruments = 0,
    StepInvestors,
    StepAccountGroups,
    StepAccountStatuses,
    StepAccountAmounts,
    StepPositionLimits,
    StepCancelLimits,
    StepGlobalConfig,
  };

  // What the dialog takes from the application; none is owned.
  struct Services {
    MonitorApi* monitorApi = nullptr;
    InstrumentManager* instruments = nullptr;
    VirtualAccountManager* virtualAccounts = nullptr;
    RealAccountManager* realAccounts = nullptr;
    PublicData* publicData = nullptr;
    Kelvo_Log* log = nullptr;
    CTradeCacheCenter* cacheCenter = nullptr;
  };

  // fields: the application's user id and password, for the queries' user id and the re-login.
  CQryInfoDlg(const Services& services, const LoginSharedFields& fields);
  ~CQryInfoDlg() override;
  CQryInfoDlg(const CQryInfoDlg&) = delete;
  CQryInfoDlg& operator=(const CQryInfoDlg&) = delete;

  // Told after every change of what the widget shows.
  void SetChangeHandler(std::function<void()> changed) { m_changed = std::move(changed); }

  void OnInitDialog();
  void OnWndMessage(WndMessage& message) override;
  // The two buttons shown after a failure.
  void OnRetry();
  void OnExit();

  WndHandle GetHandle() const;
  // 0 while open, else kIdOk or kIdCancel.
  int GetResult() const { return m_nResult; }
  const std::string& GetStatus() const { return m_strStatus; }
  bool IsRetryShown() const { return m_bRetryShown; }
  bool IsExitShown() const { return m_bExitShown; }
  int GetStepRequestId(int step) const { return m_steps[step].requestId; }
  bool IsStepDone(int step) const { return m_steps[step].done != 0; }

 private:
  struct StepState {
    int requestId = 0;
    uint8_t done = 0;
  };
  enum class Stop { None, InstrumentFailure, LoginRefused };

  void StartStep(int step, const char* status);
  // True when lParam is the step's id; otherwise logs the warning (ids filled in when it has %d).
  bool Matches(int step, intptr_t requestId, const char* warning);
  void FinishStep(int step, int next, const char* status);
  void ReLogin();
  // After an instrument failure: the catalogue emptied and asked for again.
  void RestartInstruments();
  void OnReconnection();
  void OnInstrument(WndMessage& message);
  void OnInstrumentsFinished(WndMessage& message);
  void OnInvestor(WndMessage& message);
  void OnAccountGroup(WndMessage& message);
  void OnAccountStatus(WndMessage& message);
  void OnAccountAmount(WndMessage& message);
  void OnPositionLimit(WndMessage& message);
  void OnCancelLimit(WndMessage& message);
  void OnGlobalConfig(WndMessage& message);
  // A row's account: a fund account when the row has a broker id, else an
  // operation account, each looked up by its id alone; nothing when not held.
  template <size_t AccountSize, size_t BrokerSize, class OnFund, class OnOperation>
  void ApplyToAccount(const char (&accountId)[AccountSize], const char (&brokerId)[BrokerSize], OnFund onFund,
                      OnOperation onOperation);
  void Complete();
  void Offer(bool retry, bool exit);
  void End(int result);
  void Changed();

  Services m_services;
  const LoginSharedFields& m_fields;
  std::function<void()> m_changed;
  std::unique_ptr<WndRegistration> m_registration;
  StepState m_steps[kStepCount];
  uint8_t m_bFailed = 0;
  int m_nCacheCurrent = 0;
  uint8_t m_bPositionLimitStarted = 0;
  uint8_t m_bReloginSent = 0;  // a re-login is on its way; its success is a reconnection
  Stop m_stop = Stop::None;
  std::string m_strStatus;
  bool m_bRetryShown = false;
  bool m_bExitShown = false;
  int m_nResult = 0;
};
