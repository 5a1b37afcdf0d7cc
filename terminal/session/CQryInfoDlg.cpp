/*
 * Loads the start-up data through a chain of queries, each started by the finish message of the
 * one before. StartStep gives a query a new request id, Matches refuses answers that carry
 * another, and the row handlers fill the instrument and account managers. The order matters: the
 * later rows look up accounts that the investor step added. m_steps records what is done, so after
 * a lost connection and a new login the chain resumes at the first unfinished step. m_stop holds
 * the reason for a halt and decides what a retry does.
 */
#include "CQryInfoDlg.h"

#include <cstring>

#include "CTradeCacheCenter.h"
#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KVMonitorRecords.h"
#include "Kelvo_Log.h"
#include "LoginSharedFields.h"
#include "MonitorApi.h"
#include "MonitorWndSlot.h"
#include "PositionLimitState.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndRegistration.h"

namespace {

// The status line when a step starts (step 1 after step 0 has its own).
const char* const kStepStatus[CQryInfoDlg::kStepCount] = {
    "正在查合约信息...",     "正在查账户信息...",     "开始查询账户分组...",     "开始查询账户状态...",
    "开始查询账户资金...",   "开始查询持仓限制...",   "开始查询用户撤单限制...", "开始查询账户全局配置"};
// Shown when the instruments were really queried; a start from the cache shows the table's text
// for the investor step.
constexpr const char* kInvestorsAfterInstruments = "开始查询所有被监控账户...";

// The warnings of an answer whose request id is not the step's: rows, ends.
const char* const kRowWarning[CQryInfoDlg::kStepCount] = {
    "<Warn>OnReciveQryInstrument RequestID Not equal [%d][%d]",
    "<Warn> OnReciveQryInvestor RequestID Not equal [%d][%d]",
    "<Warn>OnReciveQryAccountGroup RequestID Not equal [%d][%d]",
    "<Warn> OnReciveQryAccountStatus RequestID Not equal [%d][%d]",
    "<Warn>OnReciveQryAccountAmount RequestID Not equal [%d][%d]",
    "<Warn>OnReciveQryInvestorPositionLimit RequestID Not equal [%d][%d]",
    "<Warn>OnReciveQryInvestorCancelLimit RequestID Not equal [%d][%d]",
    "<Warn>OnReciveQryAccountGlobleConfig RequestID Not equal [%d][%d]"};
// Matches fills these formats with the step's own id and then the answer's. The account group
// entry has no placeholders, so its log line shows neither.
const char* const kEndWarning[CQryInfoDlg::kStepCount] = {
    "<Warn> OnReciveQryInstrumentFinished RequestID Not equal [%d][%d]",
    "<Warn>OnReciveQryInvestorFinish RequestID Not equal [%d][%d]",
    "<Warn>OnReciveQryAccountGroupFinish RequestID Different",
    "<Warn> OnReciveQryAccountStatusFinish RequestID Not equal [%d][%d]",
    "<Warn>OnReciveQryAccountAmountFinish RequestID Not equal [%d][%d]",
    "<Warn>OnReciveQryInvestorPositionLimitFinish RequestID Not equal [%d][%d]",
    "<Warn>OnReciveQryInvestorCancelLimitFinish RequestID Not equal [%d][%d]",
    "<Warn>CQryInfoDlg::OnReciveQryAccountGlobleConfigFinish RequestID Not equal [%d][%d]"};

// The length is bounded by the array, because a field may be filled to its last byte without a
// terminator: "ABCDE" in a char[5] gives five characters and reads no further.
template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

// The broker id decides the kind of account. A filled one looks up a RealAccount by account and
// broker, an empty one a VirtualAccount by account alone. When no such account is known neither
// callback runs and the row has no effect.
template <size_t AccountSize, size_t BrokerSize, class OnFund, class OnOperation>
void CQryInfoDlg::ApplyToAccount(const char (&accountId)[AccountSize], const char (&brokerId)[BrokerSize],
                                 OnFund onFund, OnOperation onOperation) {
  const std::string account = Text(accountId);
  if (brokerId[0] != '\0') {
    if (RealAccount* fund = m_services.realAccounts->GetRealAccount(account.c_str(), Text(brokerId).c_str()))
      onFund(*fund);
  } else if (VirtualAccount* operation = m_services.virtualAccounts->GetVirtualAccount(account.c_str())) {
    onOperation(*operation);
  }
}

CQryInfoDlg::CQryInfoDlg(const Services& services, const LoginSharedFields& fields)
    : m_services(services), m_fields(fields) {}

// Clears the slot only while it still holds this dialog's handle. After Complete() it no longer
// does, so a window registered there since then is not disturbed.
CQryInfoDlg::~CQryInfoDlg() {
  if (m_registration && m_services.monitorApi != nullptr &&
      m_services.monitorApi->GetWnd(SlotQryInfoDlg) == GetHandle())
    m_services.monitorApi->RegisterWnd(0, SlotQryInfoDlg);
}

WndHandle CQryInfoDlg::GetHandle() const { return m_registration ? m_registration->GetHandle() : 0; }

void CQryInfoDlg::Changed() {
  if (m_changed) m_changed();
}

void CQryInfoDlg::OnInitDialog() {
  // Must come before RegisterWnd, which needs the handle that the registration provides.
  m_registration = std::make_unique<WndRegistration>(this);
  m_services.monitorApi->RegisterWnd(GetHandle(), SlotQryInfoDlg);
  m_strStatus = kStepStatus[StepInstruments];
  m_services.instruments->LoadContractXml();
  m_nCacheCurrent = m_services.instruments->LoadInstrumentCache() ? 1 : 0;
  // A usable cache saves the instrument query: that step counts as done and the chain begins with
  // the investors. Otherwise it begins with the instruments.
  if (m_nCacheCurrent) {
    m_steps[StepInstruments].done = 1;
    StartStep(StepInvestors, kStepStatus[StepInvestors]);
  } else {
    StartStep(StepInstruments, kStepStatus[StepInstruments]);
  }
  Changed();
}

// Sends the query of one step under a new request id. From then on answers to an earlier query of
// the same step no longer match, which is what allows a step to be repeated after a broken
// connection.
void CQryInfoDlg::StartStep(int step, const char* status) {
  MonitorApi& api = *m_services.monitorApi;
  const int id = api.GetRequestID();
  // Stored before the request goes out, so that its answers find the id to compare with.
  m_steps[step].requestId = id;
  // The request records start zeroed; only the user id is filled in, and the other filters go out
  // empty.
  QryUserField user{};
  CopyText(user.UserID, m_fields.m_strUserID.c_str());
  QryInvestorField investors{};
  QryInvestorInstrumentField everything{};
  switch (step) {
    case StepInstruments: {
      InstrumentField all{};
      api.ReqQryInstrument(&all, id);
      break;
    }
    case StepInvestors:
      api.ReqQryInvestor(&investors, id);
      break;
    case StepAccountGroups:
      api.ReqQryAccountGroup(&user, id);
      break;
    case StepAccountStatuses:
      api.ReqQryAccountStatus(&user, id);
      break;
    case StepAccountAmounts:
      api.ReqQryAccountAmount(&user, id);
      break;
    case StepPositionLimits:
      api.ReqQryPositionLimit(&everything, id);
      break;
    case StepCancelLimits:
      api.ReqQryCancelLimit(&everything, id);
      break;
    case StepGlobalConfig:
      api.ReqQryAccountGlobleConfig(&investors, id);
      break;
    default:
      return;
  }
  m_strStatus = status;
}

// Tells whether an answer belongs to the step's current query. If the step holds 12 and an answer
// carries 11, the answer is logged with both numbers and refused. The finish handlers rely on this
// to keep a stale end from moving the chain on.
bool CQryInfoDlg::Matches(int step, intptr_t requestId, const char* warning) {
  if (requestId == m_steps[step].requestId) return true;
  if (m_services.log != nullptr) m_services.log->Trace(2, warning, m_steps[step].requestId, static_cast<int>(requestId));
  return false;
}

void CQryInfoDlg::FinishStep(int step, int next, const char* status) {
  m_steps[step].done = 1;
  // Cleared so that a reconnection during the next step finds that step unfinished and repeats it.
  m_steps[next].done = 0;
  StartStep(next, status);
}

// Sets the two button flags only; the callers see to it that Changed() follows.
void CQryInfoDlg::Offer(bool retry, bool exit) {
  m_bRetryShown = retry;
  m_bExitShown = exit;
}

void CQryInfoDlg::End(int result) {
  m_nResult = result;
  Offer(false, false);
}

// Every message is reported to the cache centre first, even one this dialog does not handle. A
// handled message ends in Changed(), whether or not its id matched; an unknown one returns without
// it.
void CQryInfoDlg::OnWndMessage(WndMessage& message) {
  if (m_services.cacheCenter != nullptr) m_services.cacheCenter->SetNeedSend(message.message);
  const intptr_t id = message.lParam;
  switch (message.message) {
    case UM_RspQryInstrument:
      OnInstrument(message);
      break;
    case UM_RspQryInstrumentFail:
      if (!Matches(StepInstruments, id, kRowWarning[StepInstruments])) break;
      m_steps[StepInstruments].done = 0;
      m_strStatus = "查询所有合约失败";
      // Only noted here. The chain halts when the finish message arrives and OnInstrumentsFinished
      // sees the flag.
      m_bFailed = 1;
      break;
    case UM_RspQryInstrumentFinish:
      OnInstrumentsFinished(message);
      break;
    case UM_RspQryInvestor:
      OnInvestor(message);
      break;
    case UM_RspQryInvestorFinish:
      if (!Matches(StepInvestors, id, kEndWarning[StepInvestors]) || m_bFailed) break;
      // Runs after the last investor row, when both managers hold their accounts, and before the
      // group query starts.
      m_services.virtualAccounts->LoadBatchGroups();
      m_services.realAccounts->LoadBatchGroups();
      FinishStep(StepInvestors, StepAccountGroups, kStepStatus[StepAccountGroups]);
      break;
    case UM_RspQryAccountGroup:
      OnAccountGroup(message);
      break;
    case UM_RspQryAccountGroupFinish:
      if (Matches(StepAccountGroups, id, kEndWarning[StepAccountGroups]))
        FinishStep(StepAccountGroups, StepAccountStatuses, kStepStatus[StepAccountStatuses]);
      break;
    case UM_RspQryAccountStatus:
      OnAccountStatus(message);
      break;
    case UM_RspQryAccountStatusFinish:
      if (!Matches(StepAccountStatuses, id, kEndWarning[StepAccountStatuses])) break;
      // Arms the check in the amounts' finish message for this pass through the chain.
      m_bPositionLimitStarted = 0;
      FinishStep(StepAccountStatuses, StepAccountAmounts, kStepStatus[StepAccountAmounts]);
      break;
    case UM_RspQryAccountAmount:
      OnAccountAmount(message);
      break;
    case UM_RspQryAccountAmountFinish:
      // A second finish message for the amounts carries the same id, so Matches alone would let it
      // start the position limits again; the flag stops it.
      if (!Matches(StepAccountAmounts, id, kEndWarning[StepAccountAmounts]) || m_bPositionLimitStarted) break;
      FinishStep(StepAccountAmounts, StepPositionLimits, kStepStatus[StepPositionLimits]);
      m_bPositionLimitStarted = 1;
      break;
    case UM_RspQryPositionLimit:
      OnPositionLimit(message);
      break;
    case UM_RspQryPositionLimitFinish:
      if (Matches(StepPositionLimits, id, kEndWarning[StepPositionLimits]))
        FinishStep(StepPositionLimits, StepCancelLimits, kStepStatus[StepCancelLimits]);
      break;
    case UM_RspQryCancelLimit:
      OnCancelLimit(message);
      break;
    case UM_RspQryCancelLimitFail:
      if (!Matches(StepCancelLimits, id, kRowWarning[StepCancelLimits])) break;
      // Unlike an instrument failure this leaves m_bFailed alone, so a finish message with the
      // same id still moves on to the global configuration. Until then the step counts as
      // unfinished and a reconnection repeats it.
      m_steps[StepCancelLimits].done = 0;
      m_strStatus = "查询账户撤单限制失败";
      break;
    case UM_RspQryCancelLimitFinish:
      if (Matches(StepCancelLimits, id, kEndWarning[StepCancelLimits]))
        FinishStep(StepCancelLimits, StepGlobalConfig, kStepStatus[StepGlobalConfig]);
      break;
    case UM_RspQryAccountGlobleConfig:
      OnGlobalConfig(message);
      break;
    case UM_RspQryAccountGlobleConfigFail:
      if (!Matches(StepGlobalConfig, id, kRowWarning[StepGlobalConfig])) break;
      // As with the cancel limits, the failure changes the status text but does not halt the
      // chain; the finish message still completes the dialog.
      m_steps[StepGlobalConfig].done = 0;
      m_strStatus = "查询全局配置失败";
      break;
    case UM_RspQryAccountGlobleConfigFinish:
      if (Matches(StepGlobalConfig, id, kEndWarning[StepGlobalConfig])) Complete();
      break;
    case UM_FrontConnected:
      if (m_services.log != nullptr) m_services.log->Trace(3, "<App> <CQryInfoDlg> Recive Front Connect");
      ReLogin();
      break;
    case UM_FrontDisconnected:
      if (m_services.log != nullptr) m_services.log->Trace(3, "<App> [QryInfoDlg] Network connection is broken");
      // When the chain has already halted, its own buttons stay as they are. Otherwise only the
      // exit is offered, because a returning connection logs in again without the user.
      if (m_stop == Stop::None) Offer(false, true);
      break;
    case UM_RspUserLoginSuccess:
      OnReconnection();
      break;
    case UM_RspUserLoginFail: {
      const std::unique_ptr<RspInfoField> error = message.record.Take<RspInfoField>();
      m_strStatus = "登录失败";
      if (error != nullptr && error->ErrorMsg[0] != '\0') m_strStatus += ": " + Text(error->ErrorMsg);
      // Lets OnRetry send the login again rather than restart a query.
      m_stop = Stop::LoginRefused;
      // The re-login has been answered, so a later success message is not taken for its answer.
      m_bReloginSent = 0;
      Offer(true, true);
      break;
    }
    default:
      return;
  }
  Changed();
}

// Logs in again with the user id and password kept in the shared login fields. The chain does not
// move here; it resumes in OnReconnection when the answer arrives.
void CQryInfoDlg::ReLogin() {
  m_strStatus = "已连接，正在重新登陆...";
  ReqUserLoginField login{};
  CopyText(login.UserID, m_fields.m_strUserID.c_str());
  CopyText(login.Password, m_fields.m_strPassword.c_str());
  m_services.monitorApi->ReqUserLogin(&login, m_services.monitorApi->GetRequestID());
  // Wipes the password from the stack copy once the request has been handed over.
  std::memset(login.Password, 0, sizeof login.Password);
  // Marks that a login answer is expected; OnReconnection ignores a success message without it.
  m_bReloginSent = 1;
}

// Resumes the chain after a re-login. If instruments, investors and groups are done and the
// statuses are not, the statuses are reset and queried again, while the data of the first three
// steps is kept.
void CQryInfoDlg::OnReconnection() {
  // The start-up's own login may be announced to this slot too, when the
  // dialog registered between the wrapper's two posts of that answer: only
  // the answer to the dialog's re-login is a reconnection.
  if (!m_bReloginSent) {
    if (m_services.log != nullptr) m_services.log->Trace(3, "<App> [QryInfoDlg] login answer without a re-login, ignored");
    return;
  }
  m_bReloginSent = 0;
  // Checked before the search below: a failed instrument query is marked as done when its finish
  // message arrives, so the search would pass over it.
  if (m_stop == Stop::InstrumentFailure) {
    RestartInstruments();
    return;
  }
  m_stop = Stop::None;
  int step = 0;
  while (step < kStepCount && m_steps[step].done && !(step == StepInstruments && m_nCacheCurrent == 0)) ++step;
  // With every step done there is nothing to repeat.
  if (step == kStepCount) return;
  Kelvo_Log* log = m_services.log;
  // Logs and returns void, so "return fail(...)" leaves the method before the query is sent: a
  // step is not repeated over data that could not be cleared.
  auto fail = [log](const char* text) {
    if (log != nullptr) log->Trace(1, "%s", text);
  };
  // Each case drops what the interrupted query may already have delivered, so that its rows are
  // not applied on top of a partial set.
  switch (step) {
    case StepInstruments:
      if (!m_services.instruments->Clear()) return fail("<Error> CQryInfoDlg::OnReconnection clear Instrument Fail");
      // A failure reported before the connection went is not this query's.
      m_bFailed = 0;
      break;
    case StepInvestors:
      // Investor rows create both kinds of account, so both managers are emptied before they come
      // again.
      if (!m_services.virtualAccounts->DeleteAllAccounts())
        return fail("<Error> CQryInfoDlg::OnReconnection clear VirtualAccount Fail");
      if (!m_services.realAccounts->DeleteAllAccounts())
        return fail("<Error> CQryInfoDlg::OnReconnection clear RealAccount Fail");
      break;
    case StepAccountGroups:
      // Only real accounts collect links row by row; a virtual account holds a single group, which
      // the repeated row overwrites.
      if (!m_services.realAccounts->ClearAllGroupLinks())
        return fail("<Error> CQryInfoDlg::OnReconnection clear AccountGroup Fail");
      break;
    case StepAccountStatuses:
      if (!m_services.realAccounts->ResetAccountStatus())
        return fail("<Error> CQryInfoDlg::OnReconnection clear AccountStatus Fail");
      break;
    case StepAccountAmounts:
      if (!m_services.realAccounts->ResetAccountCounters())
        return fail("<Error> CQryInfoDlg::OnReconnection clear AccountAmount Fail");
      break;
    case StepPositionLimits:
      // Each row adds a limit object to its account, so those received before the break are
      // removed first.
      if (!m_services.virtualAccounts->ClearAllPositionLimits())
        return fail("<Error> CQryInfoDlg::OnReconnection clear PositionLimit Fail");
      break;
    case StepCancelLimits:
      if (!m_services.virtualAccounts->ResetAccountFlags())
        return fail("<Error> CQryInfoDlg::OnReconnection clear CancelLimit Fail");
      break;
    case StepGlobalConfig:
      if (!m_services.virtualAccounts->ResetAccountLimits())
        return fail("<Error> CQryInfoDlg::OnReconnection clear GlobleConfig Fail");
      break;
  }
  // Hides the exit that was offered when the connection broke.
  Offer(false, false);
  StartStep(step, kStepStatus[step]);
}

// Starts the instrument query afresh after a failure, from the retry button or after a re-login.
// Unlike in OnReconnection, a failed Clear() is only logged and the query is still sent.
void CQryInfoDlg::RestartInstruments() {
  m_stop = Stop::None;
  // Left set, it would make the next finish message count as a failure again, even for a complete
  // list.
  m_bFailed = 0;
  if (!m_services.instruments->Clear() && m_services.log != nullptr)
    m_services.log->Trace(1, "<Error> CQryInfoDlg::OnReconnection clear Instrument Fail");
  Offer(false, false);
  StartStep(StepInstruments, kStepStatus[StepInstruments]);
}

// What a retry does depends on the reason for the halt: a failed instrument query is restarted, a
// refused login is sent again. With no halt nothing is sent.
void CQryInfoDlg::OnRetry() {
  if (m_stop == Stop::InstrumentFailure) {
    RestartInstruments();
  } else if (m_stop == Stop::LoginRefused) {
    // Hides the retry while the login is under way, so a second press cannot send another; the
    // exit stays available.
    Offer(false, true);
    ReLogin();
  }
  Changed();
}

void CQryInfoDlg::OnExit() {
  // The slot is not released here; the destructor does that.
  End(kIdCancel);
  Changed();
}

void CQryInfoDlg::OnInstrument(WndMessage& message) {
  // Taken before the id is checked, so the row of a stale query is freed as well. The other row
  // handlers follow the same order.
  const std::unique_ptr<InstrumentField> row = message.record.Take<InstrumentField>();
  if (!Matches(StepInstruments, message.lParam, kRowWarning[StepInstruments]) || row == nullptr) return;
  auto instrument = std::make_unique<InstrumentInfo>();
  instrument->FillFromInstrumentField(*row);
  // release() gives up ownership, so nothing is freed here once the manager has the instrument.
  m_services.instruments->AddInstrument(instrument.release());
}

void CQryInfoDlg::OnInstrumentsFinished(WndMessage& message) {
  if (!Matches(StepInstruments, message.lParam, kEndWarning[StepInstruments])) return;
  // Set before the failure check, so a failed query counts as done too; m_stop is what then
  // records that it has to be repeated.
  m_steps[StepInstruments].done = 1;
  m_nCacheCurrent = 1;
  // A failed query saves no cache and starts no further step. The chain waits for OnRetry or a
  // re-login.
  if (m_bFailed) {
    m_stop = Stop::InstrumentFailure;
    Offer(true, true);
    return;
  }
  m_strStatus = "查询合约完成，正在保存...";
  // Saved only once the finish message has confirmed the whole list, so a broken-off query does
  // not reach the cache.
  m_services.instruments->SaveInstrumentCache();
  m_steps[StepInvestors].done = 0;
  StartStep(StepInvestors, kInvestorsAfterInstruments);
}

void CQryInfoDlg::OnInvestor(WndMessage& message) {
  const std::unique_ptr<InvestorField> row = message.record.Take<InvestorField>();
  if (!Matches(StepInvestors, message.lParam, kRowWarning[StepInvestors]) || row == nullptr) return;
  // The same rule as in ApplyToAccount: a broker id means a RealAccount, none a VirtualAccount.
  if (row->BrokerID[0] != '\0') {
    auto account = std::make_unique<RealAccount>(m_services.instruments);
    account->SetInvestor(*row);
    m_services.realAccounts->AddRealAccount(account.release());
    return;
  }
  auto account = std::make_unique<VirtualAccount>(m_services.instruments, m_services.log);
  account->accountId = Text(row->InvestorID).c_str();
  account->alias = Text(row->Alias).c_str();
  account->investorName = Text(row->InvestorName).c_str();
  account->phone = Text(row->Telephone).c_str();
  account->investorNote = Text(row->Text394).c_str();
  m_services.virtualAccounts->AddVirtualAccount(account.release());
}

void CQryInfoDlg::OnAccountGroup(WndMessage& message) {
  const std::unique_ptr<AccountGroupField> row = message.record.Take<AccountGroupField>();
  if (!Matches(StepAccountGroups, message.lParam, kRowWarning[StepAccountGroups]) || row == nullptr) return;
  const std::string groupName = Text(row->GroupName);
  // Recorded before the account is looked up, so the group's name is known even when the account
  // is not.
  m_services.publicData->AddGroupName(row->GroupID, groupName.c_str());
  const std::string accountId = Text(row->InvestorID);
  if (row->BrokerID[0] != '\0') {
    RealAccount* account = m_services.realAccounts->GetRealAccount(accountId.c_str(), Text(row->BrokerID).c_str());
    if (account == nullptr) return;
    // A real account can gather several links, one for each row.
    account->AddGroupLink(*row);
    if (m_services.log != nullptr)
      m_services.log->Trace(3,
                            "<App>[RSPGroup] RealAccount[BR:%s  Account:%s AccountName:%s] Belongs to [GruopID:%d  "
                            "GroupName:%s GroupNickName:%s]",
                            account->brokerId.c_str(), account->accountId.c_str(), account->accountName.c_str(),
                            row->GroupID, groupName.c_str(), Text(row->Alias).c_str());
    return;
  }
  VirtualAccount* account = m_services.virtualAccounts->GetVirtualAccount(accountId.c_str());
  if (account == nullptr) return;
  // A virtual account has one group; if several rows name it, the last one stays.
  account->groupId = row->GroupID;
  account->groupName = groupName.c_str();
  if (m_services.log != nullptr)
    m_services.log->Trace(3, "<App> [RSPGroup] VirtaulAccount[Account:%s][GroupID:%d][GroupName:%s]",
                          accountId.c_str(), row->GroupID, groupName.c_str());
}

void CQryInfoDlg::OnAccountStatus(WndMessage& message) {
  const std::unique_ptr<AccountStatusField> row = message.record.Take<AccountStatusField>();
  if (!Matches(StepAccountStatuses, message.lParam, kRowWarning[StepAccountStatuses]) || row == nullptr) return;
  // A real account takes the whole row, a virtual one only its status value.
  ApplyToAccount(
      row->InvestorID, row->BrokerID, [&](RealAccount& account) { account.SetAccountStatus(*row); },
      [&](VirtualAccount& account) { account.openStatus = row->Status; });
}

void CQryInfoDlg::OnAccountAmount(WndMessage& message) {
  const std::unique_ptr<AccountAmountField> row = message.record.Take<AccountAmountField>();
  if (!Matches(StepAccountAmounts, message.lParam, kRowWarning[StepAccountAmounts]) || row == nullptr) return;
  // For a virtual account the amount is its number of shares; a real account reads the row itself.
  ApplyToAccount(
      row->AccountID, row->BrokerID, [&](RealAccount& account) { account.SetAmountValues(*row); },
      [&](VirtualAccount& account) { account.shares = row->shar; });
}

void CQryInfoDlg::OnPositionLimit(WndMessage& message) {
  const std::unique_ptr<PositionLimitField> row = message.record.Take<PositionLimitField>();
  if (!Matches(StepPositionLimits, message.lParam, kRowWarning[StepPositionLimits]) || row == nullptr) return;
  // Position limits are kept for virtual accounts only, so a row with a broker id is skipped.
  if (row->BrokerID[0] != '\0') return;
  VirtualAccount* account = m_services.virtualAccounts->GetVirtualAccount(Text(row->AccountID).c_str());
  if (account == nullptr) return;
  // A new limit object for each row, so one account can hold limits for several products. The
  // account receives it through release().
  auto limit = std::make_unique<PositionLimitState>();
  CopyText(limit->ProductID, row->Product, sizeof row->Product);
  limit->VolumeLimit = row->MaxPositionVolume;
  limit->MarginLimit = row->MaxPositionBalance;
  account->AddPositionLimit(limit.release());
}

void CQryInfoDlg::OnCancelLimit(WndMessage& message) {
  const std::unique_ptr<CancelLimitField> row = message.record.Take<CancelLimitField>();
  if (!Matches(StepCancelLimits, message.lParam, kRowWarning[StepCancelLimits]) || row == nullptr) return;
  // As with position limits, rows with a broker id are skipped. The limit is a single value on the
  // account, so a repeated row replaces it.
  if (row->BrokerID[0] != '\0') return;
  if (VirtualAccount* account = m_services.virtualAccounts->GetVirtualAccount(Text(row->AccountID).c_str()))
    account->cancelLimit = row->Volume;
}

void CQryInfoDlg::OnGlobalConfig(WndMessage& message) {
  const std::unique_ptr<AccountGlobleConfigField> row = message.record.Take<AccountGlobleConfigField>();
  if (!Matches(StepGlobalConfig, message.lParam, kRowWarning[StepGlobalConfig]) || row == nullptr) return;
  // This value goes to the shared data and not to the account, so it applies even when the account
  // is unknown. Zero leaves the earlier value in place.
  if (row->risktype != 0) m_services.publicData->VirtualRiskKind = row->risktype;
  ApplyToAccount(
      row->Account, row->BrokerID, [&](RealAccount& account) { account.SetGlobalConfig(*row); },
      [&](VirtualAccount& account) {
        account.positionVolume = row->positionVolume;
        account.positionBalance = row->positionBalance;
        account.cancelTimes = row->cancelTimes;
        account.append = row->append;
        account.forceClose = row->forceClose;
      });
}

void CQryInfoDlg::Complete() {
  m_steps[StepGlobalConfig].done = 1;
  // Released first, so that messages for this slot no longer go to a dialog that has finished.
  m_services.monitorApi->RegisterWnd(0, SlotQryInfoDlg);
  // Done at the end of the chain, so it covers the instruments whether they came from the cache or
  // from the query.
  m_services.instruments->LinkOptionUnderlyings();
  End(kIdOk);
}
