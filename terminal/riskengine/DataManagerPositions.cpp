// Positions of both stores: pushes, the answers of position queries and the
// risk kinds the full operation-account answer raises.
#include <cstring>
#include <set>
#include <string>

#include "DataManager.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "KVMonitorFlags.h"
#include "PositionInfo.h"
#include "PositionLimitState.h"
#include "PositionList.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

namespace {
// The length is bounded by the array because a field filled to its last byte has no terminator to
// stop at.
template <size_t N>
std::string BoundedText(const char (&text)[N]) {
  return std::string(text, strnlen(text, N));
}

// Such a record carries a frozen volume and nothing else of use. Passing it to ApplyRecord would
// overwrite the position's volume, margin and prices.
bool IsFrozenOnly(const InvestorPositionField& record) {
  return record.EntryType == KVPositionEntryType::FrozenVolumeOnly;
}

// Flag '1' selects the speculation part of a position; any other value is treated as hedge by the
// functions below.
bool IsSpeculation(const InvestorPositionField& record) { return record.HedgeFlag == '1'; }

// The record's part: volumes, margin and prices; then the totals of both parts.
void ApplyRecord(PositionInfo& position, const InvestorPositionField& record) {
  if (IsSpeculation(record)) {
    position.SpecVolume = record.Volume;
    position.SpecTasVolume = record.TASPOS;
    position.TodayVolume = record.todayvol;
    position.Margin = record.Margin;
    position.OpenPrice = record.priceByVol;
    position.PositionPrice = record.price;
  } else {
    position.HedgeVolume = record.Volume;
    position.HedgeTasVolume = record.TASPOS;
    position.HedgeTodayVolume = record.todayvol;
    position.HedgeMargin = record.Margin;
    position.HedgeOpenPrice = record.priceByVol;
    position.HedgePositionPrice = record.price;
  }
  // Summed anew from both parts, so a repeated record does not count twice. With 3 speculation
  // lots, a hedge record of 2 gives 5, and a later hedge record of 4 gives 7, not 9.
  position.Volume = position.SpecVolume + position.HedgeVolume;
  position.TasVolume = position.SpecTasVolume + position.HedgeTasVolume;
}

// Kept apart from ApplyRecord so that a record with just a frozen volume can be applied alone. The
// other part's frozen volume is left as it is.
void ApplyFrozen(PositionInfo& position, const InvestorPositionField& record) {
  (IsSpeculation(record) ? position.FrozenVolume : position.HedgeFrozenVolume) = record.FrozenVolume;
}

// A long option holds no margin of its own in the operation and single answers.
void ZeroLongNonFuturesMargin(InvestorPositionField& record, const InstrumentInfo& instrument) {
  // Changes the record itself, so it has to run before the record is applied or a position is
  // built from it.
  if (!instrument.IsFutures() && record.Direction == '0') record.Margin = 0;
}
}  // namespace

// Adds a new position to the displayed list if it fits the list's account and filter. The callers
// here pass kind 0 for operation accounts and 1 for real accounts.
void DataManager::AddToPositionList(PositionInfo& position, int32_t kind) {
  if (!m_positionList) return;
  if (m_positionList->MatchesAccount(position.AccountID, kind) && m_positionList->MatchesFilter(&position)) {
    m_positionList->Add(&position);
    PostPositionAppended();
  }
}

void DataManager::RefreshProductLimit(VirtualAccount& account, const char* productId) {
  // The limit entry is made at the product's first position and handed to the account, which finds
  // it again on later calls. Call this after the position is stored, since the sums are taken from
  // the account's positions.
  PositionLimitState* limit = account.FindPositionLimit(productId);
  if (limit == nullptr) {
    limit = new PositionLimitState();
    std::strncpy(limit->ProductID, productId, sizeof limit->ProductID - 1);
    account.AddPositionLimit(limit);
  }
  // Whole figures: adding each answered position's margin would count it again
  // with every repeated answer.
  limit->SetMargin(account.GetMarginByProduct(productId));
  limit->SetVolume(account.GetVolumeByProduct(productId));
}

// Raises the risk kinds of one account after a full answer, first per product, then for the
// account as a whole, and last sends its refreshed money. It relies on the limits that
// RefreshProductLimit has filled.
void DataManager::RaiseAnsweredAccountRisks(VirtualAccount& account) {
  CheckAccountPositionMargin(account);
  // The four product checks are independent, so one product can raise several kinds in one pass,
  // for instance a margin warning (9) and an exceeded volume (4). The matching sent mark is set
  // before each post.
  for (const auto& limit : account.positionLimits) {
    limit->Evaluate(ProductWarnVolumePercent, ProductWarnMarginPercent);
    if (limit->VolumeWarning) {
      limit->SetVolumeWarnSent(true);
      PostRiskHappen(8, limit->ProductID, account);
    }
    if (limit->MarginWarning) {
      limit->SetMarginWarnSent(true);
      PostRiskHappen(9, limit->ProductID, account);
    }
    if (limit->VolumeExceeded) {
      limit->SetVolumeExceededSent(true);
      PostRiskHappen(4, limit->ProductID, account);
    }
    if (limit->MarginExceeded) {
      limit->SetMarginExceededSent(true);
      PostRiskHappen(3, limit->ProductID, account);
    }
  }
  // Reached excludes near: an account at its margin limit raises kind 11 and not 13 as well.
  // Volume follows the same pattern below with kinds 12 and 14, independently of margin.
  if (account.IsMarginLimitReached()) {
    account.SetFlag10(1);
    PostRiskHappen(11, "", account);
  } else if (account.IsMarginLimitNear(AccountWarnMarginPercent)) {
    account.SetFlag11(1);
    PostRiskHappen(13, "", account);
  }
  if (account.IsVolumeLimitReached()) {
    account.SetFlag9(1);
    PostRiskHappen(12, "", account);
  } else if (account.IsVolumeLimitNear(AccountWarnVolumePercent)) {
    account.SetFlag8(1);
    PostRiskHappen(14, "", account);
  }
  SumNetOpenValue(account);
  PostVirAccMoney(account);
}

void DataManager::ReciveRtnPos(AdmMsg& message) {
  LogApp("ReciveRtnPos", "-");
  std::unique_ptr<InvestorPositionMap> positions = message.Payload.Take<InvestorPositionMap>();
  if (positions && VirAccounts) {
    // Marked before the push is applied, for every account it names. The window message after this
    // block goes out even when the push held no positions.
    for (const auto& entry : positions->Accounts()) MarkAccountChanged(entry.first);
    VirAccounts->OnRtnPositions(positions->Accounts(), Instruments);
  }
  PostTo(VirAccWnd, UM_VirAccDataChanged);
}

void DataManager::ReciveRtnRealPos(AdmMsg& message) {
  std::unique_ptr<InvestorPositionMap> positions = message.Payload.Take<InvestorPositionMap>();
  if (positions && RealAccounts) RealAccounts->OnRtnPositions(positions->Accounts());
}

// Applies a full answer for operation accounts record by record, updating or creating positions,
// and judges the account risks once at the end. A bad record is traced and skipped, and the rest
// are still applied.
void DataManager::ReciveRspVirPos(AdmMsg& message) {
  LogApp("ReciveRspVirPos", "-");
  PositionQueryList* records = message.Payload.Get<PositionQueryList>();
  if (records == nullptr || !VirAccounts || !Instruments) return;
  // Keyed by investor, so an account with twenty records is evaluated once after the loop and not
  // twenty times on half-loaded figures.
  std::map<std::string, VirtualAccount*> answered;
  for (InvestorPositionField& record : *records) {
    const std::string investor = BoundedText(record.InvestorID);
    const std::string instrumentId = BoundedText(record.InstrumentID);
    PostMarketInstrument(instrumentId.c_str());
    VirtualAccount* account = VirAccounts->GetVirtualAccount(investor.c_str());
    if (account == nullptr) {
      Trace(1, "<Error> adm pVirtualAccount is null[%s]", investor.c_str());
      continue;
    }
    // Entered before the record's own checks, so the account is still evaluated at the end if its
    // records are then skipped for a negative volume or an unknown instrument.
    answered.emplace(investor, account);
    MarkAccountChanged(investor);
    // Zero passes this test, so a record can set an existing part back to nothing; just negative
    // volumes are refused.
    if (record.Volume < 0) {
      Trace(1, "<Error>  pMonitorPosition volume < 0 [InvestorID:%s][InstrumentID:%s][Volume:%d]", investor.c_str(),
            instrumentId.c_str(), record.Volume);
      continue;
    }
    InstrumentInfo* instrument = Instruments->FindInstrument(instrumentId.c_str());
    if (instrument == nullptr) {
      Trace(1, "<Error> adm no find InstrumentInfo [%s][%s]", investor.c_str(), instrumentId.c_str());
      continue;
    }
    ZeroLongNonFuturesMargin(record, *instrument);
    PositionInfo* position = account->FindPosition(instrumentId.c_str(), record.Direction);
    if (position != nullptr) {
      Trace(3, "<App> adm Updata position: [%s][%s][%c][%d][%d][%d]", investor.c_str(), instrumentId.c_str(),
            record.Direction, record.Volume, record.FrozenVolume, record.EntryType);
      // The frozen volume is applied in both cases, while the rest is left alone for a frozen-only
      // record. The values below are then recomputed from the result.
      if (!IsFrozenOnly(record)) ApplyRecord(*position, record);
      ApplyFrozen(*position, record);
      UpdatePositionMarketValue(*position);
      UpdatePositionValues(*position);
    } else {
      position = PositionInfo::FromInvestorPosition(record).release();
      // Values are computed before the position joins the account and the list, so neither gets it
      // with unset figures.
      UpdatePositionMarketValue(*position);
      UpdatePositionValues(*position);
      account->AddPosition(position);
      AddToPositionList(*position, 0);
      Trace(3, "<App> adm qry new pos: [%s][%s][%c][%d][%d]", position->AccountID, position->InstrumentID,
            position->Direction, position->Volume, position->FrozenVolume);
    }
    if (IsShownAccount(investor.c_str())) PostShownPositionChanged(*position);
    // Runs once the position is updated or added, since the product's margin and volume are summed
    // over what the account holds at that moment.
    RefreshProductLimit(*account, BoundedText(record.ProductID).c_str());
    CheckPositionValue(investor.c_str(), instrumentId.c_str());
  }
  for (auto& [id, account] : answered) RaiseAnsweredAccountRisks(*account);
}

void DataManager::ReciveRspRealPos(AdmMsg& message) {
  std::unique_ptr<PositionQueryList> records = message.Payload.Take<PositionQueryList>();
  if (!records || !RealAccounts) return;
  for (const InvestorPositionField& record : *records) {
    const std::string investor = BoundedText(record.InvestorID);
    const std::string broker = BoundedText(record.BrokerID);
    const std::string instrumentId = BoundedText(record.InstrumentID);
    // Real accounts are found by investor and broker together, unlike operation accounts, for
    // which the investor id is enough.
    RealAccount* account = RealAccounts->GetRealAccount(investor.c_str(), broker.c_str());
    if (account == nullptr) {
      Trace(1, "<Error>  pRealAccount is null");
      continue;
    }
    PositionInfo* position = account->GetPosition(instrumentId.c_str(), record.Direction);
    if (position != nullptr) {
      if (!IsFrozenOnly(record)) {
        // Net volumes are kept as running totals, so just the difference is passed on: a position
        // going from 5 to 8 lots adds 3, and one going from 8 to 6 adds -2.
        const int before = position->Volume;
        ApplyRecord(*position, record);
        ApplyFrozen(*position, record);
        position->UpdateOpenValue();
        RealAccounts->AddNetVolume(position->InstrumentID, position->ProductID, position->Direction,
                                   position->Volume - before);
      } else {
        // A frozen-only record leaves the volume unchanged, so the net volume and the open value
        // need no update.
        ApplyFrozen(*position, record);
      }
      continue;
    }
    position = PositionInfo::FromInvestorPosition(record).release();
    // On refusal the pointer is already invalid, so the net volume, the index and the list must
    // come after this test.
    if (!account->AddPosition(position)) continue;  // freed by the account
    RealAccounts->AddNetVolume(position->InstrumentID, position->ProductID, position->Direction, position->Volume);
    AddPositionIndex(position);
    AddToPositionList(*position, 1);
  }
}

// Applies the answer for a single operation-account position. It refreshes the product limit and
// checks this position, but does not run the full set of account risks that ReciveRspVirPos
// raises.
void DataManager::ReciveQrysinglePos(AdmMsg& message) {
  InvestorPositionField* record = message.Payload.Get<InvestorPositionField>();
  if (record == nullptr || !VirAccounts || !Instruments) return;
  const std::string investor = BoundedText(record->InvestorID);
  const std::string instrumentId = BoundedText(record->InstrumentID);
  LogApp("ReciveQrysinglePos", "ves:%s,Ins:%s,dir:%c,vol:%d", investor.c_str(), instrumentId.c_str(),
         record->Direction, record->Volume);
  VirtualAccount* account = VirAccounts->GetVirtualAccount(investor.c_str());
  // A volume of zero or less ends here, before the account is marked as changed, so such an answer
  // leaves the stored position as it was.
  if (account == nullptr || record->Volume <= 0) return;
  MarkAccountChanged(investor);
  InstrumentInfo* instrument = Instruments->FindInstrument(instrumentId.c_str());
  if (instrument == nullptr) {
    Trace(1, "<Error> no find InstrumentInfo [%s][%s]", investor.c_str(), instrumentId.c_str());
    return;
  }
  ZeroLongNonFuturesMargin(*record, *instrument);
  if (PositionInfo* position = account->FindPosition(instrumentId.c_str(), record->Direction)) {
    ApplyRecord(*position, *record);
  } else {
    position = PositionInfo::FromInvestorPosition(*record).release();
    account->AddPosition(position);
    AddToPositionList(*position, 0);
    Trace(3, "<App>qry new pos: [%s][%s][%c][%d][%d]", position->AccountID, position->InstrumentID,
          position->Direction, position->Volume, position->FrozenVolume);
  }
  RefreshProductLimit(*account, BoundedText(record->ProductID).c_str());
  // Follows the limit refresh, so that the margin check sees the account with this position
  // already counted.
  CheckAccountPositionMargin(*account);
  CheckPositionValue(investor.c_str(), instrumentId.c_str());
}

void DataManager::ReciveRspSingleRealPos(AdmMsg& message) {
  // Taken, so the record is freed on every path.
  std::unique_ptr<InvestorPositionField> record = message.Payload.Take<InvestorPositionField>();
  if (!record || !RealAccounts || !Instruments) return;
  const std::string investor = BoundedText(record->InvestorID);
  const std::string instrumentId = BoundedText(record->InstrumentID);
  RealAccount* account = RealAccounts->GetRealAccount(investor.c_str(), BoundedText(record->BrokerID).c_str());
  if (account == nullptr) return;
  if (record->Volume <= 0) {
    Trace(1, "<Error>  pMonitorPosition volume <= 0");
    return;
  }
  InstrumentInfo* instrument = Instruments->FindInstrument(instrumentId.c_str());
  if (instrument == nullptr) return;
  ZeroLongNonFuturesMargin(*record, *instrument);
  if (PositionInfo* position = account->GetPosition(instrumentId.c_str(), record->Direction)) {
    // The volume is read before the record is applied, so the net volume moves by the difference.
    // After a frozen-only record the difference is 0.
    const int before = position->Volume;
    if (!IsFrozenOnly(*record)) ApplyRecord(*position, *record);
    ApplyFrozen(*position, *record);
    RealAccounts->AddNetVolume(position->InstrumentID, position->ProductID, position->Direction,
                               position->Volume - before);
    return;
  }
  // A position re-queried after its account's positions were dropped: indexed
  // and counted again, so that quotes revalue it and the net volumes are whole.
  PositionInfo* position = PositionInfo::FromInvestorPosition(*record).release();
  if (!account->AddPosition(position)) return;  // freed by the account
  RealAccounts->AddNetVolume(position->InstrumentID, position->ProductID, position->Direction, position->Volume);
  AddPositionIndex(position);
  AddToPositionList(*position, 1);
}

// Closes the position query of the operation accounts, handing over the instruments as the pushes
// in ReciveRtnPos do.
void DataManager::ReciveQryPosFinish(AdmMsg&) {
  LogApp("ReciveQryPosFinish", "%s", "");
  if (VirAccounts) VirAccounts->OnQryPositionsFinish(Instruments);
}

void DataManager::ReciveQryRealPosFinish(AdmMsg&) {
  // The summary is rebuilt once at the end of the query, not after each answered record.
  if (RealAccounts) RealAccounts->RefreshPositionSummary();
}
