// Quotes: the latest quote of each instrument, the index that finds the
// positions of a quoted instrument, floating profit and position values, and
// the quote-driven checks in their fixed order.
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "ApplicationObjects.h"
#include "DataManager.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "MarketInfo.h"
#include "PositionInfo.h"
#include "PositionValueUpdate.h"
#include "ProductLimitRiskCheck.h"
#include "ProfitRatioRiskCheck.h"
#include "PublicData.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "VirtualAccountRisk.h"
#include "WndMessageIds.h"

namespace {
// Prices outside this range are no usable last price.
constexpr double kMaxPrice = 10000000;
// The lower limit for quotes that revalue positions; the shown account's prices use the next one,
// which is ten times smaller. A price of 0.0000005 is refused by UpdatePositionsOnQuote but
// accepted by RecalcShownPositionProfit. Zero and negative prices fail both.
constexpr double kMinQuotePrice = 0.000001;
constexpr double kMinShownPrice = 0.0000001;
// A move smaller than this does not recompute the profit.
constexpr double kPriceEpsilon = 0.00001;

// The view points into the array and ends at the first zero byte or at N. It need not be followed
// by a terminator, so it is copied into a local buffer before use as a C string.
template <size_t N>
std::string_view BoundedView(const char (&text)[N]) {
  return std::string_view(text, strnlen(text, N));
}

// Hours whose quotes are stale marks of a closed market: after the day
// session until the night one, and after the night session until the morning.
bool IsOutsideTradingHours(int hour) { return (hour > 15 && hour < 20) || (hour > 2 && hour <= 7); }

// One part's profit against a base price (position price or open price).
double PlainPart(bool isLong, double price, double base, double multiple, int volume) {
  // Long 2 lots from 100 to 105 with multiple 10 give 5 * 10 * 2 = 100; the same short gives -100.
  return (isLong ? price - base : base - price) * multiple * volume;
}

// The same with the TAS volume valued at the limit price taken out of the average and the volume.
double TasPart(bool isLong, double price, double base, double limit, double multiple, int volume, int tas) {
  // Needs volume != tas, or it divides by zero; callers test that first. With volume 5 at base
  // 100, limit 110 and tas 2, the average of the other 3 lots is (500 - 220) / 3 = 93.33. Long at
  // price 100 with multiple 10, the profit is 6.67 * 10 * 3 = 200.
  const double average = (volume * base - limit * tas) / (volume - tas);
  return (isLong ? price - average : average - price) * multiple * (volume - tas);
}

// Daily and per-trade profit of the position at the price.
void ComputeProfit(PositionInfo& position, double price) {
  // Callers make sure that Instrument is set. Direction '0' is long, and any other value is
  // computed as short.
  const InstrumentInfo& instrument = *position.Instrument;
  const double m = instrument.VolumeMultiple;
  const bool isLong = position.Direction == '0';
  const bool futures = instrument.IsFutures();
  // Without TAS volume, the speculative and hedge parts are valued separately, each at its own
  // price. The plain fields hold the sum of both parts and the Hedge fields only the hedge part.
  // For instruments other than futures the daily profit is left as it was.
  if (position.TasVolume < 1) {
    const double specTrade = PlainPart(isLong, price, position.OpenPrice, m, position.SpecVolume);
    const double hedgeTrade = PlainPart(isLong, price, position.HedgeOpenPrice, m, position.HedgeVolume);
    position.FloatProfit = specTrade + hedgeTrade;
    position.HedgeFloatProfit = hedgeTrade;
    if (futures) {
      const double specDay = PlainPart(isLong, price, position.PositionPrice, m, position.SpecVolume);
      const double hedgeDay = PlainPart(isLong, price, position.HedgePositionPrice, m, position.HedgeVolume);
      position.PositionProfit = specDay + hedgeDay;
      position.HedgePositionProfit = hedgeDay;
    }
    return;
  }
  if (!futures) return;
  // A long position values its TAS volume at the upper price limit, a short one at the lower.
  const double limit = isLong ? instrument.GetUpperLimitPrice() : instrument.GetLowerLimitPrice();
  // Equal volumes leave nothing to average and would make TasPart divide by zero. This also covers
  // a position without speculative volume, 0 == 0. The totals start from zero here because the
  // hedge part is added to them below.
  if (position.SpecVolume == position.SpecTasVolume) {
    position.PositionProfit = 0;
    position.FloatProfit = 0;
    if (isLong) {
      position.HedgePositionProfit = 0;
      position.HedgeFloatProfit = 0;
    }
  } else {
    // Assigned, not added, so the total of the previous quote is gone before the hedge part is
    // added.
    position.PositionProfit =
        TasPart(isLong, price, position.PositionPrice, limit, m, position.SpecVolume, position.SpecTasVolume);
    position.FloatProfit =
        TasPart(isLong, price, position.OpenPrice, limit, m, position.SpecVolume, position.SpecTasVolume);
  }
  // The same guard for the hedge part: if all of it is TAS volume, nothing is added to the totals.
  if (position.HedgeVolume != position.HedgeTasVolume) {
    const double hedgeDay =
        TasPart(isLong, price, position.HedgePositionPrice, limit, m, position.HedgeVolume, position.HedgeTasVolume);
    const double hedgeTrade =
        TasPart(isLong, price, position.HedgeOpenPrice, limit, m, position.HedgeVolume, position.HedgeTasVolume);
    position.PositionProfit += hedgeDay;
    position.HedgePositionProfit = hedgeDay;
    position.FloatProfit += hedgeTrade;
    position.HedgeFloatProfit = hedgeTrade;
  }
}

// Only the per-trade profit, as a closed market's quote allows.
void ComputePerTradeProfit(PositionInfo& position, double price) {
  const InstrumentInfo& instrument = *position.Instrument;
  const double m = instrument.VolumeMultiple;
  const bool isLong = position.Direction == '0';
  // In this branch the daily profit is not touched, so it keeps the value of the last full
  // computation while the per-trade profit follows the quote.
  if (position.TasVolume < 1) {
    const double hedgeTrade = PlainPart(isLong, price, position.HedgeOpenPrice, m, position.HedgeVolume);
    position.FloatProfit = PlainPart(isLong, price, position.OpenPrice, m, position.SpecVolume) + hedgeTrade;
    position.HedgeFloatProfit = hedgeTrade;
    return;
  }
  if (!instrument.IsFutures()) return;
  const double limit = isLong ? instrument.GetUpperLimitPrice() : instrument.GetLowerLimitPrice();
  // As in ComputeProfit, equal volumes must not reach TasPart, and the total has to be reset
  // before the hedge part is added.
  if (position.SpecVolume == position.SpecTasVolume) {
    if (isLong) {
      position.FloatProfit = 0;
      position.HedgeFloatProfit = 0;
    } else {
      position.PositionProfit = 0;
      position.FloatProfit = 0;
    }
  } else {
    position.FloatProfit =
        TasPart(isLong, price, position.OpenPrice, limit, m, position.SpecVolume, position.SpecTasVolume);
  }
  if (position.HedgeVolume != position.HedgeTasVolume) {
    const double hedgeTrade =
        TasPart(isLong, price, position.HedgeOpenPrice, limit, m, position.HedgeVolume, position.HedgeTasVolume);
    position.FloatProfit += hedgeTrade;
    position.HedgeFloatProfit = hedgeTrade;
  }
}

// The lookup works on the view, and a string is built only when the key is new. The set keeps a
// position once, however often it is added.
void AddTo(DataManager::PositionIndex& index, std::string_view key, PositionInfo* position) {
  auto found = index.find(key);
  if (found == index.end()) found = index.emplace(std::string(key), std::set<PositionInfo*>{}).first;
  found->second.insert(position);
}

// A key goes away with its last position, so the index does not collect instruments that are no
// longer held. A missing key or position changes nothing.
void RemoveFrom(DataManager::PositionIndex& index, std::string_view key, PositionInfo* position) {
  const auto found = index.find(key);
  if (found == index.end()) return;
  found->second.erase(position);
  if (found->second.empty()) index.erase(found);
}

// Returns a copy of the list, so a loop over it stays valid if the index changes meanwhile. The
// positions themselves are not copied and must still exist when used.
std::vector<PositionInfo*> MembersOf(const DataManager::PositionIndex& index, std::string_view key) {
  const auto found = index.find(key);
  if (found == index.end()) return {};
  return std::vector<PositionInfo*>(found->second.begin(), found->second.end());
}

// Adding and removing both ask this, so the answer must not change while a position is indexed. If
// its Instrument were cleared first, the entry under the underlying would stay behind.
bool IsIndexedOption(const PositionInfo& position) {
  return position.Instrument != nullptr && position.Instrument->IsOption() &&
         position.Instrument->UnderlyingInstrID[0] != '\0';
}
}  // namespace

// The index.

void DataManager::AddPositionIndex(PositionInfo* position) {
  if (position == nullptr) return;
  // The index stores plain pointers under the id of this moment. A position must be removed before
  // its InstrumentID changes or it is destroyed, or the index would keep a stale entry.
  AddTo(PositionsByInstrument, BoundedView(position->InstrumentID), position);
  if (IsIndexedOption(*position))
    AddTo(PositionsByUnderlying, BoundedView(position->Instrument->UnderlyingInstrID), position);
}

void DataManager::RemovePositionIndex(PositionInfo* position) {
  if (position == nullptr) return;
  RemoveFrom(PositionsByInstrument, BoundedView(position->InstrumentID), position);
  if (IsIndexedOption(*position))
    RemoveFrom(PositionsByUnderlying, BoundedView(position->Instrument->UnderlyingInstrID), position);
}

// Forgets the pointers only; the positions are not deleted.
void DataManager::ClearPositionIndexes() {
  PositionsByInstrument.clear();
  PositionsByUnderlying.clear();
}

// Floating profit and values.

bool DataManager::RecalcPositionProfit(PositionInfo& position, const DepthMarketData* quote) {
  // Null means that the known quote of the position's own instrument is to be used, as
  // UpdatePositionMarketValue does.
  if (quote == nullptr) quote = GetMarketInfo(position.InstrumentID);
  if (quote == nullptr || position.Instrument == nullptr) return false;
  const double price = quote->LastPrice;
  // Compared with the price of the last computation, not with the previous quote, so small moves
  // add up: two steps of 0.000006 make 0.000012 and pass. The test looks at the price alone; a new
  // volume at the same price does not get past it.
  if (std::fabs(price - position.LastProfitPrice) < kPriceEpsilon) return false;
  position.LastProfitPrice = price;
  ComputeProfit(position, price);
  return true;
}

// Keeps its own last price in ShownProfitPrice, so a price handled here does not make
// RecalcPositionProfit skip the next full quote. Both write the same profit fields of the
// position.
bool DataManager::RecalcShownPositionProfit(PositionInfo& position, double price) {
  if (position.Instrument == nullptr) {
    Trace(1, "<error> Insinfo is NULL");
    return false;
  }
  if (price > kMaxPrice || price < kMinShownPrice) return false;
  if (std::fabs(price - position.ShownProfitPrice) < kPriceEpsilon) return false;
  position.ShownProfitPrice = price;
  ComputeProfit(position, price);
  return true;
}

// Neither the price range nor the size of the move is tested here. UpdatePositionsOnQuote has
// checked the range before it calls this.
void DataManager::RecalcPerTradeProfit(const char* instrumentId, double price) {
  if (instrumentId == nullptr) return;
  for (PositionInfo* position : MembersOf(PositionsByInstrument, instrumentId)) {
    if (position->Instrument == nullptr) continue;
    ComputePerTradeProfit(*position, price);
    if (IsShownAccount(position->AccountID)) PostPositionValueUpdate(*position);
  }
}

void DataManager::UpdatePositionMarketValue(PositionInfo& position) {
  if (position.Instrument == nullptr) {
    LogError("NoFindIns", "-");
    return;
  }
  const DepthMarketData* quote = GetMarketInfo(position.InstrumentID);
  if (quote == nullptr) {
    LogError("MkNotExist", "%s", position.InstrumentID);
    return;
  }
  const double m = position.Instrument->VolumeMultiple;
  const double price = quote->LastPrice;
  position.MarketValue = m * price * position.Volume;
  position.HedgeMarketValue = position.HedgeVolume * price * m;
  // An option also gets the value of its underlying, provided the underlying instrument is linked;
  // otherwise those two fields keep their values.
  if (position.Instrument->IsOption() && position.Instrument->Underlying != nullptr) {
    const double underlying = position.Instrument->Underlying->GetLastPrice();
    position.HedgeUnderlyingValue = position.HedgeVolume * underlying * m;
    position.UnderlyingValue = underlying * position.Volume * m;
  }
  // The result is not needed, since nothing is posted from here.
  RecalcPositionProfit(position, nullptr);
}

void DataManager::UpdatePositionValues(PositionInfo& position) {
  if (position.Instrument == nullptr || !position.Instrument->IsFutures()) return;
  const double m = position.Instrument->VolumeMultiple;
  // Must precede the next line, which adds it. With multiple 10, 2 hedge lots at 100 give 2000 and
  // 3 speculative lots at 110 give 3300, so OpenValue is 5300.
  position.HedgeOpenValue = position.HedgeVolume * position.HedgeOpenPrice * m;
  position.OpenValue = position.SpecVolume * position.OpenPrice * m + position.HedgeOpenValue;
}

// Longs add and shorts subtract: a long worth 5300 and a short worth 2000 give 3300. It reads
// OpenValue as it stands, so UpdatePositionValues has to run first.
void DataManager::SumNetOpenValue(VirtualAccount& account) {
  double net = 0;
  for (const auto& position : account.positions)
    net += position->Direction == '0' ? position->OpenValue : -position->OpenValue;
  account.netPositionCost = net;
}

void DataManager::PostPositionValueUpdate(const PositionInfo& position) {
  if (AccInfoWnd == 0 || position.Instrument == nullptr) return;
  std::unique_ptr<PositionValueUpdate> update = PositionValueUpdate::WithAllValues(position);
  PostTo(AccInfoWnd, UM_PositionValueUpdate, update);
}

// Sent for an option when its underlying future is quoted, whereas PostPositionValueUpdate follows
// a change in the position's own profit.
void DataManager::PostPositionUnderlyingUpdate(const PositionInfo& position) {
  if (AccInfoWnd == 0 || position.Instrument == nullptr) return;
  std::unique_ptr<PositionValueUpdate> update = PositionValueUpdate::WithUnderlyingValues(position);
  PostTo(AccInfoWnd, UM_PositionUnderlyingUpdate, update);
}

// The quote handler.

void DataManager::ReciveRtnMarket(AdmMsg& message) {
  // Get only borrows the quote, which stays with the message, so whatever must outlast this call
  // has to be copied.
  const MarketInfo* quote = message.Payload.Get<MarketInfo>();
  if (quote == nullptr || Instruments == nullptr) return;
  const DepthMarketData& depth = quote->m_DepthMarketData;
  const std::string_view id = BoundedView(depth.InstrumentID);
  // One byte more than the field, so the terminator still fits when the id fills the whole array.
  char idText[sizeof depth.InstrumentID + 1];
  std::memcpy(idText, id.data(), id.size());
  idText[id.size()] = '\0';
  InstrumentInfo* instrument = Instruments->FindInstrument(idText);
  if (instrument == nullptr) {
    LogError("NoFindInstrument", "%s", idText);
    return;
  }
  auto stored = Quotes.find(id);
  if (stored == Quotes.end()) stored = Quotes.emplace(std::string(id), std::make_unique<MarketInfo>()).first;
  // Stored even if the price turns out to be unusable; the range is tested only later, in
  // UpdatePositionsOnQuote.
  stored->second->SetDepthMarketData(&depth);

  // Positions are revalued before any check reads them.
  UpdatePositionsOnQuote(*quote);
  if (m_profitRatioCheck) m_profitRatioCheck->CheckProfitRatioRisk(*quote, *instrument);
  char timeText[16];
  GetQuoteTimeText(timeText);
  // A walk that has been set replaces CheckAccountPlans, so the two never both run for a quote. It
  // gets the same codes and time, but not the depth data.
  if (m_quotePlanWalk) {
    m_quotePlanWalk(idText, instrument->ProductID, timeText);
  } else {
    CheckAccountPlans(idText, instrument->ProductID, timeText, &depth);
  }
  // Rules on an instrument or product quoted for the first time now apply to
  // every account: they all record them.
  if (m_quotedCodes.Add(idText, instrument->ProductID)) RequestFullPass();
  if (m_productLimitCheck) m_productLimitCheck->CheckProductLimit(*quote, *instrument);
  // Works as a latch: the first quote posts one notice, and later ones stay silent until
  // HanReqVirAccData clears it. A hundred quotes before the view asks cost it one message.
  if (VirAccDataChanged == 0) {
    VirAccDataChanged = 1;
    PostTo(VirAccWnd, UM_VirAccDataChanged);
  }
}

void DataManager::UpdatePositionsOnQuote(const MarketInfo& quote) {
  const DepthMarketData& depth = quote.m_DepthMarketData;
  const double price = depth.LastPrice;
  // An unusable price leaves values and profits as the last good quote set them.
  if (price > kMaxPrice || price < kMinQuotePrice) return;
  const std::string_view id = BoundedView(depth.InstrumentID);
  char idText[sizeof depth.InstrumentID + 1];
  std::memcpy(idText, id.data(), id.size());
  idText[id.size()] = '\0';
  char timeText[sizeof depth.UpdateTime + 1];
  const std::string_view time = BoundedView(depth.UpdateTime);
  std::memcpy(timeText, time.data(), time.size());
  timeText[time.size()] = '\0';
  // In such an hour, 16 for example, only the per-trade profit is refreshed. Market values,
  // summaries and underlying values are left alone.
  if (IsOutsideTradingHours(PublicData::GetHourOfTime(timeText))) {
    Trace(2, "<Warn> wrong market [%s][%s]", idText, timeText);
    RecalcPerTradeProfit(idText, price);
    return;
  }
  InstrumentInfo* instrument = Instruments != nullptr ? Instruments->FindInstrument(idText) : nullptr;
  if (instrument == nullptr) {
    Trace(1, "<Error> CVirtualAccountView::OnReciveMarket update pos profit. no find instrument[%s]", idText);
    return;
  }
  const double m = instrument->VolumeMultiple;
  const std::vector<PositionInfo*> positions = MembersOf(PositionsByInstrument, id);
  for (PositionInfo* position : positions) {
    // Open interest and market values are set on each quote, even if the price moved too little
    // for a new profit.
    position->MarketOpenInterest = depth.OpenInterest;
    position->MarketValue = price * position->Volume * m;
    position->HedgeMarketValue = position->HedgeVolume * price * m;
    // The order of the two tests matters: the profit has to be recomputed for all accounts, and
    // only the posting depends on which one is shown. The other way round, accounts not on show
    // would keep old profits.
    if (RecalcPositionProfit(*position, &depth) && IsShownAccount(position->AccountID))
      PostPositionValueUpdate(*position);
  }
  // The summaries revalue every row of the instrument at once: once per quote.
  if (!positions.empty()) {
    if (VirAccounts) VirAccounts->OnSummaryMarketPrice(instrument, depth);
    if (RealAccounts) RealAccounts->OnSummaryMarketPrice(*instrument, depth);
  }
  // Only a future's quote goes on to revalue the options indexed under it.
  if (!instrument->IsFutures()) return;
  for (PositionInfo* option : MembersOf(PositionsByUnderlying, id)) {
    option->UpdateUnderlyingValue(price, price);
    if (IsShownAccount(option->AccountID)) PostPositionUnderlyingUpdate(*option);
  }
}

// The account-detail view's unthrottled prices.

void DataManager::ReciveRtnMarketPrice(AdmMsg& message) {
  // Taken, so the id text is freed on every path.
  std::unique_ptr<Kelvo_String> instrumentId = message.Payload.Take<Kelvo_String>();
  // Without a shown account there is nobody to update, so the price is dropped.
  if (!instrumentId || ShownAccountId.length() == 0) return;
  const double price = message.GetDouble();
  const char* shown = ShownAccountId.c_str();
  const char* id = instrumentId->c_str();
  static constexpr char kDirections[] = {'0', '1'};
  if (ShownAccountKind == 0) {
    VirtualAccount* account = VirAccounts ? VirAccounts->GetVirtualAccount(shown) : nullptr;
    if (account == nullptr) {
      Trace(1, "<error> no find Vir investor [%s]", shown);
      return;
    }
    for (char direction : kDirections) {
      PositionInfo* position = account->FindPosition(id, direction);
      // The profit is written to the live position, and the view is told only if it was
      // recomputed.
      if (position != nullptr && RecalcShownPositionProfit(*position, price)) PostPositionValueUpdate(*position);
    }
  } else if (ShownAccountKind == 1) {
    RealAccount* account = RealAccounts ? RealAccounts->FindRealAccount(shown) : nullptr;
    if (account == nullptr) {
      Trace(1, "<error> no find real investor [%s]", shown);
      return;
    }
    for (char direction : kDirections) {
      PositionInfo* position = account->GetPosition(id, direction);
      if (position != nullptr && RecalcShownPositionProfit(*position, price)) PostPositionValueUpdate(*position);
    }
  } else if (ShownAccountKind == 2) {
    const auto group = GroupAccounts.find(shown);
    if (group == GroupAccounts.end()) return;
    for (char direction : kDirections) {
      // A temporary position that collects one direction over the members of the group; no account
      // holds it.
      PositionInfo sum;
      std::strncpy(sum.AccountID, shown, sizeof sum.AccountID - 1);
      std::strncpy(sum.InstrumentID, id, sizeof sum.InstrumentID - 1);
      sum.Direction = direction;
      for (RealAccount* member : group->second) {
        PositionInfo* position = member->GetPosition(id, direction);
        if (position == nullptr) continue;
        // The result is ignored on purpose: a member whose price has not moved must still be
        // counted. Members at 200 and -50 give 150, whichever of them was just recomputed.
        RecalcShownPositionProfit(*position, price);
        sum.Instrument = position->Instrument;
        sum.PositionProfit += position->PositionProfit;
        sum.FloatProfit += position->FloatProfit;
        sum.HedgePositionProfit += position->HedgePositionProfit;
        sum.HedgeFloatProfit += position->HedgeFloatProfit;
      }
      // Instrument is still null if no member holds this direction. The other direction is tried
      // all the same.
      if (sum.Instrument == nullptr || AccInfoWnd == 0) continue;
      // The view compares the whole group name, longer than a position's account id.
      std::unique_ptr<PositionValueUpdate> update = PositionValueUpdate::WithAllValues(sum);
      update->AccountID = shown;
      PostTo(AccInfoWnd, UM_PositionValueUpdate, update);
    }
  }
}
