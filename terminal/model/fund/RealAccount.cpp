/*
 * Holds one fund account's money, positions, trades and cancel counts and keeps the figures
 * derived from them current. A money record enters through ApplyMoney, which stores its figures,
 * derives equity, withdrawable funds and risk degree from them and marks the view columns to
 * redraw. A quote enters through OnMarketPrice, which revalues the long and short position of the
 * quoted instrument and then refreshes the underlying values of options. Positions sit in a map
 * under an instrument-and-direction key. An attached quote index refers to them by pointer, so it
 * has to hear of a removal before the position is freed.
 */
#include "RealAccount.h"

#include <cstring>

#include "AccountDetailView.h"
#include "ApplicationObjects.h"
#include "CommonHelpers.h"
#include "DepthMarketData.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KVMonitorAccountRecords.h"
#include "KVMonitorTradingRecords.h"
#include "Kelvo_Log.h"
#include "QuotedPositionIndex.h"

namespace {

// The key of a position: instrument id, '+', direction, cut as a 99-byte buffer cuts it.
std::string PositionKey(const char* instrumentId, char direction) {
  // One of the 99 bytes is the terminator, so a key keeps at most 98 characters. A null id counts
  // as empty and gives "+0" for the long side.
  constexpr size_t kKeyBuffer = 99;
  std::string key(instrumentId != nullptr ? instrumentId : "");
  key += '+';
  key += direction;
  if (key.size() > kKeyBuffer - 1) key.resize(kKeyBuffer - 1);
  return key;
}

// The NUL between the two ids keeps pairs apart that would otherwise join to the same text: "12"
// with "3" and "1" with "23" are different keys. Neither id can contain a NUL itself, as both are
// read as C strings.
std::string SubTradeKey(const SubTrade& trade) {
  std::string key(trade.orderSysId);
  key += '\0';
  key += trade.tradeId;
  return key;
}

// The quote's instrument id, terminated even when the feed filled the field.
struct QuotedId {
  explicit QuotedId(const DepthMarketData& quote) { CopyText(text, quote.InstrumentID, sizeof quote.InstrumentID); }
  char text[32];
};

constexpr int kDumpEvery = 100;

}  // namespace

RealAccount::RealAccount(InstrumentManager* instruments) : m_instruments(instruments), m_log(GetTerminalLog()) {
  // All columns start marked, so a view reading the marks finds the whole row due before any money
  // record has come in.
  std::memset(changedColumns, 1, sizeof changedColumns);
  std::memset(flashColumns, 1, sizeof flashColumns);
}

RealAccount::~RealAccount() {
  // A store detaches its accounts before it frees them; this covers an account freed while still indexed.
  DetachFromIndex();
}

// Called from the destructor body, so the account's positions still exist while the index drops
// its references to them.
void RealAccount::DetachFromIndex() {
  if (m_quoteIndex != nullptr) m_quoteIndex->RemoveAccount(this);
}

void RealAccount::CopyFrom(const RealAccount& other) {
  accountId = other.accountId;
  accountName = other.accountName;
  telephone = other.telephone;
  brokerId = other.brokerId;
  investorNote = other.investorNote;
  // Links are deep copies, so the two accounts share no ownership. They are appended without a
  // check for duplicates: copying twice into one account doubles its links.
  for (const auto& link : other.m_groupLinks) {
    auto copy = std::make_unique<AccountGroupLink>();
    copy->groupName = link->groupName;
    copy->groupNickName = link->groupNickName;
    copy->groupId = link->groupId;
    m_groupLinks.push_back(std::move(copy));
  }
}

void RealAccount::SetInvestor(const InvestorField& investor) {
  // One buffer serves all five fields in turn. It is sized for Telephone plus the terminator, so
  // no other field copied here may be longer than Telephone.
  char text[sizeof investor.Telephone + 1];
  CopyText(text, investor.InvestorID, sizeof investor.InvestorID);
  accountId = text;
  CopyText(text, investor.InvestorName, sizeof investor.InvestorName);
  accountName = text;
  CopyText(text, investor.Telephone, sizeof investor.Telephone);
  telephone = text;
  CopyText(text, investor.BrokerID, sizeof investor.BrokerID);
  brokerId = text;
  CopyText(text, investor.Text394, sizeof investor.Text394);
  investorNote = text;
}

void RealAccount::AddGroupLink(const AccountGroupField& group) {
  auto link = std::make_unique<AccountGroupLink>();
  char text[sizeof group.GroupName + sizeof group.Alias + 1];
  CopyText(text, group.GroupName, sizeof group.GroupName);
  link->groupName = text;
  CopyText(text, group.Alias, sizeof group.Alias);
  link->groupNickName = text;
  link->groupId = group.GroupID;
  m_groupLinks.push_back(std::move(link));
}

void RealAccount::SetGlobalConfig(const AccountGlobleConfigField& config) {
  positionVolume = config.positionVolume;
  positionBalance = config.positionBalance;
  cancelTimes = config.cancelTimes;
}

void RealAccount::SetAccountStatus(const AccountStatusField& status) { accountStatus = status.Status; }

void RealAccount::SetAmountValues(const AccountAmountField& amount) {
  amountValues.frzamo = amount.frzamo;
  amountValues.oriamo = amount.oriamo;
  amountValues.shar = amount.shar;
  amountValues.reser1 = amount.reser1;
  amountValues.reser2 = amount.reser2;
}

void RealAccount::ApplyMoney(const InvestorMoneyField& money, bool pushed, bool excludeFrozen, int formula,
                             bool keepPushedProfit) {
  // In the order of MoneyColumn.
  const double before[MoneyColumnCount] = {dinamicProfit,  margin,      avalible,   frozenMargin, frozenComm,
                                           positionProfit, closeProfit, commission, profitRatio};
  // The withdrawable amount has no column of its own. Its old value is kept apart because a change
  // in it marks the dynamic-equity column.
  const double withdrawableBefore = withQutoa;

  beginBalance = money.PreBalance;
  preCredit = money.PreCredit;
  preMortgage = money.PreMortgage;
  mortgage = money.Mortgage;
  margin = money.CurrMargin;
  // When the pushed profit is ignored, the profit already held goes into the profit ratio and the
  // dynamic equity below.
  if (!pushed || !keepPushedProfit) positionProfit = money.PositionProfit;
  commission = money.Commission;
  closeProfit = money.CloseProfit;
  avalible = money.Available;
  if (pushed) credit = money.Credit;
  despositWithdraw = money.Deposit - money.Withdraw;
  deposit = money.Deposit;
  Withdraw = money.Withdraw;
  frozenMargin = money.FrozenMargin;
  frozenComm = money.FrozenCommission;
  HistoryMaxP = money.ExchangeDeliveryMargin;  // byte 240: the historical maximum
  deliveryMargin = money.DeliveryMargin;
  availableMortgage = money.InterestBase;  // byte 64: the available mortgage
  cashIn = money.CashIn;
  premium = money.Premium;
  marketValueEquity = money.MarketValue;

  // A profit of 500 on a margin of 2000 gives 0.25. The floor of 0.1 keeps a zero or tiny margin
  // from dividing.
  profitRatio = margin > 0.1 ? static_cast<float>(positionProfit / margin) : 0.0f;
  // The order matters: the equity needs the figures copied above, the withdrawable amount needs
  // the new equity, and the risk degree needs the equity and the margins.
  UpdateDynamicEquity();
  withQutoa = dinamicProfit - margin - frozenMargin;
  UpdateRiskDegree(excludeFrozen, formula);

  // Must list the same figures in the same order as the array taken before, since the loop
  // compares them by index and uses that index as the column.
  const double after[MoneyColumnCount] = {dinamicProfit,  margin,      avalible,   frozenMargin, frozenComm,
                                          positionProfit, closeProfit, commission, profitRatio};
  for (int column = 0; column < MoneyColumnCount; ++column) {
    bool changed = !pushed || !IsEqualEps(before[column], after[column]);
    if (column == ColumnDynamicEquity && !IsEqualEps(withdrawableBefore, withQutoa)) changed = true;
    // Marks are only set here, never cleared, so a change from an earlier record stays marked when
    // a later one brings the same value.
    if (!changed) continue;
    changedColumns[column] = 1;
    flashColumns[column] = 1;
  }
  if (pushed) DumpMoney(m_log);
}

InstrumentInfo* RealAccount::FindInstrument(const char* instrumentId) const {
  return m_instruments != nullptr ? m_instruments->FindInstrument(instrumentId) : nullptr;
}

PositionInfo* RealAccount::GetPosition(const char* instrumentId, char direction) const {
  auto it = m_positions.find(PositionKey(instrumentId, direction));
  return it != m_positions.end() ? it->second.get() : nullptr;
}

bool RealAccount::AddPosition(PositionInfo* position) {
  if (position == nullptr) return false;
  // Ownership is taken before the lookup so that every way out frees or stores the object. The
  // pointer must not be one the account already holds, because the duplicate branch would free the
  // held position.
  std::unique_ptr<PositionInfo> owned(position);
  auto [it, inserted] = m_positions.try_emplace(PositionKey(position->InstrumentID, position->Direction));
  if (!inserted) return false;  // the held position stays; owned frees the new one
  it->second = std::move(owned);
  // The index is told last, when the map already owns the position.
  if (m_quoteIndex != nullptr) m_quoteIndex->OnPositionAdded(this, position);
  return true;
}

void RealAccount::RemovePosition(PositionInfo* position) {
  for (auto it = m_positions.begin(); it != m_positions.end(); ++it) {
    if (it->second.get() != position) continue;
    // The index must drop its pointer first, because the erase frees the position.
    if (m_quoteIndex != nullptr) m_quoteIndex->OnPositionRemoved(this, position);
    m_positions.erase(it);
    break;
  }
  RecalcMarketValue();
}

void RealAccount::DeletePositions() {
  // The index hears of all positions while they still exist; the clear below frees them.
  if (m_quoteIndex != nullptr) {
    for (auto& entry : m_positions) m_quoteIndex->OnPositionRemoved(this, entry.second.get());
  }
  m_positions.clear();
}

void RealAccount::ClearPositions() {
  DeletePositions();
  positionMarketValue = 0;
}

void RealAccount::AddCancelTimes(CancelTimesInfo* cancelTimes) {
  if (cancelTimes != nullptr) m_cancelCounts.emplace_back(cancelTimes);
}

CancelTimesInfo* RealAccount::FindCancelTimes(const char* instrumentId) const {
  if (instrumentId == nullptr) return nullptr;
  for (const auto& entry : m_cancelCounts) {
    if (std::strcmp(entry->InstrumentID, instrumentId) == 0) return entry.get();
  }
  return nullptr;
}

CancelTimesInfo* RealAccount::GetCancelTimesAt(int index) const {
  if (index < 0 || index >= GetCancelTimesCount()) return nullptr;
  return m_cancelCounts[static_cast<size_t>(index)].get();
}

void RealAccount::AddSubTrade(const TradeField& trade) {
  auto entry = std::make_unique<SubTrade>();  // all zero
  CopyText(entry->orderSysId, trade.OrderSysID, 20);
  CopyText(entry->tradeId, trade.TradeID, 20);
  // The key is built from the copied ids, not from the raw fields, so it matches what the held
  // trades store.
  std::string key = SubTradeKey(*entry);
  if (m_subTradeKeys.count(key) != 0) return;
  CopyText(entry->brokerId, trade.BrokerID, 10);
  CopyText(entry->investorId, trade.InvestorID, 12);
  CopyText(entry->instrumentId, trade.InstrumentID, 31);
  entry->volume = trade.Volume;
  entry->price = trade.Price;
  entry->direction = trade.Direction;
  entry->offsetFlag = trade.OffsetFlag;
  // For an unknown instrument the trade is still kept, with an empty product id and a multiple of
  // 0.
  if (const InstrumentInfo* instrument = FindInstrument(entry->instrumentId)) {
    CopyText(entry->productId, instrument->ProductID, 30);
    entry->volumeMultiple = instrument->VolumeMultiple;
  }
  m_subTradeKeys.insert(std::move(key));
  m_subTrades.push_back(std::move(entry));
}

bool RealAccount::IsInGroup(int groupId) const {
  for (const auto& link : m_groupLinks) {
    if (link->groupId == groupId) return true;
  }
  return false;
}

bool RealAccount::ClearGroupLinks() {
  m_groupLinks.clear();
  return m_groupLinks.empty();
}

void RealAccount::UpdateDynamicEquity() {
  // The available mortgage counts when it is set, but never above the mortgage.
  double counted = mortgage;
  // With a mortgage of 100, an available mortgage of 60 counts as 60, while 150 or 0 leaves the
  // full 100.
  if (availableMortgage > 0.001 && availableMortgage <= mortgage) counted = availableMortgage;
  // For example, a begin balance of 1000, a counted mortgage of 60, net deposits of 200, a close
  // profit of 50, a position profit of -30 and a commission of 10, the rest 0, give 1270.
  dinamicProfit = beginBalance - preCredit - preMortgage + counted + despositWithdraw + closeProfit + positionProfit -
                  commission + premium;
}

void RealAccount::UpdateRiskDegree(bool excludeFrozen, int formula) {
  riskDegree = 0;
  riskLevel = RiskDegreeNormal;
  const double occupied = excludeFrozen ? margin + deliveryMargin : margin + frozenMargin + deliveryMargin;
  // With nothing occupied there is no division, and the account stays at degree 0 and level Normal
  // under either formula.
  if (occupied < 0.00001) return;
  // The degree is kept in single precision, and the stored value is what the thresholds see.
  if (formula == 1) {
    // Higher is worse here: 700 occupied on an equity of 1000 gives 0.7, a warning, and 800 gives
    // danger. Equity at or below zero gets the fixed 99999, which also lands in danger.
    riskDegree = dinamicProfit > 0.00001 ? static_cast<float>(occupied / dinamicProfit) : 99999.0f;
    if (riskDegree > 0.75) {
      riskLevel = RiskDegreeDanger;
    } else if (riskDegree > 0.65) {
      riskLevel = RiskDegreeWarning;
    }
  } else {
    // Lower is worse here: an equity of 3000 over 10000 occupied gives 0.3, a warning, and
    // negative equity falls into danger. An equity of 35 over 100 is a warning too, because 0.35
    // in single precision lies just below the double 0.35.
    riskDegree = static_cast<float>(dinamicProfit / occupied);
    if (riskDegree < 0.25) {
      riskLevel = RiskDegreeDanger;
    } else if (riskDegree < 0.35) {
      riskLevel = RiskDegreeWarning;
    }
  }
}

void RealAccount::DumpMoney(Kelvo_Log* log) {
  // The counter belongs to the account and advances even without a log: 99 calls pass silently,
  // the hundredth writes and starts the count again.
  if (++dumpCounter < kDumpEvery) return;
  dumpCounter = 0;
  if (log == nullptr) return;
  log->Trace(4,
             "<Debug><Real> investor money: [%s][beginBalance:%.2lf][margin:%.2lf][positionProfit:%.2lf]"
             "[dinamicProfit:%.2lf][positionByMoney:%.2lf][commission:%.2lf][closeProfit:%.2lf][avalible:%.2lf]"
             "[withQutoa:%.2lf][credit:%.2lf][despositWithdraw:%.2lf][deposit:%.2lf][Withdraw:%.2lf]"
             "[frozenMargin:%.2lf][frozenComm:%.2lf][HistoryMaxP:%.2lf]",
             accountId.c_str(), beginBalance, margin, positionProfit, dinamicProfit, positionByMoney, commission,
             closeProfit, avalible, withQutoa, credit, despositWithdraw, deposit, Withdraw, frozenMargin, frozenComm,
             HistoryMaxP);
}

bool RealAccount::RevalueQuotedPositions(const DepthMarketData& quote, const InstrumentInfo& quoted,
                                         PositionInfo* longPosition, PositionInfo* shortPosition, int& changed) {
  for (PositionInfo* position : {longPosition, shortPosition}) {
    if (position == nullptr) continue;
    // A price outside the usable range is no price: the position keeps its average.
    const double price = quote.LastPrice >= 0.000001 && quote.LastPrice <= 10000000 ? quote.LastPrice
                                                                                    : position->GetAveragePrice();
    const double before = position->MarketValue;
    position->MarketValue = position->Volume * price * quoted.VolumeMultiple;
    position->MarketOpenInterest = quote.OpenInterest;
    // The account total moves by the difference, which saves a walk over all positions. Two lots
    // with a multiple of 10 going from 3500 to 3510 rise from 70000 to 70200 and add 200. This
    // relies on the old value being part of the total already.
    positionMarketValue += position->MarketValue - before;
    if (position->MarketValue != before) ++changed;
  }
  return longPosition != nullptr || shortPosition != nullptr;
}

bool RealAccount::RefreshUnderlyingValue(PositionInfo& position, const DepthMarketData& quote, const char* quotedId,
                                         const InstrumentInfo& quoted) const {
  const InstrumentInfo* instrument = FindInstrument(position.InstrumentID);
  if (instrument == nullptr) return false;
  // This rule does not look at the quoted id: a type '6' option takes its own underlying's stored
  // last price on whichever quote arrives.
  if (instrument->InstrumentType == '6' && instrument->Underlying != nullptr) {
    SetUnderlyingPricedValue(position, instrument->Underlying->GetLastPrice());
    return true;
  }
  // A type '2' option follows only a quote of its own underlying, whose price and multiple come
  // from the caller.
  if (instrument->InstrumentType == '2' && std::strcmp(instrument->UnderlyingInstrID, quotedId) == 0) {
    SetQuotedUnderlyingValue(position, quote.LastPrice, quoted.VolumeMultiple);
    return true;
  }
  return false;
}

bool RealAccount::SetUnderlyingPricedValue(PositionInfo& position, double underlyingPrice) {
  // Three lots at an underlying price of 4000 give 12000; the hedge volume is valued separately in
  // the same way.
  const double value = position.Volume * underlyingPrice;
  const double hedgeValue = position.HedgeVolume * underlyingPrice;
  const bool changed = value != position.UnderlyingValue || hedgeValue != position.HedgeUnderlyingValue;
  position.UnderlyingValue = value;
  position.HedgeUnderlyingValue = hedgeValue;
  return changed;
}

bool RealAccount::SetQuotedUnderlyingValue(PositionInfo& position, double lastPrice, int volumeMultiple) {
  // Three lots at 4000 with a multiple of 10 give 120000.
  const double value = position.Volume * lastPrice * volumeMultiple;
  const double hedgeValue = position.HedgeVolume * lastPrice * volumeMultiple;
  const bool changed = value != position.UnderlyingValue || hedgeValue != position.HedgeUnderlyingValue;
  position.UnderlyingValue = value;
  position.HedgeUnderlyingValue = hedgeValue;
  return changed;
}

void RealAccount::RefreshUnderlyingValues(const DepthMarketData& quote, const char* quotedId,
                                          const InstrumentInfo& quoted, AccountDetailView* view) {
  for (auto& entry : m_positions) {
    // The refresh has to stand first in the condition: with the view test in front, values would
    // go stale whenever no view shows this account.
    if (RefreshUnderlyingValue(*entry.second, quote, quotedId, quoted) && view != nullptr) {
      view->OnRealPositionChanged(entry.second.get());
    }
  }
}

bool RealAccount::OnMarketPrice(const DepthMarketData& quote) {
  // The terminated copy is needed because the id is used below as a C string, for the lookups and
  // the comparison with the options' underlying ids.
  const QuotedId id(quote);
  const InstrumentInfo* quoted = FindInstrument(id.text);
  if (quoted == nullptr) return false;
  int changed = 0;
  const bool held =
      RevalueQuotedPositions(quote, *quoted, GetPosition(id.text, '0'), GetPosition(id.text, '1'), changed);
  AccountDetailView* view = GetAppAccountDetailView();
  // A view showing another account must not hear of this one's positions; the values are refreshed
  // all the same.
  if (view != nullptr && view->GetShownRealAccount() != this) view = nullptr;
  RefreshUnderlyingValues(quote, id.text, *quoted, view);
  // Reports only positions in the quoted instrument itself; refreshed options on it do not make
  // this true.
  return held;
}

// Rebuilds the total from the positions, which also drops any rounding left by the increments that
// quotes add.
void RealAccount::RecalcMarketValue() {
  positionMarketValue = 0;
  for (const auto& entry : m_positions) positionMarketValue += entry.second->MarketValue;
}

double RealAccount::GetLongMargin() const {
  double sum = 0;
  for (const auto& entry : m_positions) {
    if (entry.second->Direction == '0') sum += entry.second->Margin + entry.second->HedgeMargin;
  }
  return sum;
}

double RealAccount::GetShortMargin() const {
  double sum = 0;
  for (const auto& entry : m_positions) {
    if (entry.second->Direction == '1') sum += entry.second->Margin + entry.second->HedgeMargin;
  }
  return sum;
}

double RealAccount::GetLongMarginByProduct(const char* productId) const {
  double sum = 0;
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    // The product must match exactly, case included, and productId must not be null.
    if (p.Direction == '0' && std::strcmp(p.ProductID, productId) == 0) sum += p.Margin + p.HedgeMargin;
  }
  return sum;
}

double RealAccount::GetShortMarginByProduct(const char* productId) const {
  double sum = 0;
  for (const auto& entry : m_positions) {
    const PositionInfo& p = *entry.second;
    if (p.Direction == '1' && std::strcmp(p.ProductID, productId) == 0) sum += p.Margin + p.HedgeMargin;
  }
  return sum;
}
