// Accounts, their money and share amounts, and the account-level risk
// re-checks that money and positions trigger.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "DataManager.h"
#include "InstrumentInfo.h"
#include "Kelvo_Log.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RiskPlan.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "VirtualAccountRisk.h"
#include "VirtualNetValue2RiskPlan.h"
#include "VirtualRiskPlanManager.h"

namespace {
// Above this margin the position profit is taken as a ratio of it.
constexpr double kRatioMarginFloor = 0.1;
// The plan flags a money or share change marks for reporting.
constexpr int kReportFlags[] = {24, 25, 26};

// The fields passed in are fixed-size char arrays that may fill up without a terminating zero, so
// the length is bounded by the array size. A char[4] holding A, B, C, D gives a four-character
// string, and a zero at index 2 would end it after two.
template <size_t N>
std::string BoundedText(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

// Fields common to the push and the answer.
void CopyPushedMoney(VirtualAccount& account, const InvestorMoneyField& money) {
  // Source and target names differ in several pairs, so map them from here rather than by name:
  // Balance goes to totalDeposit, Credit to priorityFund, ExchangeDeliveryMargin to HistoryMaxP
  // and SpecProductCloseProfit to CloseByVol.
  account.BeginBalance = money.PreBalance;
  account.mortgage = money.Mortgage;
  account.Deposit = money.Deposit;
  account.Withdraw = money.Withdraw;
  account.frozenMargin = money.FrozenMargin;
  account.frozenCommission = money.FrozenCommission;
  account.margin = money.CurrMargin;
  account.cashIn = money.CashIn;
  account.commission = money.Commission;
  account.closeProfit = money.CloseProfit;
  account.positionProfit = money.PositionProfit;
  account.totalDeposit = money.Balance;
  account.avalible = money.Available;
  account.withQutoa = money.WithdrawQuota;
  account.priorityFund = money.Credit;
  account.HistoryMaxP = money.ExchangeDeliveryMargin;
  account.CloseByVol = money.SpecProductCloseProfit;
  account.premium = money.Premium;
  account.marketValueEquity = money.MarketValue;
}

// Adds the three fields that a push leaves alone, so a later push keeps the preCredit, preMortgage
// and tradeProfit of the last answer.
void CopyAnsweredMoney(VirtualAccount& account, const InvestorMoneyField& money) {
  CopyPushedMoney(account, money);
  account.preCredit = money.PreCredit;
  account.preMortgage = money.PreMortgage;
  account.tradeProfit = money.Reserve;
}
}  // namespace

// Formats into a stack buffer of 1024 bytes, so longer text is cut to 1023 characters. Without a
// log the call returns before formatting anything.
void DataManager::Trace(int level, const char* format, ...) const {
  Kelvo_Log* log = m_log.load(std::memory_order_acquire);
  if (log == nullptr) return;
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // The finished text goes in as an argument of "%s", so a percent sign inside it is not read as a
  // format again.
  log->Trace(level, "%s", text);
}

void DataManager::ReciveAcc(AdmMsg& message) {
  std::unique_ptr<VirtualAccount> account = message.Payload.Take<VirtualAccount>();
  if (!account || !VirAccounts) return;
  LogApp("ReciveAcc", "%s", account->accountId.c_str());
  // Copied before the account is handed over, because a refused account is already freed when the
  // id would be needed.
  const std::string id = account->accountId.c_str();
  VirtualAccount* arriving = account.get();
  // The store owns the account from here on; a duplicate it refuses is freed,
  // so only an account it kept may become a risk state's.
  if (!VirAccounts->AddVirtualAccount(account.release())) return;
  // An id that already has a risk state keeps it, along with the figures and plan it has gathered.
  if (Risks.find(id) != Risks.end()) return;
  auto risk = std::make_unique<VirtualAccountRisk>();
  risk->Init(m_log.load(std::memory_order_acquire), PlanStore->GetPoolManager(), SharedData.get(), Instruments, this);
  risk->SetSessionTimes(ShfxWindow.c_str(), CffeWindow.c_str(), NightWindow.c_str());
  risk->AccountID = id.c_str();
  // A plain pointer into the account store, which stays the owner. CheckAccountPositionValues
  // compares it with the stored account to choose its shorter path.
  risk->Account = arriving;
  Risks.emplace(id, std::move(risk));
}

void DataManager::ReciveRealAcc(AdmMsg& message) {
  std::unique_ptr<RealAccount> account = message.Payload.Take<RealAccount>();
  if (!account || !RealAccounts) return;
  RealAccount* arriving = account.get();
  // A refused duplicate is freed by the store and must not join a group.
  if (!RealAccounts->AddRealAccount(account.release())) return;
  // An account linked to two groups is listed under both, and a group's list is created by its
  // first member. The lists hold plain pointers and own nothing.
  for (const auto& link : arriving->GetGroupLinks()) GroupAccounts[link->groupName.c_str()].push_back(arriving);
}

// Returns null for a null or unknown id, which callers take as "no risk checks for this account".
// The state remains owned by the map.
VirtualAccountRisk* DataManager::FindRisk(const char* accountId) const {
  if (accountId == nullptr) return nullptr;
  const auto found = Risks.find(accountId);
  return found == Risks.end() ? nullptr : found->second.get();
}

// Finds the plan in two steps: the account's apply info for the given time, then the plan id which
// that info gives for the net value. If either is missing, nothing is marked. Callers divide by
// the share count to get the net value, so they must check that it is above zero first.
void DataManager::MarkPlanForReport(const VirtualAccount& account, VirtualAccountRisk* risk, double netValue,
                                    const char* timeText) {
  if (!PlanStore) return;
  const char* id = account.accountId.c_str();
  // The account's risk state memorises the look-up, which its own checks make next.
  const bool ownRisk = risk != nullptr && std::strcmp(risk->AccountID.c_str(), id) == 0;
  const VirtualNetValue2RiskPlan* apply =
      ownRisk ? risk->FindApplyInfo(timeText, PlanStore.get()) : PlanStore->GetAccountApplyInfo(id, timeText);
  if (apply == nullptr) return;
  RiskPlan* plan = PlanStore->GetRiskPlan(apply->GetPlanIdByNetValue(netValue));
  if (plan == nullptr) return;
  for (int flag : kReportFlags) plan->m_RepostFlags[flag] = 1;
}

// Handles a list of pushed money records, each one complete before the next: copy the money,
// refresh the derived figures, run the checks, then evaluate the plan. The order matters, as the
// checks read what the earlier steps wrote.
void DataManager::ReciveRtnVirMon(AdmMsg& message) {
  LogApp("ReciveRtnVirMon", "-");
  const InvestorMoneyList* list = message.Payload.Get<InvestorMoneyList>();
  if (list == nullptr || !VirAccounts) return;
  // Read once, so every account in the list is checked against the same time.
  char timeText[16] = "";
  SharedData->GetServerTimeText(timeText);
  for (size_t i = 0; i < list->MoneyCount(); ++i) {
    const InvestorMoneyField& money = list->Money(i);
    const std::string id = BoundedText(money.AccountID);
    VirtualAccount* account = VirAccounts->GetVirtualAccount(id.c_str());
    // An unknown account skips its own record and the rest of the list is still handled.
    if (account == nullptr) continue;
    CopyPushedMoney(*account, money);
    // A position profit of 50 on a margin of 200 gives 0.25. At a margin of 0.1 or less the ratio
    // is reset to 0, which also keeps a zero margin out of the division.
    account->profitRatio =
        account->margin > kRatioMarginFloor ? static_cast<float>(account->positionProfit / account->margin) : 0.0f;
    account->UpdateDynamicProfit();
    VirtualAccountRisk* risk = FindRisk(id.c_str());
    // The net value here is market value per share: 3,000,000 over 1,500,000 shares gives 2.
    // Without shares there is no such value and no plan is marked.
    if (account->shares > 0) {
      MarkPlanForReport(*account, risk, account->marketValueEquity / account->shares, timeText);
    }
    // The checks and the evaluation of one account share its summary: money
    // leaves its positions as they are.
    std::optional<VirtualAccountRisk::EvaluationScope> evaluation;
    if (risk != nullptr) {
      // Held in an optional so that the scope opens only when there is a risk state, yet lasts to
      // the end of this loop pass and so still covers EvaluateAccount below.
      evaluation.emplace(*risk);
      risk->UpdatePlanByNetValue(timeText, PlanStore.get());
      // Must be set before the calls below: CheckAccountPositionValues and EvaluateAccount both
      // return at once while the state's Shares is 0.
      risk->Shares = account->shares;
      risk->TotalNetValue = account->DanimicProfit;
      risk->PreNetValue = account->BeginBalance;
      risk->DynamicEquity = account->DanimicProfit;
      if (account->shares > 0) {
        risk->NetValue = account->marketValueEquity / account->shares;
        risk->CheckAbsExposureValueRules(PlanStore.get());
        risk->CheckPositionMarginRules(PlanStore.get());
      }
      QueryAccountNet2Plan(*risk);
    }
    CheckAccountPositionValues(id.c_str());
    CheckSumExposureMargin(id.c_str());
    if (risk != nullptr) EvaluateAccount(*risk);
  }
}

// Handles the answer for a single account. Unlike the push, it works out DanimicProfit itself,
// logs an unknown account as an error and does not re-check the position values.
void DataManager::ReciveRspMon(AdmMsg& message) {
  const InvestorMoneyField* money = message.Payload.Get<InvestorMoneyField>();
  if (money == nullptr || !VirAccounts) return;
  const std::string id = BoundedText(money->AccountID);
  LogApp("ReciveRspMon", "%s", id.c_str());
  VirtualAccount* account = VirAccounts->GetVirtualAccount(id.c_str());
  if (account == nullptr) {
    Trace(1, "<Error> no find viracc. [%s]", id.c_str());
    return;
  }
  CopyAnsweredMoney(*account, *money);
  // An answer without margin keeps the ratio the last push left.
  if (account->margin > kRatioMarginFloor)
    account->profitRatio = static_cast<float>(account->positionProfit / account->margin);
  // With PreBalance 1000, Withdraw 100, Deposit 50, CloseProfit 20, PositionProfit 30, Commission
  // 5 and the rest 0, this gives 995. The risk state copies this figure below, before
  // UpdateDynamicProfit runs.
  account->DanimicProfit = money->PreBalance - money->PreCredit - money->PreMortgage + money->Mortgage -
                           money->Withdraw + money->Deposit + money->CloseProfit + money->PositionProfit -
                           money->Commission + money->Premium;
  char timeText[16] = "";
  SharedData->GetServerTimeText(timeText);
  VirtualAccountRisk* risk = FindRisk(id.c_str());
  if (account->shares > 0) MarkPlanForReport(*account, risk, account->marketValueEquity / account->shares, timeText);
  std::optional<VirtualAccountRisk::EvaluationScope> evaluation;
  if (risk != nullptr) {
    evaluation.emplace(*risk);
    risk->UpdatePlanByNetValue(timeText, PlanStore.get());
    risk->Shares = account->shares;
    risk->TotalNetValue = account->DanimicProfit;
    risk->PreNetValue = account->BeginBalance;
    risk->DynamicEquity = account->DanimicProfit;
    if (account->shares > 0) {
      risk->NetValue = account->marketValueEquity / account->shares;
      risk->CheckAbsExposureValueRules(PlanStore.get());
      risk->CheckPositionMarginRules(PlanStore.get());
    }
  }
  account->UpdateDynamicProfit();
  if (risk != nullptr) QueryAccountNet2Plan(*risk);
  CheckSumExposureMargin(id.c_str());
  if (risk != nullptr) EvaluateAccount(*risk);
}

// Takes a new share amount and re-runs the checks that depend on it. The net value comes from
// DanimicProfit here, whereas the money handlers use marketValueEquity.
void DataManager::ReciveRtnVirAmo(AdmMsg& message) {
  const AccountAmountField* amount = message.Payload.Get<AccountAmountField>();
  if (amount == nullptr || !VirAccounts) return;
  const std::string id = BoundedText(amount->AccountID);
  const std::string broker = BoundedText(amount->BrokerID);
  // Logged ahead of the look-up, so a message for an unknown account leaves a trace too.
  LogApp("ReciveRtnVirAmo",
         "Inves:%s,brk:%s,frzamo:%.2f,oriamo:%.2f,shar:%d,befit:%.2f,warn:%.2f,cloamo:%.2f,alter:%.2f,reser1:%.2f,"
         "reser2:%.2f,reser3:%.2f",
         id.c_str(), broker.c_str(), amount->frzamo, amount->oriamo, amount->shar, amount->befit, amount->warn,
         amount->cloamo, amount->alter, amount->reser1, amount->reser2, amount->reser3);
  VirtualAccount* account = VirAccounts->GetVirtualAccount(id.c_str());
  if (account == nullptr) return;
  char timeText[16] = "";
  SharedData->GetServerTimeText(timeText);
  VirtualAccountRisk* risk = FindRisk(id.c_str());
  // The account still holds the share count from before this message, so the plan marked is the
  // one for the old net value.
  if (account->shares > 0) MarkPlanForReport(*account, risk, account->DanimicProfit / account->shares, timeText);
  std::optional<VirtualAccountRisk::EvaluationScope> evaluation;
  if (risk != nullptr) {
    evaluation.emplace(*risk);
    // Set before the plan update, using the new count: 995 over 500 shares gives 1.99. A count of
    // 0 leaves the last NetValue in place.
    if (amount->shar > 0) risk->NetValue = account->DanimicProfit / amount->shar;
    risk->UpdatePlanByNetValue(timeText, PlanStore.get());
    risk->Shares = amount->shar;
    risk->TotalNetValue = account->DanimicProfit;
    risk->PreNetValue = account->BeginBalance;
    if (amount->shar > 0) {
      risk->CheckAbsExposureValueRules(PlanStore.get());
      risk->CheckPositionMarginRules(PlanStore.get());
    }
  }
  // Stored after the marking above has used the previous count; later money messages divide by
  // this one.
  account->shares = amount->shar;
  CheckSumExposureMargin(id.c_str());
  // When the new amount is 0, the state's Shares is 0 as well and this call does nothing.
  if (risk != nullptr) EvaluateAccount(*risk);
}

// Runs whatever the share count is, unlike the position value checks below, which need shares.
void DataManager::CheckSumExposureMargin(const char* accountId) {
  if (VirtualAccountRisk* risk = FindRisk(accountId)) risk->UpdateSumExposureMargin(PlanStore.get());
}

void DataManager::CheckPositionValue(const char* accountId, const char* instrumentId) {
  VirtualAccountRisk* risk = FindRisk(accountId);
  if (risk == nullptr || risk->Shares == 0) return;
  risk->CheckPositionValueRules(instrumentId, PlanStore.get());
}

// Lists each instrument the account holds once, in the order of first appearance, so a long and a
// short position in one instrument give a single id. An unknown account gives an empty list.
std::vector<std::string> DataManager::CollectAccountInstruments(const char* accountId) const {
  std::vector<std::string> ids;
  const VirtualAccount* account = VirAccounts && accountId ? VirAccounts->GetVirtualAccount(accountId) : nullptr;
  if (account == nullptr) return ids;
  for (const auto& position : account->positions) {
    std::string id = BoundedText(position->InstrumentID);
    bool seen = false;
    // A linear search over the ids collected so far; it keeps the order of the positions, which a
    // sorted set would not.
    for (const std::string& held : ids) seen = seen || held == id;
    if (!seen) ids.push_back(std::move(id));
  }
  return ids;
}

void DataManager::CheckAccountPositionValues(const char* accountId) {
  VirtualAccountRisk* risk = FindRisk(accountId);
  if (risk == nullptr || risk->Shares == 0) return;
  const VirtualAccount* account = VirAccounts && accountId ? VirAccounts->GetVirtualAccount(accountId) : nullptr;
  if (account == nullptr) return;
  // The instruments' checks share one summary: they leave the positions as they are.
  if (risk->Account == account) {
    risk->CheckHeldPositionValueRules(PlanStore.get());
    return;
  }
  // Reached when the state points to a different account object than the store holds. The
  // instruments are then gathered from the stored account and checked one by one inside a shared
  // scope.
  VirtualAccountRisk::EvaluationScope evaluation(*risk);
  for (const std::string& id : CollectAccountInstruments(accountId)) {
    risk->CheckPositionValueRules(id.c_str(), PlanStore.get());
  }
}

void DataManager::CheckAccountPositionVolume(const char* accountId, const InstrumentInfo& instrument) {
  if (VirtualAccountRisk* risk = FindRisk(accountId))
    risk->CheckPositionVolumeRules(instrument.InstrumentID, instrument.ProductID, PlanStore.get());
}

void DataManager::CheckAccountPositionMargin(const VirtualAccount& account) {
  // The map is keyed by the account id, so its one entry is the only match.
  if (VirtualAccountRisk* risk = FindRisk(account.accountId.c_str())) risk->CheckPositionMarginRules(PlanStore.get());
}
