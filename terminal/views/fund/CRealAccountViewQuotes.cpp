// Quotes of the fund accounts' instruments: market values through the store,
// the profits of the instrument's holders, and the instruments the accounts
// hold.
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "AccountDetailView.h"
#include "ApplicationObjects.h"
#include "CRealAccountView.h"
#include "CommonHelpers.h"
#include "DepthMarketData.h"
#include "InstrumentInfo.h"
#include "MainFrameServices.h"
#include "MarketInfo.h"
#include "PositionInfo.h"
#include "PostWndMessage.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "WndMessageIds.h"

namespace {

// Quotes stamped in these hours are stale marks of a closed market.
bool IsClosedMarketHour(int hour) { return (hour >= 3 && hour <= 7) || (hour >= 16 && hour <= 19); }

// Adds an id at its first appearance only. The vector keeps the order in which ids were met, and
// the set spares a search through it for each position.
void AppendOnce(std::vector<std::string>& instruments, std::unordered_set<std::string>& known, const char* id) {
  if (known.insert(id).second) instruments.push_back(id);
}

}  // namespace

void CRealAccountView::OnReciveMarket(const MarketInfo& quote) {
  DepthMarketData copy;
  // The market view's record is read under its own lock.
  const_cast<MarketInfo&>(quote).GetDepthMarketData(&copy);
  OnReciveMarket(copy);
}

void CRealAccountView::OnReciveMarket(const DepthMarketData& quote) {
  // One byte longer than the field, which leaves room for the closing zero when the text fills the
  // field completely.
  char updateTime[sizeof quote.UpdateTime + 1];
  CopyText(updateTime, quote.UpdateTime, sizeof quote.UpdateTime);
  // The whole quote is dropped before the store sees it. Judged by the hour alone, 15:59 passes,
  // 16:00 to 19:59 are refused and 20:00 passes again.
  if (IsClosedMarketHour(PublicData::GetHourOfTime(updateTime))) {
    Log(3, "<Warn> wrong market [%s]", updateTime);
    return;
  }
  if (m_ctx.accounts == nullptr) return;
  const bool held = m_ctx.accounts->OnMarketData(quote);
  // One market-value refresh at a time; a timer that cannot be armed is tried again by the next quote.
  if (held && !m_bMarketRefreshPending && SetTimer(kMarketRefreshMs, kMarketRefreshOwner) != 0)
    m_bMarketRefreshPending = true;
  // A price outside this range leaves the profits as they were, although the store has already
  // received the quote.
  if (quote.LastPrice >= 0.00001 && quote.LastPrice <= 10000000) {
    char instrumentId[sizeof quote.InstrumentID + 1];
    CopyText(instrumentId, quote.InstrumentID, sizeof quote.InstrumentID);
    AccountDetailView* detail = GetAppAccountDetailView();
    const RealAccount* shown = detail != nullptr ? detail->GetShownRealAccount() : nullptr;
    // Only the instrument's holders can change, so only they are visited.
    m_ctx.accounts->ForEachHolder(instrumentId, [&](RealAccount& account, PositionInfo* longPosition,
                                                    PositionInfo* shortPosition) {
      for (PositionInfo* position : {longPosition, shortPosition}) {
        if (position == nullptr) continue;
        UpdatePositionProfit(*position, quote.LastPrice);
        // The detail view is called directly, after the profit was written, so it reads the new
        // figures.
        if (&account == shown) detail->OnRealPositionChanged(position);
      }
    });
  }
  const WndHandle detailWnd = m_ctx.frame != nullptr ? m_ctx.frame->GetAccountInfoWnd() : 0;
  // In group mode the window gets a copy of the whole quote, even when the price was out of range
  // and no profit changed.
  if (DetailShowsGroup() && detailWnd != 0) {
    auto copy = std::make_unique<DepthMarketData>(quote);
    PostWndMessage(detailWnd, UM_AccountInfoQuote, copy);
  }
}

// Recomputes the profits at the last price: PositionProfit against the position price, FloatProfit
// against the open price, each summed over speculation and hedge lots. A position without its
// instrument keeps its old figures, because the multiplier is unknown.
void CRealAccountView::UpdatePositionProfit(PositionInfo& position, double lastPrice) {
  if (position.Instrument == nullptr) return;
  const InstrumentInfo& instrument = *position.Instrument;
  const double multiple = instrument.VolumeMultiple;
  const bool isLong = position.Direction == '0';
  const bool future = instrument.InstrumentType == '1';
  // A long position bought at 3500 with multiplier 10 and 2 lots earns 400 at 3520; a short one
  // loses the same 400.
  auto plain = [&](double base, int volume) { return (isLong ? lastPrice - base : base - lastPrice) * multiple * volume; };
  if (position.TasVolume < 1) {
    // Without TAS lots, FloatProfit is computed for any instrument type, but PositionProfit only
    // for futures.
    if (future)
      position.PositionProfit =
          plain(position.PositionPrice, position.SpecVolume) + plain(position.HedgePositionPrice, position.HedgeVolume);
    position.FloatProfit =
        plain(position.OpenPrice, position.SpecVolume) + plain(position.HedgeOpenPrice, position.HedgeVolume);
    return;
  }
  // With TAS lots only futures are recomputed; other types keep both earlier profits.
  if (!future) return;
  // TAS lots are valued at the limit price: they leave the average and the volume.
  const double limit = isLong ? instrument.GetUpperLimitPrice() : instrument.GetLowerLimitPrice();
  // Takes the TAS lots out of the average. For 5 long lots at 100 with 2 TAS lots at a limit of
  // 110, the other 3 average (500 - 220) / 3 = 93.33, and a last price of 105 gives 35 times the
  // multiplier.
  auto withoutTas = [&](double base, int volume, int tas) {
    const int rest = volume - tas;
    return plain((volume * base - limit * tas) / rest, rest);
  };
  double positionProfit = 0;
  double openProfit = 0;
  // A part made up of TAS lots alone, or empty, is passed over and counts as 0, since withoutTas
  // would divide by a rest of 0.
  if (position.SpecVolume != position.SpecTasVolume) {
    positionProfit = withoutTas(position.PositionPrice, position.SpecVolume, position.SpecTasVolume);
    openProfit = withoutTas(position.OpenPrice, position.SpecVolume, position.SpecTasVolume);
  }
  if (position.HedgeVolume != position.HedgeTasVolume) {
    positionProfit += withoutTas(position.HedgePositionPrice, position.HedgeVolume, position.HedgeTasVolume);
    openProfit += withoutTas(position.HedgeOpenPrice, position.HedgeVolume, position.HedgeTasVolume);
  }
  position.PositionProfit = positionProfit;
  position.FloatProfit = openProfit;
}

void CRealAccountView::GetAllPositionInstruments(std::vector<std::string>& instruments) const {
  if (m_ctx.accounts == nullptr) return;
  // Seeded with what the caller's list already holds, so ids passed in stay and are not added
  // again.
  std::unordered_set<std::string> known(instruments.begin(), instruments.end());
  for (const auto& entry : m_ctx.accounts->GetAccounts())
    for (const auto& held : entry.second->GetPositions()) AppendOnce(instruments, known, held.second->InstrumentID);
}

void CRealAccountView::GetGroupPositionInstruments(const char* groupName, std::vector<std::string>& instruments) const {
  if (m_ctx.accounts == nullptr || groupName == nullptr) return;
  std::unordered_set<std::string> known(instruments.begin(), instruments.end());
  for (const auto& entry : m_ctx.accounts->GetAccounts()) {
    const RealAccount& account = *entry.second;
    // Only the first group link counts, the same one RecalcGroup uses, and the name must match
    // exactly. Accounts without a group are skipped.
    if (account.GetGroupLinks().empty() || std::strcmp(account.GetGroupLinks().front()->groupName.c_str(), groupName) != 0)
      continue;
    for (const auto& held : account.GetPositions()) AppendOnce(instruments, known, held.second->InstrumentID);
  }
}
