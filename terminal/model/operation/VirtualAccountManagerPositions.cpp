// The operation-account store's position pushes, the end of the position
// query, and the product and instrument summaries of all positions, on the
// risk engine's store (data manager thread).
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <string_view>

#include "CommonHelpers.h"
#include "DepthMarketData.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "Kelvo_Log.h"
#include "PositionList.h"
#include "PositionPart.h"
#include "ProductPosUpdate.h"
#include "VirtualAccountManager.h"
#include "VirtualPositionEvents.h"
#include "WndMessageIds.h"

namespace {

// Records whose EntryType is anything else carry only a new frozen volume.
constexpr int32_t kFullUpdate = 0;
// Position-list filter kind of operation accounts.
constexpr int32_t kOperationAccounts = 0;
// Change notices of the position-selection pane.
constexpr intptr_t kAfterQuery = 0;
// Posted when only figures of existing positions changed.
constexpr intptr_t kRedraw = 1;
// Posted when a position came or went, so the set of rows differs.
constexpr intptr_t kRepopulate = 2;
// Alert kinds raised from the position figures.
constexpr int kProductMarginReached = 3;
constexpr int kProductVolumeReached = 4;
constexpr int kProductVolumeNear = 8;
constexpr int kProductMarginNear = 9;
constexpr int kAccountVolumeReached = 12;
constexpr int kAccountVolumeNear = 14;

// Keeps the order of first insertion and compares pointers, not ids. The search is linear, which
// suits the few instruments of a batch.
void AddUnique(std::vector<const InstrumentInfo*>& instruments, const InstrumentInfo* instrument) {
  if (std::find(instruments.begin(), instruments.end(), instrument) == instruments.end()) {
    instruments.push_back(instrument);
  }
}

}  // namespace

// Applies a batch of pushed positions in two stages. Each record is first written into its
// account, then every touched account has its risk, cost, money and alerts refreshed once, however
// many records it had. Without an instrument store nothing is applied; without m_events the
// positions are still stored but nobody is told.
void VirtualAccountManager::OnRtnPositions(PositionBatch& batch, InstrumentManager* instruments) {
  if (instruments == nullptr) return;
  // Touched accounts by id; touched instruments in the order first met.
  std::map<std::string, VirtualAccount*> touchedAccounts;
  // Collected over all accounts of the batch, so the alert pass below hands each account the
  // instruments touched for the others as well.
  std::vector<const InstrumentInfo*> touchedInstruments;
  bool added = false;
  bool updated = false;

  for (auto& [entryKey, byInstrument] : batch) {
    std::vector<const InstrumentInfo*> entryInstruments;
    for (auto& [instrumentKey, records] : byInstrument) {
      for (InvestorPositionField& record : records) {
        // One byte longer than the field, so an id that fills the field completely still has room
        // for its terminator.
        char instrumentId[sizeof record.InstrumentID + 1];
        CopyText(instrumentId, record.InstrumentID, sizeof record.InstrumentID);
        const InstrumentInfo* instrument = instruments->FindInstrument(instrumentId);
        if (instrument == nullptr) continue;
        // Noted before the account lookup, so the volume check for this entry also covers
        // instruments whose investor id turns out to be unknown.
        AddUnique(entryInstruments, instrument);
        // Long options carry no margin.
        if (instrument->InstrumentType != '1' && record.Direction == '0') record.Margin = 0;
        if (log != nullptr) log->Trace(4, "<Debug><virVew> adm recive rtn pos");

        char investorId[sizeof record.InvestorID + 1];
        CopyText(investorId, record.InvestorID, sizeof record.InvestorID);
        VirtualAccount* account = GetVirtualAccount(investorId);
        if (account == nullptr) {
          if (log != nullptr) log->Trace(1, "<Error> adm no find investorid [%s]", investorId);
          continue;
        }
        // emplace keeps the first entry, so an account met ten times in the batch is still
        // refreshed once.
        touchedAccounts.emplace(investorId, account);
        ApplyPushedPosition(*account, record, instruments, added, updated);
        AddUnique(touchedInstruments, instrument);
      }
    }
    if (m_events == nullptr) continue;
    // Runs after all records of the entry are applied, so the check does not see a half-updated
    // account.
    for (const InstrumentInfo* instrument : entryInstruments) {
      m_events->CheckAccountPositionVolume(entryKey.c_str(), *instrument);
    }
  }
  if (m_events == nullptr) return;

  // A repopulation wins over a redraw: with one position added and five updated, only kRepopulate
  // is posted.
  if (added) {
    m_events->PostVirPosChanged(kRepopulate);
  } else if (updated) {
    m_events->PostVirPosChanged(kRedraw);
  }

  for (const auto& entry : touchedAccounts) {
    VirtualAccount& account = *entry.second;
    m_events->RefreshAccountRisk(account);
    m_events->UpdateNetPositionCost(account);
    m_events->PostVirAccMoney(account);
    // RefreshLimitAlerts uses m_events without a check and relies on the early return above.
    RefreshLimitAlerts(account, touchedInstruments);
  }
}

// Brings one record into the account and decides between adding, updating and removing. A record
// covers just the speculation or the hedge part of a position, so the part is written first and
// the totals of the whole position then decide whether it survives. The flags added and updated
// are only ever set here, never reset, because the caller gathers them over the whole batch.
void VirtualAccountManager::ApplyPushedPosition(VirtualAccount& account, const InvestorPositionField& record,
                                                InstrumentManager* instruments, bool& added, bool& updated) {
  const bool speculation = record.HedgeFlag == '1';
  char instrumentId[sizeof record.InstrumentID + 1];
  CopyText(instrumentId, record.InstrumentID, sizeof record.InstrumentID);
  PositionInfo* p = account.FindPosition(instrumentId, record.Direction);

  // An unknown position with volume 0 has nothing to remove and is dropped without a notice.
  if (p == nullptr) {
    if (record.Volume != 0) {
      AddNewPosition(account, record, instruments);
      added = true;
    }
    return;
  }

  PositionPart part = PositionPart::Of(*p, record.HedgeFlag);
  const bool fullUpdate = record.EntryType == kFullUpdate;
  if (fullUpdate) {
    part.volume = record.Volume;
    part.tasVolume = record.TASPOS;
    // The totals must be recomputed before the test of p->Volume below, which would otherwise
    // still see the volume from before this push.
    PositionPart::RecomputeTotals(*p);
    if (m_events != nullptr) {
      m_events->UpdatePositionMarketValue(*p);
      m_events->UpdatePositionValues(*p);
    }
  }

  // Removal needs both a full update and a total of 0. If the speculation part drops to 0 while
  // hedge lots remain, p->Volume is not 0 and the position is updated. A record with only a frozen
  // volume never removes anything.
  if (p->Volume != 0 || !fullUpdate) {
    if (fullUpdate) {
      p->Direction = record.Direction;
      part.volume = record.Volume;
      part.tasVolume = record.TASPOS;
      part.TakeFigures(record);
      PositionPart::RecomputeTotals(*p);
    }
    // Both kinds of record carry the frozen volume, so this stands outside the full-update branch.
    part.frozenVolume = record.FrozenVolume;
    if (m_events != nullptr) {
      m_events->UpdatePositionMarketValue(*p);
      m_events->UpdatePositionValues(*p);
      if (m_events->IsShownAccount(account.accountId.c_str())) m_events->PostShownPositionChanged(*p);
      PositionList& list = m_events->GetPositionList();
      if (list.Contains(p) && list.IsVisible(p)) m_events->PostPositionChanged(*p);
      m_events->RefreshInstrumentRow(*p);
    }
    // Comes after the totals and values are settled, because the product summary takes its new
    // figures from p.
    if (cachedSummary) PostProductRowUpdated(*p);
    updated = true;
    if (log != nullptr) {
      log->Trace(3, speculation ? "<App> update pos:[%s][%s][%c][%d][%d]" : "<App>update pos:[%s][%s][%c][%d][%d]",
                 account.accountId.c_str(), p->InstrumentID, p->Direction, p->Volume, part.frozenVolume);
    }
  } else {
    // Logged before the removal, which is the last point where p may be read.
    if (log != nullptr) {
      log->Trace(3, speculation ? "<App> delete pos: [%s][%s][%c]" : "<App>delete pos: [%s][%s][%c]",
                 account.accountId.c_str(), p->InstrumentID, p->Direction);
    }
    RemoveEmptiedPosition(account, p);
    // A removal changes the set of rows just as an addition does, so it asks for the same
    // repopulation.
    added = true;
  }

  // Uses the local instrumentId and the record, not p, which may have been removed above. The test
  // looks at the record's own volume, so speculation alerts end even when hedge lots keep the
  // position alive.
  if (speculation && record.Volume == 0 && m_events != nullptr) {
    m_events->EndProfitRatioAlerts(account, instrumentId, record.Direction);
  }
}

// Builds a position from the record, values it, hands it to the account and then shows it to the
// views. The values are computed first so that the rows and summaries made from p start with
// complete figures.
void VirtualAccountManager::AddNewPosition(VirtualAccount& account, const InvestorPositionField& record,
                                           InstrumentManager* instruments) {
  PositionInfo* p = PositionInfo::FromInvestorPosition(record).release();
  if (m_events != nullptr) {
    m_events->UpdatePositionMarketValue(*p);
    m_events->UpdatePositionValues(*p);
  }
  // Must come before the calls below that register p in rows and indexes, so that whatever they
  // refer to already has its owner.
  account.AddPosition(p);  // the account owns it from here
  if (m_events != nullptr) {
    m_events->AddInstrumentRow(*p, account);
    m_events->AddPositionIndex(p);
  }
  if (cachedSummary) PostProductRowAdded(*p, instruments);
  if (log != nullptr) {
    const bool speculation = record.HedgeFlag == '1';
    log->Trace(3, speculation ? "<App>new pos: [%s][%s][%c][%d][%d]" : "<App> new pos: [%s][%s][%c][%d][%d]",
               account.accountId.c_str(), p->InstrumentID, p->Direction,
               speculation ? p->TodayVolume : p->HedgeTodayVolume,
               speculation ? p->FrozenVolume : p->HedgeFrozenVolume);
  }
  if (m_events == nullptr) return;
  if (m_events->IsShownAccount(account.accountId.c_str())) m_events->PostShownPositionChanged(*p);
  PositionList& list = m_events->GetPositionList();
  // The position joins the visible list only when the list is showing this operation account and
  // its own filter accepts p; otherwise the list stays untouched.
  if (list.MatchesAccount(account.accountId.c_str(), kOperationAccounts) && list.MatchesFilter(p)) {
    list.Add(p);
    m_events->PostPositionsCleared();
  }
}

// Takes the position out of the views, the instrument row, the product summary and the index, and
// only then out of the account. The order matters: each of these steps reads p, and the account
// owns it, so account.RemovePosition has to stay last. The caller must not use p afterwards.
void VirtualAccountManager::RemoveEmptiedPosition(VirtualAccount& account, PositionInfo* p) {
  if (m_events != nullptr) {
    if (m_events->IsShownAccount(account.accountId.c_str())) m_events->PostShownPositionRemoved(*p);
    PositionList& list = m_events->GetPositionList();
    if (list.Contains(p)) {
      list.Remove(p->AccountID, p->InstrumentID, p->Direction);
      m_events->PostPositionAdded(*p, 1);
    }
    m_events->RemoveInstrumentRow(*p);
  }
  if (cachedSummary) PostProductRowRemoved(*p);
  if (m_events != nullptr) m_events->RemovePositionIndex(p);
  account.RemovePosition(p);
}

// Recomputes the product margins and volumes of one account for the touched instruments and turns
// changes of the limit flags into alerts. With two touched instruments of one product, the first
// refreshes the figures and alerts, while the second only gets its own position-value check. Needs
// a non-null m_events.
void VirtualAccountManager::RefreshLimitAlerts(VirtualAccount& account,
                                               const std::vector<const InstrumentInfo*>& instruments) {
  // A product's figures and alerts come out the same for each of its
  // instruments, so they are taken once per product.
  std::set<std::string, std::less<>> productsDone;
  for (const InstrumentInfo* instrument : instruments) {
    if (productsDone.count(std::string_view(instrument->ProductID)) != 0) {
      // The value check goes by instrument, so it is still due when the product has already been
      // handled.
      m_events->CheckAccountPositionValue(account.accountId.c_str(), instrument->InstrumentID);
      continue;
    }
    productsDone.emplace(instrument->ProductID);
    PositionLimitState* state = account.FindPositionLimit(instrument->ProductID);
    // A product met for the first time gets a state with no history. It is stored in the account,
    // because the sent marks must last until the next push.
    if (state == nullptr) {
      state = new PositionLimitState;
      CopyText(state->ProductID, instrument->ProductID);
      account.AddPositionLimit(state);
    }
    state->SetMargin(account.GetMarginByProduct(instrument->ProductID));
    state->SetVolume(account.GetVolumeByProduct(instrument->ProductID));
    m_events->CheckAccountPositionValue(account.accountId.c_str(), instrument->InstrumentID);

    // The flags as the risk engine last evaluated them; each alert is raised
    // once and cleared once.
    struct ProductAlert {
      // flag is a copy taken when the table is built, while sent refers back into the state, so
      // setting it is remembered for later pushes.
      bool flag;
      bool& sent;
      int kind;
    };
    const ProductAlert alerts[] = {
        {state->VolumeWarning, state->VolumeWarnSent, kProductVolumeNear},
        {state->MarginWarning, state->MarginWarnSent, kProductMarginNear},
        {state->VolumeExceeded, state->VolumeExceededSent, kProductVolumeReached},
        {state->MarginExceeded, state->MarginExceededSent, kProductMarginReached},
    };
    for (const ProductAlert& alert : alerts) {
      // Acts on changes only. Flag true with sent false raises the alert and sets sent; the next
      // push with flag still true does nothing; once flag is false the alert is cleared and may be
      // raised again later.
      if (alert.flag && !alert.sent) {
        alert.sent = true;
        m_events->RaiseAccountAlert(alert.kind, state->ProductID, account);
      } else if (!alert.flag && alert.sent) {
        alert.sent = false;
        m_events->ClearAccountAlert(alert.kind, state->ProductID, account);
      }
    }
  }

  struct AccountAlert {
    bool holds;
    uint8_t& raised;
    int kind;
  };
  // Both conditions are evaluated once, here. The raised marks live in account.alertFlags, index 0
  // for near and 1 for reached, so the two alerts come and go independently.
  const AccountAlert alerts[] = {
      {account.IsVolumeLimitNear(m_events->GetTotalVolumeNoticePercent()), account.alertFlags[0], kAccountVolumeNear},
      {account.IsVolumeLimitReached(), account.alertFlags[1], kAccountVolumeReached},
  };
  for (const AccountAlert& alert : alerts) {
    if (alert.holds && alert.raised == 0) {
      alert.raised = 1;
      m_events->RaiseAccountAlert(alert.kind, "", account);
    } else if (!alert.holds && alert.raised != 0) {
      alert.raised = 0;
      m_events->ClearAccountAlert(alert.kind, "", account);
    }
  }
}

// Closes the position query by rebuilding everything derived from the positions: the instrument
// summary, the product summary if one is cached, the rows and the indexes. The final notice is
// posted last, when the rebuilt data is in place.
void VirtualAccountManager::OnQryPositionsFinish(InstrumentManager* instruments) {
  if (m_events != nullptr) {
    m_events->PostVirPosQueryFinished();
    m_events->CheckLimitPriceAlerts();
  }
  PositionSummary* instrumentSummary = m_events != nullptr ? m_events->GetInstrumentSummary() : nullptr;
  // Cleared because the loop below adds every position again; without this, positions already
  // counted would be counted twice.
  if (instrumentSummary != nullptr) instrumentSummary->Clear();
  // Rebuilt rather than added to: the positions pushed during the query are
  // in it already, and those of before a re-login are gone from the store.
  if (cachedSummary) cachedSummary = MakeProductSummary(instruments);

  for (const auto& entry : accounts) {
    VirtualAccount& account = *entry.second;
    std::vector<const InstrumentInfo*> held;
    for (const auto& position : account.positions) {
      PositionInfo* p = position.get();
      if (p->Instrument == nullptr) continue;
      AddUnique(held, p->Instrument);
      if (m_events != nullptr) {
        m_events->UpdatePositionValues(*p);
        m_events->AddInstrumentSummaryPosition(*p, account);
        m_events->AddPositionIndex(p);
      }
      if (cachedSummary) {
        // Only posts the row. The rebuilt summary already holds this position, so going through
        // PostProductRowAdded would add its volume and margin a second time.
        PostProductRow(UM_VirPosProductAdd, *p, ProductShortNameOf(*p->Instrument, instruments));
      }
    }
    // The volume checks wait until all positions of the account are processed, and run once per
    // instrument even if it is held long and short.
    if (m_events == nullptr) continue;
    for (const InstrumentInfo* instrument : held) {
      m_events->CheckAccountPositionVolume(account.accountId.c_str(), *instrument);
    }
  }
  if (m_events != nullptr) m_events->PostVirPosChanged(kAfterQuery);
}

// Feeds a new price into whichever summary is in use. A cached product summary takes precedence,
// and the instrument summary is then not touched. The product window is told of every quote, the
// instrument window only when OnInstrumentMarketPrice returns true.
void VirtualAccountManager::OnSummaryMarketPrice(const InstrumentInfo* instrument, const DepthMarketData& quote) {
  if (instrument == nullptr) return;
  if (cachedSummary) {
    cachedSummary->OnProductMarketPrice(instrument->ProductID, instrument->InstrumentID, quote.LastPrice,
                                        instrument->VolumeMultiple);
    if (m_events != nullptr) m_events->PostTotalVirPosMessage(UM_VirPosProductRefresh);
    return;
  }
  PositionSummary* summary = m_events != nullptr ? m_events->GetInstrumentSummary() : nullptr;
  if (summary == nullptr) return;
  if (summary->OnInstrumentMarketPrice(instrument->InstrumentID, quote.LastPrice, instrument->VolumeMultiple)) {
    m_events->PostTotalVirPosMessage(UM_VirPosInstrumentRefresh);
  }
}

// Falls back to the product id when there is no instrument store to ask for a short name.
const char* VirtualAccountManager::ProductShortNameOf(const InstrumentInfo& instrument,
                                                      InstrumentManager* instruments) const {
  return instruments != nullptr ? instruments->GetProductShortName(instrument.ExchangeID, instrument.ProductID)
                                : instrument.ProductID;
}

// Gives 0 when there is no quote yet or nobody to ask, so callers cannot tell a missing price from
// a price of 0.
double VirtualAccountManager::LastPriceOf(const char* instrumentId) const {
  if (m_events == nullptr) return 0;
  const DepthMarketData* market = m_events->GetMarketInfo(instrumentId);
  return market != nullptr ? market->LastPrice : 0;
}

// Sums the positions of all accounts afresh and leaves cachedSummary alone, which lets both the
// query end and BuildProductSummary use it. Positions without an instrument are left out, as the
// product is taken from there.
std::unique_ptr<PositionSummary> VirtualAccountManager::MakeProductSummary(InstrumentManager* instruments) const {
  auto summary = std::make_unique<PositionSummary>();
  for (const auto& entry : accounts) {
    for (const auto& position : entry.second->positions) {
      const PositionInfo& p = *position;
      if (p.Instrument == nullptr) continue;
      summary->AddProductPosition(p.AccountID, p.Instrument, ProductShortNameOf(*p.Instrument, instruments),
                                  p.Direction, p.Volume, p.Margin + p.HedgeMargin, LastPriceOf(p.InstrumentID));
    }
  }
  return summary;
}

// Returns a new summary that the caller owns. With keep false it also switches to product mode and
// stores a copy in cachedSummary, which from then on makes position pushes and quotes maintain it
// and post product rows.
std::unique_ptr<PositionSummary> VirtualAccountManager::BuildProductSummary(InstrumentManager* instruments,
                                                                            bool keep) {
  std::unique_ptr<PositionSummary> built = MakeProductSummary(instruments);
  if (!keep) {
    summaryMode = 1;
    cachedSummary = std::make_unique<PositionSummary>();
    cachedSummary->CopyFrom(*built);
  }
  return built;
}

// Counterpart of BuildProductSummary for instruments. With keep false it drops cachedSummary, so
// later pushes no longer post product rows and quotes go to the instrument summary held by
// m_events.
std::unique_ptr<PositionSummary> VirtualAccountManager::BuildInstrumentSummary(bool keep) {
  auto summary = std::make_unique<PositionSummary>();
  for (const auto& entry : accounts) {
    const VirtualAccount& account = *entry.second;
    for (const auto& position : account.positions) {
      const PositionInfo& p = *position;
      summary->AddInstrumentPosition(account.accountId.c_str(), account.investorName.c_str(), p.InstrumentID,
                                     p.Instrument, p.Direction, p.Volume, LastPriceOf(p.InstrumentID),
                                     p.Margin + p.HedgeMargin);
    }
  }
  if (!keep) {
    summaryMode = 0;
    cachedSummary.reset();
  }
  return summary;
}

// Reads the row's figures from cachedSummary, so the caller must have applied its change there
// first. Both cachedSummary and p.Instrument must be non-null, which the three callers below
// check. Without a registered window no row is built.
void VirtualAccountManager::PostProductRow(uint32_t message, const PositionInfo& p, const char* productName) {
  if (m_events == nullptr || !m_events->IsTotalVirPosWindowRegistered()) return;
  std::unique_ptr<ProductPosUpdate> row = ProductPosUpdate::FromSummary(
      *cachedSummary, p.Instrument->ProductID, p.InstrumentID, p.Direction, productName, false);
  // A row the window did not take is freed here.
  m_events->PostTotalVirPosRow(message, row);
}

void VirtualAccountManager::PostProductRowAdded(const PositionInfo& p, InstrumentManager* instruments) {
  if (!cachedSummary || p.Instrument == nullptr) return;
  const char* productName = ProductShortNameOf(*p.Instrument, instruments);
  cachedSummary->AddProductPosition(p.AccountID, p.Instrument, productName, p.Direction, p.Volume,
                                    p.Margin + p.HedgeMargin, LastPriceOf(p.InstrumentID));
  PostProductRow(UM_VirPosProductAdd, p, productName);
}

// The position is taken out of the summary before the row is posted, so the row shows what remains
// of the product. No product name is passed for removals and changes, only for additions.
void VirtualAccountManager::PostProductRowRemoved(const PositionInfo& p) {
  if (!cachedSummary || p.Instrument == nullptr) return;
  cachedSummary->RemoveProductPosition(p, LastPriceOf(p.InstrumentID));
  PostProductRow(UM_VirPosProductDeleted, p, nullptr);
}

void VirtualAccountManager::PostProductRowUpdated(const PositionInfo& p) {
  if (!cachedSummary || p.Instrument == nullptr) return;
  cachedSummary->ChangeProductPosition(p, LastPriceOf(p.InstrumentID));
  PostProductRow(UM_VirPosProductChanged, p, nullptr);
}

// Collects the products changed since the last call and resets their marks, so each change is
// handed out once. A second call with nothing new in between returns an empty tree, whereas
// nullptr means that no product summary is cached.
std::unique_ptr<PositionTree> VirtualAccountManager::TakeChangedProductRows() {
  if (!cachedSummary) return nullptr;
  auto tree = std::make_unique<PositionTree>();
  for (const auto& entry : cachedSummary->GetProductMap()) {
    ProductPositionSummary& product = *entry.second;
    if (!product.Changed) continue;
    product.Changed = false;
    auto node = std::make_unique<ProductNode>();
    node->ProductID = product.ProductID;
    node->LongMarketValue = product.LongMarketValue;
    node->ShortMarketValue = product.ShortMarketValue;
    for (char side : {'0', '1'}) {
      std::vector<InstrumentNode>& rows = IsLongSide(side) ? node->LongInstruments : node->ShortInstruments;
      // Only changed instruments get a row, while the product's two market values above are its
      // full totals.
      for (const auto& instrumentEntry : product.GetInstruments(side)) {
        InstrumentPositionSummary& instrument = *instrumentEntry.second;
        if (!instrument.Changed) continue;
        instrument.Changed = false;
        InstrumentNode& row = rows.emplace_back();
        row.InstrumentID = instrument.InstrumentID;
        row.Direction = side;
        row.MarketValue = instrument.GetMarketValue(side);
      }
    }
    tree->Products.push_back(std::move(node));
  }
  return tree;
}

// Builds long and short nodes for each changed instrument, with the market value of each account
// below them. Returns nullptr when there is no instrument summary.
std::unique_ptr<PositionTree> VirtualAccountManager::TakeChangedInstrumentRows() {
  const PositionSummary* summary = m_events != nullptr ? m_events->GetInstrumentSummary() : nullptr;
  if (summary == nullptr) return nullptr;
  auto tree = std::make_unique<PositionTree>();
  for (const auto& entry : summary->GetInstrumentMap()) {
    const InstrumentPositionSummary& instrument = *entry.second;
    if (!instrument.Changed) continue;
    // Both sides are emitted for a changed instrument, so a side that no account holds yields a
    // node without accounts.
    for (char side : {'0', '1'}) {
      auto node = std::make_unique<InstrumentNode>();
      node->InstrumentID = instrument.InstrumentID;
      node->Direction = side;
      node->MarketValue = instrument.GetMarketValue(side);
      for (const auto& accountEntry : instrument.GetAccounts(side)) {
        AccountValueEntry& account = node->Accounts.emplace_back();
        account.AccountID = accountEntry.second->AccountID;
        account.Value = accountEntry.second->MarketValue;
      }
      tree->Instruments.push_back(std::move(node));
    }
  }
  return tree;
}
