// The subject of the positions pane: an operation account, a fund account or
// a product group coming in, the snapshot and the position queries that
// concern it, and the market view's registration of its instruments.
#include <algorithm>
#include <set>
#include <unordered_set>

#include "AccountInfoQueue.h"
#include "CAccountInfoView.h"
#include "CKelvoReportColumn.h"
#include "CMarketInfoView.h"
#include "Kelvo_String.h"
#include "MainFrameServices.h"
#include "PositionInfo.h"
#include "PositionQueryTexts.h"
#include "PositionSnapshot.h"
#include "PostWndMessage.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RealGroup.h"
#include "VirtualAccount.h"
#include "WndMessageIds.h"

namespace {

// The columns an operation account shows whatever the user hid for a fund account.
constexpr PositionColumns::Column kOperationColumns[] = {
    PositionColumns::TodayVolume,   PositionColumns::YesterdayVolume, PositionColumns::OpenPrice,
    PositionColumns::PositionPrice, PositionColumns::PositionProfit,  PositionColumns::MarketValue,
    PositionColumns::ExposureValue, PositionColumns::FloatProfit,     PositionColumns::FrozenVolume,
};

}  // namespace

// Tells the queue which subject is now shown, by kind and id; without a queue nothing happens.
void CAccountInfoView::ChangeSubject(int kind, const char* id) {
  if (m_ctx.queue != nullptr) m_ctx.queue->ChangeAccInfo(kind, id);
}

// The texts are cleared first and the controls notified once afterwards, so both edits change
// together.
void CAccountInfoView::EmptyCloseEdits() {
  FindControl(IdInstrumentBox)->text.clear();
  FindControl(IdVolumeEdit)->text.clear();
  NotifyControls();
}

// The account arrives as an integer and kind alone decides which type it is cast to, so the sender
// must pair them correctly. An operation account only gets an empty grid here and waits for its
// snapshot, whereas a fund account is filled at once from the store.
void CAccountInfoView::OnReciveShowAccountInfo(intptr_t account, intptr_t kind) {
  Log(3, "<App> OnReciveShowAccountInfo [%d]", static_cast<int>(kind));
  std::string title;
  if (kind == kOperationAccountKind && account != 0) {
    auto* shown = reinterpret_cast<VirtualAccount*>(account);
    m_pShownVirtual = shown;
    ChangeSubject(AccountInfoQueue::kOperationAccount, shown->accountId.c_str());
    ApplyForceCloseRight();
    Log(3, "<App> accountinfo vew recive show info virtual [%s]", shown->accountId.c_str());
    m_pShownReal = nullptr;
    m_pShownGroup = nullptr;
    // The snapshot belongs to the subject shown before; kept, it would let a rebuild bring that
    // account's rows back.
    m_snapshot.reset();
    RebuildCancelTimes(*shown, true);
    // The new rows come later, when OnRspAccountPositions receives the snapshot for this account.
    ClearPositionRows();
    // A column missing from the layout is null and is passed over. The fund branch does not hide
    // these columns again.
    for (PositionColumns::Column column : kOperationColumns)
      if (CKelvoReportColumn* found = m_columns[column]) found->SetVisible(true);
    title = kAccountTitle + std::string(shown->accountId.c_str());
  } else if (kind == kFundAccountKind && account != 0) {
    SetControlEnabled(IdForceClose, false);
    SetControlEnabled(IdClearAll, false);
    auto* shown = reinterpret_cast<RealAccount*>(account);
    m_pShownReal = shown;
    ChangeSubject(AccountInfoQueue::kFundAccount, shown->accountId.c_str());
    Log(3, "<App> accountinfo vew recive show info real [%s]", shown->accountId.c_str());
    // Must be null before RebuildFundPositions, because CellInputs tests the operation account
    // first and would otherwise value the fund's rows with the other account's equity.
    m_pShownVirtual = nullptr;
    m_pShownGroup = nullptr;
    m_snapshot.reset();
    RebuildCancelTimes(*shown, false);
    RebuildFundPositions();
    RegisterFundInstruments();
    title = kAccountTitle + std::string(shown->accountId.c_str());
  }
  // An index remembered from the previous subject means nothing among the new rows.
  m_nSelectedRow = 0;
  SetTitle(title);
  EmptyCloseEdits();
}

// Shows a group either as summed rows or, with a single member, as that fund account. Both close
// buttons are disabled in each case, as for a fund account.
void CAccountInfoView::OnReciveShowGroupInfo(RealGroup* group) {
  SetControlEnabled(IdForceClose, false);
  SetControlEnabled(IdClearAll, false);
  if (group == nullptr || group->m_vecMembers.empty()) return;
  const std::string title = kGroupTitle + std::string(group->m_strGroupName.c_str());
  m_snapshot.reset();
  if (group->m_vecMembers.size() == 1) {
    // One member is shown as that fund account under the group's title.
    RealAccount* member = group->m_vecMembers.front();
    // With the group pointer null, later updates take the fund account's path, and the group
    // handlers return at once.
    m_pShownGroup = nullptr;
    m_pShownReal = member;
    m_pShownVirtual = nullptr;
    RebuildCancelTimes(*member, false);
    RebuildFundPositions();
    RegisterFundInstruments();
    SetTitle(title);
    EmptyCloseEdits();
    ChangeSubject(AccountInfoQueue::kFundAccount, member->accountId.c_str());
    return;
  }
  m_pShownVirtual = nullptr;
  m_pShownReal = nullptr;
  // Set before the two rebuilds, since RebuildGroupPositions and CellInputs read the members from
  // it.
  m_pShownGroup = group;
  RebuildGroupCancelTimes();
  RebuildGroupPositions();
  SetTitle(title);
  EmptyCloseEdits();
  ChangeSubject(AccountInfoQueue::kProductGroup, group->m_strGroupName.c_str());
}

// A change in one member rebuilds the whole group, as each row may sum several members. Members
// are matched by account id, not by address, so a different object with the same id counts too.
void CAccountInfoView::OnReciveRealPositionsUpdated(const RealAccount* account) {
  if (account == nullptr || m_pShownGroup == nullptr) return;
  const std::vector<RealAccount*>& members = m_pShownGroup->m_vecMembers;
  const bool member = std::any_of(members.begin(), members.end(), [account](const RealAccount* candidate) {
    return candidate != nullptr && candidate->accountId == account->accountId;
  });
  if (!member) return;
  RebuildGroupCancelTimes();
  RebuildGroupPositions();
}

void CAccountInfoView::OnRspAccountPositions(std::unique_ptr<PositionSnapshot> snapshot) {
  // Another account's snapshot goes with its copies.
  if (snapshot == nullptr || m_pShownVirtual == nullptr || snapshot->Text != m_pShownVirtual->accountId) return;
  // Stored before the rebuild, which reads m_snapshot and not an argument. The registration after
  // it goes by the account's own position list instead.
  m_snapshot = std::move(snapshot);
  RebuildOperationPositions();
  RegisterOperationInstruments();
}

void CAccountInfoView::OnReqQryInvestorPosition(std::unique_ptr<PositionQueryTexts> texts) {
  if (texts == nullptr) return;
  bool cleared = false;
  // An operation account is cleared only when the query names no account; a query that names one
  // leaves its positions and rows alone.
  if (m_pShownVirtual != nullptr && texts->AccountID[0] == '\0') {
    m_pShownVirtual->ClearPositionsAndLimits();
    cleared = true;
  } else if (m_pShownReal != nullptr) {
    // A query for another account or broker must not empty the one on show, so both ids have to
    // match.
    if (m_pShownReal->accountId != texts->AccountID || m_pShownReal->brokerId != texts->BrokerID) return;
    // The lots leave the store's totals with their positions, so the answer counts them once.
    if (m_ctx.fundAccounts != nullptr)
      for (const auto& held : m_pShownReal->GetPositions()) {
        const PositionInfo& position = *held.second;
        // Adding the negated volume takes the lots out: a position of 5 lots adds -5, and the
        // answer can then add its 5 again without the total reaching 10.
        m_ctx.fundAccounts->AddNetVolume(position.InstrumentID, position.ProductID, position.Direction,
                                         -position.Volume);
      }
    // Comes after the loop, which still needs each position's instrument, product, direction and
    // volume.
    m_pShownReal->DeletePositions();
    cleared = true;
  }
  if (cleared) ClearPositionRows();
}

// ---- the market view's instruments ----

void CAccountInfoView::RegisterOperationInstruments() {
  if (m_pShownVirtual == nullptr) return;
  // First seen first; the set keeps the look-up for a repeat off the list.
  std::vector<std::string> ids;
  // An instrument held in both directions has two positions but is registered once: positions in
  // A, B, A give the list A, B.
  std::unordered_set<std::string> seen;
  for (const auto& position : m_pShownVirtual->positions)
    if (seen.insert(position->InstrumentID).second) ids.emplace_back(position->InstrumentID);
  RegisterInstruments(ids);
}

void CAccountInfoView::RegisterFundInstruments() {
  if (m_pShownReal == nullptr) return;
  // The set drops repeats as well, but hands the ids over sorted rather than in the order the
  // positions are held.
  std::set<std::string> ids;
  for (const auto& held : m_pShownReal->GetPositions()) ids.insert(held.second->InstrumentID);
  RegisterInstruments(std::vector<std::string>(ids.begin(), ids.end()));
}

void CAccountInfoView::RegisterInstruments(const std::vector<std::string>& ids) {
  CMarketInfoView* market = GetFrame() != nullptr ? GetFrame()->GetMarketView() : nullptr;
  // With no ids there would be no trailing separator to cut off and nothing to register, so no
  // message is posted.
  if (market == nullptr || ids.empty()) return;
  // Each id followed by "|", the last one dropped; lParam tells the market view how many to take.
  auto text = std::make_unique<Kelvo_String>();
  for (const std::string& id : ids) text->sprintf_append("%s|", id.c_str());
  // The ids A and B have made "A|B|" by now; cutting one character leaves "A|B", sent with a count
  // of 2.
  text->truncate_right(1);
  PostWndMessage(market->GetWnd(), UM_RegMDInstrument, text, static_cast<intptr_t>(ids.size()));
}
