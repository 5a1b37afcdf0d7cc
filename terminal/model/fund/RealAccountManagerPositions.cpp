// The fund-account store's position pushes, volume totals and cached product
// summary, on the risk engine's store (the volume totals in both stores).
#include <cstring>

#include "CommonHelpers.h"
#include "DataManagerServices.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "PositionList.h"
#include "PositionPart.h"
#include "ProductPosUpdate.h"
#include "RealAccountManager.h"
#include "WndMessageIds.h"

namespace {

// Records whose EntryType is anything else carry only a new frozen volume.
constexpr int32_t kFullUpdate = 0;
// Position-list filter kind of fund accounts.
constexpr int32_t kFundAccounts = 1;

bool IsMissing(const char* text) { return text == nullptr || *text == '\0'; }

// The signed change of one volume map entry; false when the entry is absent
// and the change negative, which leaves the map alone.
bool AddToVolumeMap(RealAccountManager::VolumeMap& map, const char* key, int32_t delta) {
  auto it = map.find(std::string_view(key));
  if (it == map.end()) {
    // An entry that falls back to zero stays in the map: +3 and then -3 leaves 0, which VolumeOf
    // reads the same as no entry. A decrease for an absent key has nothing to take from, and
    // storing it would start that side below zero.
    if (delta < 0) return false;
    map.emplace(key, delta);
    return true;
  }
  it->second += delta;
  return true;
}

int32_t VolumeOf(const RealAccountManager::VolumeMap& map, const char* key) {
  auto it = map.find(std::string_view(key));
  return it != map.end() ? it->second : 0;
}

}  // namespace

// The batch is nested by account id, then instrument id, then record. An account or instrument
// that isn't known is skipped with its records and the rest of the batch still applies. The batch
// is not const because ApplyPushedPosition may clear a record's margin in place.
void RealAccountManager::OnRtnPositions(PositionBatch& batch) {
  if (m_instruments == nullptr) return;
  for (auto& [accountId, byInstrument] : batch) {
    RealAccount* account = FindRealAccount(accountId.c_str());
    if (account == nullptr) continue;
    for (auto& [instrumentId, records] : byInstrument) {
      const InstrumentInfo* instrument = m_instruments->FindInstrument(instrumentId.c_str());
      if (instrument == nullptr) continue;
      for (InvestorPositionField& record : records) ApplyPushedPosition(*account, *instrument, record);
    }
  }
}

// Brings one pushed record into the account. It ends in one of three ways: a position not yet held
// is created, one whose total volume reaches zero is dropped, and otherwise the held position is
// updated in place and the volume totals, quote index, position list and summary are told.
void RealAccountManager::ApplyPushedPosition(RealAccount& account, const InstrumentInfo& instrument,
                                             InvestorPositionField& record) {
  // Long option positions carry no margin.
  if (instrument.InstrumentType != '1' && record.Direction == '0') record.Margin = 0;
  // One byte longer than the field, so a terminator still fits after an id that fills the field to
  // its last byte.
  char instrumentId[sizeof record.InstrumentID + 1];
  CopyText(instrumentId, record.InstrumentID, sizeof record.InstrumentID);

  PositionInfo* p = account.GetPosition(instrumentId, record.Direction);
  if (p == nullptr) {
    // A zero volume for a position that is not held leaves nothing to store.
    if (record.Volume != 0) AddNewPosition(account, record);
    return;
  }

  // Taken before the part is written, because RecomputeTotals replaces p->Volume. The difference
  // feeds the volume totals: 5 lots becoming 8 adds 3, and a frozen-only record gives 0, which
  // AddNetVolume ignores.
  const int32_t oldVolume = p->Volume;
  PositionPart part = PositionPart::Of(*p, record.HedgeFlag);
  const bool fullUpdate = record.EntryType == kFullUpdate;
  if (fullUpdate) {
    part.volume = record.Volume;
    part.tasVolume = record.TASPOS;
    // The test below needs the total of the whole position, not of the part just written: a part
    // that falls to 0 must not drop the position while the other hedge flag's part still holds
    // lots.
    PositionPart::RecomputeTotals(*p);
    if (p->Volume == 0) {
      // The account gives up p in this call, so nothing after it may touch p.
      DropEmptiedPosition(account, p, oldVolume);
      return;
    }
    part.TakeFigures(record);
    part.frozenVolume = record.FrozenVolume;
    p->Direction = record.Direction;
    // Run a second time because the figures and the frozen volume were set after the first run.
    PositionPart::RecomputeTotals(*p);
  } else {
    part.frozenVolume = record.FrozenVolume;
  }
  AddNetVolume(p->InstrumentID, p->ProductID, p->Direction, p->Volume - oldVolume);
  m_quoteIndex.OnPositionChanged(&account, p);
  if (m_dataManager != nullptr) {
    PositionList& list = m_dataManager->GetPositionList();
    // A position that the list doesn't hold or currently hides is still updated, but no row
    // message is posted for it.
    if (list.Contains(p) && list.IsVisible(p)) m_dataManager->PostPositionChanged(*p);
  }
  if (m_summary) SummaryChangePosition(p);
}

// Creates the position and hands its ownership to the account through release(). When AddPosition
// returns false the object is already gone, so p must not be read on that path. The whole volume
// goes into the totals, since nothing was counted for it before.
void RealAccountManager::AddNewPosition(RealAccount& account, const InvestorPositionField& record) {
  PositionInfo* p = PositionInfo::FromInvestorPosition(record).release();
  if (!account.AddPosition(p)) return;  // freed by the account
  AddNetVolume(p->InstrumentID, p->ProductID, p->Direction, p->Volume);
  if (m_dataManager != nullptr) {
    m_dataManager->AddPositionIndex(p);
    PositionList& list = m_dataManager->GetPositionList();
    // The list takes the position only if it shows this account and the position passes its
    // filter. The index, the volume totals and the summary get it either way.
    if (list.MatchesAccount(account.accountId.c_str(), kFundAccounts) && list.MatchesFilter(p)) {
      list.Add(p);
      m_dataManager->PostPositionsCleared();
    }
  }
  if (m_summary) SummaryAddPosition(p);
}

// Takes a position whose volume has reached zero out of the list, the summary, the index and the
// totals. Those steps read ids and direction from p, so the account's own removal has to come
// last.
void RealAccountManager::DropEmptiedPosition(RealAccount& account, PositionInfo* p, int32_t oldVolume) {
  if (m_dataManager != nullptr) {
    PositionList& list = m_dataManager->GetPositionList();
    if (list.Contains(p)) {
      list.Remove(p->AccountID, p->InstrumentID, p->Direction);
      m_dataManager->PostPositionAdded(*p, 1);
    }
  }
  if (m_summary) SummaryRemovePosition(p);
  if (m_dataManager != nullptr) m_dataManager->RemovePositionIndex(p);
  // p->Volume is already 0 here, so the lots to take off come from the caller: a long position of
  // 4 that was closed subtracts 4 from the long totals.
  AddNetVolume(p->InstrumentID, p->ProductID, p->Direction, -oldVolume);
  account.RemovePosition(p);
}

// Long and short lots are kept in separate maps as positive counts, and GetNetVolume subtracts one
// from the other. A direction other than '0' is booked as short.
void RealAccountManager::AddNetVolume(const char* instrumentId, const char* productId, char direction,
                                      int32_t delta) {
  if (delta == 0 || IsMissing(instrumentId) || IsMissing(productId)) return;
  const bool isLong = direction == '0';
  // The product map decides for both. If it refuses a decrease because the product has no entry,
  // the instrument map is left alone too, so the two levels move together.
  if (!AddToVolumeMap(isLong ? m_longVolumeByProduct : m_shortVolumeByProduct, productId, delta)) return;
  AddToVolumeMap(isLong ? m_longVolumeByInstrument : m_shortVolumeByInstrument, instrumentId, delta);
}

int32_t RealAccountManager::GetNetVolume(const char* productId) const {
  if (productId == nullptr) return 0;
  // A product with no entry on a side counts as 0 there: 7 long and 10 short give -3, and an
  // unknown product gives 0.
  return VolumeOf(m_longVolumeByProduct, productId) - VolumeOf(m_shortVolumeByProduct, productId);
}

const char* RealAccountManager::ProductShortNameOf(const InstrumentInfo& instrument) const {
  return m_instruments != nullptr ? m_instruments->GetProductShortName(instrument.ExchangeID, instrument.ProductID)
                                  : instrument.ProductID;
}

// Returns 0 both without a data manager and without market data for the instrument, so the summary
// calls must take 0 as a possible price.
double RealAccountManager::LastPriceOf(const char* instrumentId) const {
  if (m_dataManager == nullptr) return 0;
  const DepthMarketData* market = m_dataManager->GetMarketInfo(instrumentId);
  return market != nullptr ? market->LastPrice : 0;
}

void RealAccountManager::AddToSummary(PositionSummary& summary, const PositionInfo& p) const {
  if (p.Instrument == nullptr) return;
  summary.AddProductPosition(p.AccountID, p.Instrument, ProductShortNameOf(*p.Instrument), p.Direction, p.Volume,
                             p.Margin + p.HedgeMargin, LastPriceOf(p.InstrumentID));
}

// Sums the positions of the stored accounts into a fresh object and leaves m_summary alone, so the
// caller decides whether the result replaces the cache.
std::unique_ptr<PositionSummary> RealAccountManager::MakeSummaryOfPositions() const {
  auto summary = std::make_unique<PositionSummary>();
  for (const auto& account : m_accounts) {
    for (const auto& position : account.second->GetPositions()) AddToSummary(*summary, *position.second);
  }
  return summary;
}

// The row is passed on as an lvalue, which a unique_ptr allows only by reference. The callee can
// therefore move it out when the window accepts it, and otherwise ownership stays with this
// parameter.
void RealAccountManager::PostSummaryRow(uint32_t message, std::unique_ptr<ProductPosUpdate> row) {
  // A row the window did not take is freed here.
  if (m_dataManager != nullptr) m_dataManager->PostTotalRealPosRow(message, row);
}

void RealAccountManager::SummaryAddPosition(PositionInfo* p) {
  if (!m_summary || p == nullptr || p->Instrument == nullptr) return;
  // The summary is changed before the row is built, because FromSummary reads its figures from the
  // summary.
  AddToSummary(*m_summary, *p);
  PostSummaryRow(UM_RealPosProductAdd,
                 ProductPosUpdate::FromSummary(*m_summary, p->ProductID, p->InstrumentID, p->Direction,
                                               ProductShortNameOf(*p->Instrument), true));
}

void RealAccountManager::SummaryRemovePosition(PositionInfo* p) {
  if (!m_summary || p == nullptr || p->Instrument == nullptr) return;
  // Must run while p is still alive, which is why both callers do this before the account deletes
  // the position.
  m_summary->RemoveProductPosition(*p, LastPriceOf(p->InstrumentID));
  PostSummaryRow(UM_RealPosProductDeleted,
                 ProductPosUpdate::FromSummary(*m_summary, p->ProductID, p->InstrumentID, p->Direction, nullptr, true));
}

void RealAccountManager::SummaryChangePosition(PositionInfo* p) {
  if (!m_summary || p == nullptr || p->Instrument == nullptr) return;
  m_summary->ChangeProductPosition(*p, LastPriceOf(p->InstrumentID));
  // The cached summary has been updated by now whether or not a window is open. This test just
  // saves building a row that no window would receive.
  if (m_dataManager == nullptr || !m_dataManager->IsTotalRealPosWindowRegistered()) return;
  PostSummaryRow(UM_RealPosProductChanged,
                 ProductPosUpdate::FromSummary(*m_summary, p->Instrument->ProductID, p->InstrumentID, p->Direction,
                                               nullptr, true));
}

// With keep false the cache is replaced by a copy of the result, and from then on position pushes
// and prices maintain it. With keep true the cache stays as it was, even if there is none. The
// caller owns the returned object, which is separate from the cached one.
std::unique_ptr<PositionSummary> RealAccountManager::BuildPositionSummary(bool keep) {
  std::unique_ptr<PositionSummary> built = MakeSummaryOfPositions();
  if (!keep) {
    m_summary = std::make_unique<PositionSummary>();
    m_summary->CopyFrom(*built);
  }
  return built;
}

// With the pointer empty, the tests on m_summary turn the summary updates off;
// BuildPositionSummary(false) turns them on again.
void RealAccountManager::DeletePositionSummary() { m_summary.reset(); }

void RealAccountManager::RefreshPositionSummary() {
  if (!m_summary) return;
  // Rebuilt rather than added to: the positions pushed during the query are
  // in it already, and those of before a re-login are gone from the store.
  m_summary = MakeSummaryOfPositions();
  // Rows are posted in a second pass, after the summary is complete, so two positions of one
  // product both report the finished totals and not a partial sum.
  for (const auto& account : m_accounts) {
    for (const auto& entry : account.second->GetPositions()) {
      const PositionInfo& p = *entry.second;
      // AddToSummary left these positions out, and the short name below needs the instrument.
      if (p.Instrument == nullptr) continue;
      PostSummaryRow(UM_RealPosProductAdd,
                     ProductPosUpdate::FromSummary(*m_summary, p.ProductID, p.InstrumentID, p.Direction,
                                                   ProductShortNameOf(*p.Instrument), true));
    }
  }
}

void RealAccountManager::OnSummaryMarketPrice(const InstrumentInfo& instrument, const DepthMarketData& market) {
  if (!m_summary) return;
  // A price for which the summary returns false posts no refresh message.
  if (!m_summary->OnProductMarketPrice(instrument.ProductID, instrument.InstrumentID, market.LastPrice,
                                       instrument.VolumeMultiple)) {
    return;
  }
  if (m_dataManager != nullptr) m_dataManager->PostTotalRealPosMessage(UM_RealPosProductRefresh);
}

// Collects what has changed since the last call and clears the flags on the way, so a second call
// with no change between them returns an empty tree. A null result means there is no summary at
// all, which is different from nothing having changed.
std::unique_ptr<PositionTree> RealAccountManager::TakeChangedSummaryRows() {
  if (!m_summary) return nullptr;
  auto tree = std::make_unique<PositionTree>();
  for (const auto& entry : m_summary->GetProductMap()) {
    ProductPositionSummary& product = *entry.second;
    // The product's flag gates its instruments: while it is clear, flags set below it are neither
    // read nor cleared.
    if (!product.Changed) continue;
    product.Changed = false;
    auto node = std::make_unique<ProductNode>();
    node->ProductID = product.ProductID;
    node->LongMarketValue = product.LongMarketValue;
    node->ShortMarketValue = product.ShortMarketValue;
    for (const auto& longEntry : product.LongInstruments) {
      InstrumentPositionSummary& instrument = *longEntry.second;
      // The node carries the product's full totals but only those instruments whose own flag is
      // set.
      if (!instrument.Changed) continue;
      instrument.Changed = false;
      InstrumentNode& row = node->LongInstruments.emplace_back();
      row.InstrumentID = instrument.InstrumentID;
      row.MarketValue = instrument.LongMarketValue;
    }
    for (const auto& shortEntry : product.ShortInstruments) {
      InstrumentPositionSummary& instrument = *shortEntry.second;
      if (!instrument.Changed) continue;
      instrument.Changed = false;
      InstrumentNode& row = node->ShortInstruments.emplace_back();
      row.InstrumentID = instrument.InstrumentID;
      row.MarketValue = instrument.ShortMarketValue;
    }
    tree->Products.push_back(std::move(node));
  }
  return tree;
}

void RealAccountManager::RemoveAccountPositions(const char* accountId) {
  RealAccount* account = FindRealAccount(accountId);
  if (account == nullptr) return;
  // The positions stay in the account during the loop and are deleted together after it, since
  // erasing inside would disturb the iteration. Here p->Volume still holds the lots, unlike in
  // DropEmptiedPosition, so it is the amount taken off the totals.
  for (const auto& entry : account->GetPositions()) {
    PositionInfo* p = entry.second.get();
    if (m_summary) SummaryRemovePosition(p);
    if (m_dataManager != nullptr) m_dataManager->RemovePositionIndex(p);
    // Its lots leave the totals with it, so a re-query counts them once.
    AddNetVolume(p->InstrumentID, p->ProductID, p->Direction, -p->Volume);
  }
  account->DeletePositions();
}
