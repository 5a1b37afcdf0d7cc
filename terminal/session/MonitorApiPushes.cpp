// Money, group-money and position pushes, their stores and the 500 ms batch.
#include <memory>

#include "CTradeCacheCenter.h"
#include "ConfigObject.h"
#include "DataManagerQueue.h"
#include "Kelvo_AutoLock.h"
#include "Kelvo_Log.h"
#include "MonitorApi.h"
#include "RecordText.h"
#include "SessionObjects.h"
#include "WndMessageIds.h"

namespace {

constexpr uint32_t kMoneyLogIntervalMs = 400;
constexpr uint32_t kGroupMoneyLogIntervalMs = 10000;
// Used when there is no configuration object or its m_nRtnPosNum is below 1.
constexpr int kDefaultPositionBatchLimit = 400;

// True when the line may be written now; remembers the tick then.
bool ThrottleAllows(bool& logged, uint32_t& last, uint32_t now, uint32_t interval) {
  // The unsigned difference stays right when the tick counter wraps: last 0xFFFFFFF0 and now 0x10
  // give 32 ms. An elapsed time equal to the interval is still held back, so with 400 the next
  // line passes at 401 ms. The first call passes whatever the ticks are, because logged is still
  // false.
  if (logged && static_cast<uint32_t>(now - last) <= interval) return false;
  logged = true;
  last = now;
  return true;
}

}  // namespace

// Keeps the record in the virtual or the real store and raises that store's changed flag;
// PushBatch later posts what has changed. The throttle limits the log line only, so a record that
// is not logged is stored all the same. Its tick is shared by all accounts, so a line shows
// whichever account came when the interval was over.
void MonitorApi::OnRtnInvestorMoney(InvestorMoneyField* money) {
  if (money == nullptr) return;
  if (ThrottleAllows(m_bMoneyLogged, m_nMoneyLogTick, m_tick(), kMoneyLogIntervalMs))
    m_pLog->Trace(3,
                  "<App> <Rsp> RtnInvestorMoney [%s][%s][PreBa:%.2lf][Close:%.2lf][Posfit:%.2lf][Mar:%.2lf]"
                  "[Avai:%.2lf][WithQuota:%.2lf][com:%.2lf][Credit:%.2lf][PreMor:%.2lf][Mort:%.2lf][PreDep:%.2lf]"
                  "[PreMargin:%.2lf][Dep:%.2lf][Wdraw:%.2lf][fComm:%.2lf][fMar:%.2lf][PreCre:%.2lf][delMar:%.2lf]"
                  "[Tot%.2lf][His%.2lf][CashIn%.2lf][Premium:%.2lf][MarketValue:%.2lf][closeByVol:%.2lf]"
                  "[avamot:%.2f]",
                  RecordText(money->BrokerID).c_str(), RecordText(money->AccountID).c_str(), money->PreBalance,
                  money->CloseProfit, money->PositionProfit, money->CurrMargin, money->Available,
                  money->WithdrawQuota, money->Commission, money->Credit, money->PreMortgage, money->Mortgage,
                  money->PreDeposit, money->PreMargin, money->Deposit, money->Withdraw, money->FrozenCommission,
                  money->FrozenMargin, money->PreCredit, money->DeliveryMargin, money->Balance,
                  money->ExchangeDeliveryMargin, money->CashIn, money->Premium, money->MarketValue,
                  money->SpecProductCloseProfit, money->Reserve);
  // Store and flag change under one lock, the one PushBatch holds while it copies the store and
  // resets the flag. Otherwise a record could arrive between those two steps and lose its flag.
  Kelvo_AutoLock hold(&m_lock);
  // An empty broker id marks a virtual account, here and in OnRtnInvestorPosition.
  if (money->BrokerID[0] == '\0') {
    m_virtualMoney.UpsertMoney(*money);
    m_bVirtualMoneyChanged = true;
  } else {
    m_realMoney.UpsertMoney(*money);
    m_bRealMoneyChanged = true;
  }
}

void MonitorApi::OnRtnAccountGroupMoney(AccountGroupMoneyField* money) {
  if (money == nullptr) return;
  ConfigObject* config = GetAppConfigObject();
  const bool verbose = config != nullptr && config->m_nLogLevel.load() > 3;
  const uint32_t now = m_tick();
  // A log level above 3 skips ThrottleAllows altogether, so the body sets the flag and the tick
  // itself. When the level drops again, the interval then counts from the last line written in
  // verbose mode.
  if (verbose || ThrottleAllows(m_bGroupMoneyLogged, m_nGroupMoneyLogTick, now, kGroupMoneyLogIntervalMs)) {
    m_bGroupMoneyLogged = true;
    m_nGroupMoneyLogTick = now;
    m_pLog->Trace(3,
                  "<App> <Rtn> AccountGroupMoney [0x%08x][%s][totalnet:%.2lf][Net:%.2lf][shares:%.2lf]"
                  "[PreTotalNet:%.2lf][totalVa:%.2lf][Netting:%.2lf][MarketValue:%.2lf][TotalAsset:%.2lf]",
                  money->GroupID, RecordText(money->GroupKey).c_str(), money->totalnet, money->Net, money->shares,
                  money->PreTotalNet, money->totalVa, money->Netting, money->MarketValue, money->TotalAsset);
  }
  Kelvo_AutoLock hold(&m_lock);
  m_groupMoney.UpsertGroupMoney(*money);
  m_bGroupMoneyChanged = true;
}

// A position takes one of three ways. Before the windows are ready it is logged and not kept;
// while a query of its kind runs it is merged into that query's list; otherwise it goes into the
// stores that PushBatch empties in batches.
void MonitorApi::OnRtnInvestorPosition(InvestorPositionField* position) {
  if (position == nullptr) return;
  m_pLog->Trace(3,
                "<App> <Rtn>InvestorPosition [%s][%s][%s][Direction:%c][hedge:%c][Volume:%d][todayvol:%d]"
                "[Margin:%.2lf][priceByVol:%.2lf][price:%.2lf][%d][EntryType:%d][TASPOS:%d]",
                RecordText(position->InvestorID).c_str(), RecordText(position->BrokerID).c_str(),
                RecordText(position->InstrumentID).c_str(), position->Direction, position->HedgeFlag,
                position->Volume, position->todayvol, position->Margin, position->priceByVol, position->price,
                position->FrozenVolume, position->EntryType, position->TASPOS);
  if (!IsAllWindowsReady()) {
    m_pLog->Trace(2, "<Warn> wnd not ready");
    return;
  }
  const bool virtualAccount = position->BrokerID[0] == '\0';
  // The record goes into the query list alone: no store and no changed flag is touched, so
  // PushBatch does not send it.
  if (virtualAccount && m_bVirtualQueryRunning) {
    MergeIntoQueryList(*m_virtualQueryPositions, *position, false, "Virtual");
    return;
  }
  if (!virtualAccount && m_bRealQueryRunning) {
    MergeIntoQueryList(*m_realQueryPositions, *position, true, "Real");
    return;
  }
  Kelvo_AutoLock hold(&m_lock);
  // The market store receives both kinds of account, the limit store virtual ones only.
  m_marketPositions.Add(*position);
  m_bMarketPosChanged = true;
  if (virtualAccount) {
    m_virtualPositions.Add(*position);
    m_limitPositions.Add(*position);
    m_bVirtualPosChanged = true;
    m_bLimitPosChanged = true;
  } else {
    m_realPositions.Add(*position);
    m_bRealPosChanged = true;
    // Separate from m_bRealPosChanged, which stays true while older records still wait for a
    // batch. This flag tells SendRealPositions that something new came in.
    m_bRealPosPushed = true;
  }
}

// A stored record matches on direction, hedge flag, instrument and account, and for real accounts
// on the broker too. The first match is updated and ends the search; without a match the position
// is appended.
void MonitorApi::MergeIntoQueryList(std::vector<InvestorPositionField>& list, const InvestorPositionField& position,
                                    bool matchBroker, const char* kind) {
  const std::string instrument = RecordText(position.InstrumentID);
  const std::string account = RecordText(position.InvestorID);
  const std::string broker = RecordText(position.BrokerID);
  for (InvestorPositionField& stored : list) {
    if (stored.Direction != position.Direction || stored.HedgeFlag != position.HedgeFlag) continue;
    if (RecordText(stored.InstrumentID) != instrument || RecordText(stored.InvestorID) != account) continue;
    if (matchBroker && RecordText(stored.BrokerID) != broker) continue;
    // Entry type 1 carries over the frozen volume only: a stored volume of 10 stays 10 when such a
    // push says 3 frozen. Any other type replaces the whole record, even with a volume of 0.
    if (position.EntryType == 1)
      stored.FrozenVolume = position.FrozenVolume;
    else
      stored = position;
    return;
  }
  // Only a position not yet in the list gets here, and one without volume is not worth adding.
  if (position.Volume <= 0) return;
  list.push_back(position);
  m_pLog->Trace(4, "<Debug> <Rtn>InvestorPosition Add new %s [%s][%s][%d][%d]", kind, account.c_str(),
                instrument.c_str(), position.Volume, position.EntryType);
}

int MonitorApi::PositionBatchLimit() const {
  ConfigObject* config = GetAppConfigObject();
  // Below 1 no position would ever move.
  if (config == nullptr || config->m_nRtnPosNum < 1) return kDefaultPositionBatchLimit;
  return config->m_nRtnPosNum;
}

template <class Container>
void MonitorApi::PostBatch(int slot, uint32_t message, std::unique_ptr<Container> batch) {
  PostToSlot(slot, message, 0, 0, WndPayload(std::move(batch)));
}

// Takes m_lock once for the whole pass. The Send helpers below work on the stores and flags
// without locking, so whoever calls them must hold it. Each position store gives up at most one
// batch per pass, and the rest waits for the next one.
void MonitorApi::PushBatch() {
  if (!IsAllWindowsReady()) return;
  const int limit = PositionBatchLimit();
  Kelvo_AutoLock hold(&m_lock);

  SendVirtualMoney();
  SendRealMoney();
  SendMoneyBatch(m_groupMoney, m_bGroupMoneyChanged, SlotRealGroupView, UM_RtnGroupMoney, true, false);
  SendRealPositions(limit, false);
  SendVirtualPositions(limit, false);
  // SendPositionBatch takes records out of the store without looking at the slot, so the window is
  // checked first. While it is missing, records and flag stay for a later pass.
  if (m_bMarketPosChanged && GetWnd(SlotMarketInfoView) != 0)
    SendPositionBatch(m_marketPositions, m_bMarketPosChanged, SlotMarketInfoView, limit);
  if (m_bLimitPosChanged && GetWnd(SlotProductLimitView) != 0)
    SendPositionBatch(m_limitPositions, m_bLimitPosChanged, SlotProductLimitView, limit);
}

// An empty slot leaves its store and flag as they are, for when it registers.
void MonitorApi::SendMoneyBatch(InvestorMoneyList& store, bool& changed, int slot, uint32_t message, bool group,
                                bool toDataManager) {
  if (!changed || GetWnd(slot) == 0) return;
  auto batch = std::make_unique<InvestorMoneyList>();
  batch->CopyDirty(store, group);
  if (toDataManager)
    if (DataManagerQueueHandle dataManager = GetAppDataManagerQueue()) dataManager->RtnMonToQueue(*batch);
  PostBatch(slot, message, std::move(batch));
  // Unlike positions, money records stay in the store and only their dirty marks are cleared. This
  // has to follow CopyDirty, which selects by those marks.
  group ? store.ClearGroupMoneyDirty() : store.ClearMoneyDirty();
  changed = false;
}

void MonitorApi::SendVirtualMoney() {
  SendMoneyBatch(m_virtualMoney, m_bVirtualMoneyChanged, SlotVirtualAccountView, UM_RtnInvestorMoney, false, true);
}

void MonitorApi::SendRealMoney() {
  SendMoneyBatch(m_realMoney, m_bRealMoneyChanged, SlotRealAccountView, UM_RtnInvestorMoney, false, false);
}

int MonitorApi::SendPositionBatch(InvestorPositionMap& store, bool& changed, int slot, int limit) {
  auto batch = std::make_unique<InvestorPositionMap>();
  const int moved = batch->MoveOut(store, limit);
  PostBatch(slot, UM_RtnInvestorPosition, std::move(batch));
  // The flag stays set while records are left: 1000 positions with a limit of 400 go out as 400,
  // 400 and 200, and only the third batch clears it.
  changed = !store.Empty();
  return moved;
}

void MonitorApi::SendRealPositions(int limit, bool all) {
  if (!m_bRealPosChanged || GetWnd(SlotRealAccountView) == 0) return;
  // The whole store only after a push: records that merely wait were given before.
  if (m_bRealPosPushed) {
    // This must come before the loop, which moves records out of the same store; afterwards the
    // data manager would no longer see the whole of it.
    if (DataManagerQueueHandle dataManager = GetAppDataManagerQueue()) dataManager->RtnRealPosToQueue(m_realPositions);
    m_bRealPosPushed = false;
  }
  do {
    SendPositionBatch(m_realPositions, m_bRealPosChanged, SlotRealAccountView, limit);
  } while (all && m_bRealPosChanged);
}

// Virtual batches are handed to the data manager's queue, not posted to a window, so no slot is
// checked. With all set, the loop runs until the store is empty, which needs a limit of at least
// 1; otherwise it stops after one batch.
void MonitorApi::SendVirtualPositions(int limit, bool all) {
  while (m_bVirtualPosChanged) {
    auto batch = std::make_unique<InvestorPositionMap>();
    const int moved = batch->MoveOut(m_virtualPositions, limit);
    if (DataManagerQueueHandle dataManager = GetAppDataManagerQueue()) dataManager->RtnVirPosToQueue(std::move(batch));
    m_bVirtualPosChanged = !m_virtualPositions.Empty();
    m_pLog->Trace(3, "<App> WM_RTN_INVESTORPOSITION finish[%d]", moved);
    if (!all) return;
  }
}
