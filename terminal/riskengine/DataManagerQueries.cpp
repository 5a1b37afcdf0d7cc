// The views' settings and their questions about accounts that only the data
// manager's own stores can answer; each answer is a new copy for the asker.
#include <cstring>

#include "AccountValueMaps.h"
#include "DataManager.h"
#include "InstrumentInfo.h"
#include "PositionInfo.h"
#include "PositionSnapshot.h"
#include "PositionSummary.h"
#include "PositionTree.h"
#include "ProductInstrumentIndex.h"
#include "ProductLimitRisk.h"
#include "PublicData.h"
#include "RealAccountManager.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

namespace {
// FindQueriedAccount passes the requested id as the only argument, so a format given to it needs
// exactly one %s.
constexpr char kNoAccountError[] = "<error> no find acc [%s]";
}  // namespace

// True only for the virtual kind. With a real account or a group on show, UpdatePositionsOnQuote
// therefore posts no position updates, and the view gets them from ReciveRtnMarketPrice alone. The
// id comparison is case-sensitive.
bool DataManager::IsShownAccount(const char* accountId) const {
  return ShownAccountKind == 0 && accountId != nullptr && std::strcmp(ShownAccountId.c_str(), accountId) == 0;
}

// An account without positions still gives a snapshot with its id in Text, so the view can show it
// as empty.
std::unique_ptr<PositionSnapshot> DataManager::SnapshotOf(const VirtualAccount& account) const {
  auto snapshot = std::make_unique<PositionSnapshot>();
  snapshot->Text = account.accountId;
  for (const auto& position : account.positions) snapshot->AddCopy(*position);
  return snapshot;
}

// A missing account store is treated like an unknown id: logged under the message type's name and
// returned as null. The result is borrowed from VirAccounts and is not the caller's to delete.
VirtualAccount* DataManager::FindQueriedAccount(const AdmMsg& message, const char* errorFormat) {
  VirtualAccount* account = VirAccounts ? VirAccounts->GetVirtualAccount(message.Text.c_str()) : nullptr;
  if (account == nullptr) LogError(AdmMsgTypeName(message.Type), errorFormat, message.Text.c_str());
  return account;
}

void DataManager::HanChangeAccInfo(AdmMsg& message) {
  // The selection is stored before any test, so it takes effect even if no window is set or the
  // account is not found. For kinds 1 and 2 that is all that happens here; no snapshot is posted.
  ShownAccountKind = message.Id;
  ShownAccountId = message.Text;
  if (ShownAccountKind != 0 || AccInfoWnd == 0) return;
  VirtualAccount* account = FindQueriedAccount(message, "<Error> no find acc [%s]");
  if (account == nullptr) return;
  auto snapshot = SnapshotOf(*account);
  PostTo(AccInfoWnd, UM_RspAccountPositions, snapshot);
}

void DataManager::HanSetGlConfig(AdmMsg& message) {
  AccountWarnVolumePercent = message.Int1;
  AccountWarnMarginPercent = message.Int2;
}

void DataManager::HanSetRiskConfig(AdmMsg& message) {
  ProductWarnVolumePercent = message.Int1;
  ProductWarnMarginPercent = message.Int2;
}

// Without an account store the window still gets a summary, only with no accounts in it. Each
// account copy holds the id, the group and the positions; its other members keep their constructed
// values.
void DataManager::HanReqAllAccount(AdmMsg& message) {
  auto summary = std::make_unique<PositionSummary>();
  summary->Name = message.Text;
  if (VirAccounts) {
    for (const auto& [id, account] : VirAccounts->GetAccounts()) {
      auto copy = std::make_shared<VirtualAccount>(m_log.load(std::memory_order_relaxed));
      copy->accountId = account->accountId;
      // The frame's position check sums the accounts by product group.
      copy->groupId = account->groupId;
      copy->groupName = account->groupName;
      for (const auto& position : account->positions) {
        auto positionCopy = std::make_unique<PositionInfo>();
        positionCopy->CopyFrom(*position);
        // AddPosition takes a raw pointer, so the unique_ptr has to give up its hold here.
        copy->AddPosition(positionCopy.release());
      }
      summary->Accounts[id] = std::move(copy);
    }
  }
  PostTo(message.ReplyWnd, UM_AllAccountSnapshot, summary);
}

void DataManager::HanReqClearSpecPos(AdmMsg& message) {
  VirtualAccount* account = FindQueriedAccount(message, kNoAccountError);
  if (account == nullptr) return;
  auto snapshot = SnapshotOf(*account);
  PostTo(message.ReplyWnd, UM_ClearSpecPosData, snapshot);
}

// The snapshot is the same unfiltered one that HanReqClearSpecPos builds. Only the window message
// id tells the receiver which of the two it asked for.
void DataManager::HanReqClearHedgePos(AdmMsg& message) {
  VirtualAccount* account = FindQueriedAccount(message, kNoAccountError);
  if (account == nullptr) return;
  auto snapshot = SnapshotOf(*account);
  PostTo(message.ReplyWnd, UM_ClearHedgePosData, snapshot);
}

// The answer holds the account id and the number of positions, not the positions themselves.
void DataManager::HanReqStopProfitClose(AdmMsg& message) {
  VirtualAccount* account = FindQueriedAccount(message, kNoAccountError);
  if (account == nullptr) return;
  auto risk = std::make_unique<ProductLimitRisk>();
  risk->AccountID = account->accountId;
  risk->Count = account->GetPositionCount();
  PostTo(message.ReplyWnd, UM_StopProfitCloseData, risk);
}

void DataManager::HanReqAccountPos(AdmMsg& message) {
  VirtualAccount* account = FindQueriedAccount(message, kNoAccountError);
  if (account == nullptr) return;
  auto snapshot = SnapshotOf(*account);
  // HanChangeAccInfo posts this same window message without setting a cookie; here the asker gets
  // its own back.
  snapshot->Cookie = message.Cookie;
  PostTo(message.ReplyWnd, UM_RspAccountPositions, snapshot);
}

void DataManager::HanReqHeldInstruments(AdmMsg& message) {
  // Keyed by instrument id, so an instrument held by both real and virtual accounts appears once.
  std::map<std::string, InstrumentInfo*> held;
  if (RealAccounts) RealAccounts->CollectPositionInstruments(held);
  if (VirAccounts) VirAccounts->CollectPositionInstruments(held);
  auto index = std::make_unique<ProductInstrumentIndex>();
  for (const auto& [instrumentId, instrument] : held) {
    if (instrument == nullptr) continue;
    // Groups by product: held codes cu2405 and cu2406 with ProductID cu both end up under
    // Products["cu"].
    index->Products[instrument->ProductID][instrumentId] = instrument;
  }
  PostTo(message.ReplyWnd, UM_HeldInstruments, index);
}

void DataManager::HanReqVirAccRatios(AdmMsg& message) {
  auto maps = std::make_unique<AccountValueMaps>();
  if (VirAccounts) VirAccounts->CollectNetMarginRatios(maps->FirstMap);
  PostTo(message.ReplyWnd, UM_VirAccRatios, maps);
}

void DataManager::HanReqGroupPos(AdmMsg& message) {
  // Take moves the filter out of the message. If there is none, an empty map is still posted, so
  // the window gets an answer either way.
  std::unique_ptr<GroupedPositionFilter> filter = message.Payload.Take<GroupedPositionFilter>();
  auto groups = std::make_unique<GroupedPositionMap>();
  if (filter) {
    if (VirAccounts) VirAccounts->SelectGroupedPositions(*groups, *filter);
    if (RealAccounts) RealAccounts->SelectGroupedPositions(*groups, *filter);
  }
  PostTo(message.ReplyWnd, UM_GroupPositions, groups);
}

void DataManager::HanSetServerTime(AdmMsg& message) {
  if (!SharedData) return;
  // Compared before the new time is stored; afterwards the two would be equal and no full pass
  // would be requested. With 100 stored, the times 100, 101, 101 request one pass.
  const bool newSecond = SharedData->LoadServerTime() != static_cast<time_t>(message.Time);
  SharedData->StoreServerTime(message.Time);
  // Windows open and close, and the plan in force changes, with the time.
  if (newSecond) RequestFullPass();
}

void DataManager::HanReqVirAccData(AdmMsg& message) {
  // Cleared so that the next quote handled by ReciveRtnMarket posts a change notice again.
  VirAccDataChanged = 0;
  std::unique_ptr<AccountValueMaps> maps =
      VirAccounts ? VirAccounts->CollectExposureValues() : std::make_unique<AccountValueMaps>();
  PostTo(message.ReplyWnd, UM_VirAccData, maps);
}

void DataManager::HanReqRealPosProductRefresh(AdmMsg& message) {
  if (!RealAccounts) return;
  std::unique_ptr<PositionTree> rows = RealAccounts->TakeChangedSummaryRows();
  if (rows) PostTo(message.ReplyWnd, UM_RealPosProductRefresh, rows);
}
