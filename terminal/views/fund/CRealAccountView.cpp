/*
 * Sets up and tears down the fund-account pane and keeps its settings and stored layout in step
 * with the view. BuildPane is the entry point: it registers the window, reads the options the rows
 * depend on, makes the account grid and then the batch-group grid, and starts the first refresh
 * timer. Both grids read their columns through ReadGridColumns and find them again through the
 * slot arrays that FillSlots fills, so no slot is usable before that. The Load methods re-read one
 * system setting each into a member flag. Layout writing takes the account grid's layout.
 */
#include "CRealAccountView.h"

#include "BatchAccountGroup.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CDropListDlg.h"
#include "CRealGroupInfoDlg.h"
#include "CommonHelpers.h"
#include "Kelvo_Log.h"
#include "LayoutWriter.h"
#include "MainFrameServices.h"
#include "MonitorApi.h"
#include "MonitorWndSlot.h"
#include "PostWndMessage.h"
#include "PublicData.h"
#include "ReportNotify.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "ReportAlignment.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace {

// The first four are ids of system settings, read through ReadSystemValue; the last is an icon
// number for the 状态 column header.
constexpr int kFrozenOption = 4;
constexpr int kRiskFormulaOption = 5;
constexpr int kBatchShownOption = 11;
constexpr int kGroupPageOption = 13;
constexpr int kStatusHeaderIcon = 3;

}  // namespace

// The panes keep the addresses of the grids, which are therefore declared before them. Both panes
// read the same list, so the batch pane gets a writer that stores nothing and cannot overwrite the
// account grid's layout.
RealAccountGrids::RealAccountGrids()
    : m_accountPane(&m_accountGrid, CRealAccountView::kListId, ReportPaneLayout::ReadLong,
                    ReportPaneLayout::WriteWithRiskAndFlash),
      m_batchPane(&m_batchGrid, CRealAccountView::kListId, ReportPaneLayout::ReadLong, ReportPaneLayout::WriteNothing) {}

CRealAccountView::CRealAccountView(const RealAccountViewContext& context)
    // Flash ends and rows are never numbered 4 or 8, the owners of the view's own timers.
    : ReportPaneView("RealAccount View", context.frame, context.log,
                     {kFlashMs, 1, {kFirstRefreshOwner, kMarketRefreshOwner}}),
      LayoutPaneStyle(&m_accountPane.GetLayout(), &m_batchPane.GetLayout()),
      m_ctx(context) {
  // Only the value 1 turns this off; the context's default of 0 leaves it on.
  m_bServerProfit = context.profitWay != 1;
  GetFlashEnds().SetTimer([this](uint32_t ms, uint32_t owner) { return SetTimer(ms, owner) != 0; });
  GetFlashEnds().SetEndRows([this](const std::vector<PaneRow*>& rows) { EndFlash(rows); });
  m_accountPane.GetTable()->SetRowRefresher([this](ReportRow& row) { RefreshAccountRow(row); });
  // The account grid holds account rows only.
  SetAccountFind({FindSlot::FundAccounts, context.findPopup, context.hideFindPopup, &m_accountGrid,
                  m_accountPane.GetTable(), &BookmarkedAccountId<RealAccount>});
}

CRealAccountView::~CRealAccountView() {
  StopTimers();
  // The group dialogs go with the view.
  for (const auto& dialog : m_groupDialogs)
    if (m_groupDialogClosing) m_groupDialogClosing(*dialog);
  // Destroyed only after the closing handler has seen every dialog, since it is handed a live
  // object.
  m_groupDialogs.clear();
  ReleaseWindow();
  // The accounts are borrowed from the store and can outlive this view, so their pointers to its
  // rows are cleared before the grids are freed.
  if (m_ctx.accounts != nullptr)
    for (auto& entry : m_ctx.accounts->GetAccounts()) entry.second->viewRow = nullptr;
}

// Returns the fallback both without a settings manager and without the setting. A stored 0 is a
// real value and is returned as such.
int CRealAccountView::ReadSystemValue(int id, int absent) const {
  if (m_ctx.systemConfig == nullptr) return absent;
  const SystemConfigItem* item = m_ctx.systemConfig->GetConfig(id);
  return item != nullptr ? item->value : absent;
}

void CRealAccountView::BuildPane(int pixelsPerInch) {
  const WndHandle wnd = GetWnd();
  if (m_ctx.monitorApi != nullptr) m_ctx.monitorApi->RegisterWnd(wnd, SlotRealAccountView);
  // A missing page-mode setting is created as 0, so it exists from then on. Without a settings
  // manager the other branch also ends with the mode off.
  if (m_ctx.systemConfig != nullptr && m_ctx.systemConfig->GetConfig(kGroupPageOption) == nullptr) {
    auto* item = new SystemConfigItem();
    item->id = kGroupPageOption;
    item->value = 0;
    m_ctx.systemConfig->InsertConfig(item);
    m_bGroupPageMode = false;
  } else {
    m_bGroupPageMode = ReadSystemValue(kGroupPageOption, 0) != 0;
  }
  // The risk options come before the rows: each row's degree is computed
  // when it is built.
  LoadFrozenRiskOption();
  LoadRiskDegreeFormula();
  CreateAccountGrid(pixelsPerInch);
  // LoadFrozenRiskOption already wrote the tooltips once, but the column slots were still null
  // then; they exist only after CreateAccountGrid.
  WriteRiskTooltips();
  CreateBatchGrid(pixelsPerInch);
  m_nPixelsPerInch = pixelsPerInch;
  m_bCheckEnabled = m_ctx.accounts != nullptr && !m_ctx.accounts->GetBatchGroups().empty();
  m_bLayoutDone = false;
  m_bBatchShown = ReadSystemValue(kBatchShownOption, 0) == 1;
  m_bBatchChecked = m_bBatchShown;
  // Tabs exist only when the batch grid is shown and page mode is on. Sorting is allowed only
  // there, where the grid holds a single group; with several groups listed one after another a
  // sort would mix their rows.
  if (m_bBatchChecked && m_bGroupPageMode) {
    m_batchGrid.GetReportHeader()->AllowColumnSort(true);
    m_batchGrid.EnableDragDrop("RealList", 7);
    BuildPageTabs();
    // CreateBatchGrid chose the page group in page mode; it is null when there are no groups.
    if (m_pPageGroup != nullptr) SelectTab(m_pPageGroup->name.c_str());
  } else {
    m_batchGrid.GetReportHeader()->AllowColumnSort(false);
    m_batchGrid.EnableDragDrop("RealList", m_bGroupPageMode && m_bBatchChecked ? 7 : 1);
  }
  StartFirstRefresh();
}

void CRealAccountView::StartFirstRefresh() { SetTimer(kFirstRefreshMs, kFirstRefreshOwner); }

// The owner is passed on because it tells the window which timer fired: the first refresh, the
// market refresh or a flash end.
void CRealAccountView::OnTimer(uint32_t, uint32_t, uint32_t owner, uint32_t, uint32_t, const char*) {
  PostWndMessage(GetWnd(), UM_AccountTimer, static_cast<intptr_t>(owner), 0);
}

void CRealAccountView::LoadFrozenRiskOption() {
  m_bExcludeFrozen = ReadSystemValue(kFrozenOption, 0) == 1;
  WriteRiskTooltips();
}

// With margin 50, frozen margin 10, delivery margin 20 and equity 100, the texts describe 70/100
// when frozen margin is excluded and 80/100 otherwise.
void CRealAccountView::WriteRiskTooltips() {
  // The tooltips say which formula the degrees follow; the delivery margin counts here.
  const AccountPaneParts::RiskTooltips texts =
      m_bExcludeFrozen ? AccountPaneParts::RiskTooltips{"保证金+交割保证金/动态权益", "保证金+交割保证金/市值权益"}
                       : AccountPaneParts::RiskTooltips{"(保证金+冻结保证金+交割保证金)/动态权益",
                                                        "(保证金+冻结保证金+交割保证金)/市值权益"};
  AccountPaneParts::ShowRiskTooltips(m_accountPane, m_slots[FundGridColumns::RiskDegree],
                                     m_slots[FundGridColumns::MarketValueEquityRisk], texts);
}

// The fallback is 1, not 0, because 0 is itself a formula; a stored 0 is kept.
void CRealAccountView::LoadRiskDegreeFormula() { m_nRiskFormula = ReadSystemValue(kRiskFormulaOption, 1); }

// Any non-zero value counts as on, while the frozen and batch-shown options need exactly 1. Only
// the flag changes here; rows and tabs stay as they are.
void CRealAccountView::LoadGroupPageMode() { m_bGroupPageMode = ReadSystemValue(kGroupPageOption, 0) != 0; }

CKelvoReportColumn* CRealAccountView::FindColumn(const char* caption) const {
  return const_cast<ReportPaneGrid&>(m_accountPane).GetLayout().FindColumn(caption);
}

// True also means that m_ctx.db is not null, which both callers rely on when they dereference it
// for ReadStyle.
bool CRealAccountView::ReadGridColumns(ReportPaneLayout& layout, int pixelsPerInch) {
  layout.PrepareGrid();
  layout.SetFailureTexts("<Error> Read Real report columns Fail", "<Error> Read Real report style Fail");
  layout.SetHeaderIcon("状态", kStatusHeaderIcon);
  layout.SetAccountForm(true);
  if (m_ctx.db == nullptr || !layout.ReadColumns(*m_ctx.db, m_ctx.log)) return false;
  layout.SetCaptionFont(pixelsPerInch);
  return true;
}

// Needs the layout's columns to be read already. A slot stays null when the list lacks the caption
// or, for the batch grid, when the column does not belong there, so users of a slot must allow for
// null.
void CRealAccountView::FillSlots(ReportPaneLayout& layout, CKelvoReportColumn** slots, bool batch) {
  const bool groupPlatform = m_ctx.publicData != nullptr && m_ctx.publicData->IsGroupPlatform();
  for (int column = 0; column < FundGridColumns::Count; ++column) {
    const FundGridColumns::Info& info = FundGridColumns::InfoOf(column);
    slots[column] = nullptr;
    if (batch && !info.inBatch) continue;
    CKelvoReportColumn* slot = layout.FindColumn(info.caption);
    slots[column] = slot;
    if (slot == nullptr) continue;
    if (info.left) {
      slot->SetAlignment(kAlignVCenter | kAlignLeft);
      if (info.headerLeft) slot->SetHeaderAlignment(kAlignLeft);
    } else {
      slot->SetAlignment(kAlignVCenter | kAlignRight);
      slot->SetHeaderAlignment(kAlignRight);
    }
    // Columns are only ever hidden here, never shown, so one that the stored layout hides stays
    // hidden.
    if ((batch ? info.hiddenInBatch : info.hiddenInAccount) || (groupPlatform && info.groupPlatformHidden))
      slot->SetVisible(false);
  }
}

void CRealAccountView::CreateAccountGrid(int pixelsPerInch) {
  ReportPaneLayout& layout = m_accountPane.GetLayout();
  m_accountGrid.SetControlId(kAccountGridId);
  WatchGrid(m_accountGrid, [this](const ReportNotify& notify) { OnGridNotify(notify, false); });
  m_accountGrid.EnableDragDrop("RealList", 7);
  const bool read = ReadGridColumns(layout, pixelsPerInch);
  if (read) {
    FillSlots(layout, m_slots, false);
    layout.SetRiskRows(GetAccountTable(), "账号");
    if (m_ctx.accounts != nullptr) m_ctx.accounts->LoadRemarks();
    GetAccountTable()->SetColumnCount(layout.GetColumnCount());
    layout.ReadStyle(*m_ctx.db, m_ctx.log);
  }
  if (m_ctx.accounts != nullptr) {
    m_ctx.accounts->SortAccounts();
    int index = 0;
    for (RealAccount* account : m_ctx.accounts->GetDisplayOrder()) {
      if (account == nullptr) continue;
      // Numbered after the sort and without gaps: an order of A, null, B gives A 0 and B 1. It is
      // set before toEngine, so the engine's copy carries it.
      account->displayIndex = index++;
      // A failed column read leaves the grid empty, but the engine still
      // needs every account.
      if (read) {
        // A single pinned account turns column sorting off for the whole grid, as a sort would
        // break the pinned order.
        if (account->pinned) m_accountGrid.GetReportHeader()->AllowColumnSort(false);
        AddAccountRow(account);
      }
      if (m_ctx.toEngine) m_ctx.toEngine(*account);
    }
  }
  if (!read) return;
  AccountPaneParts::AddTotalRow(m_accountGrid, m_slots[FundGridColumns::Account], layout.GetColumnCount(), true);
  m_accountPane.Refresh();
}

void CRealAccountView::CreateBatchGrid(int pixelsPerInch) {
  ReportPaneLayout& layout = m_batchPane.GetLayout();
  m_batchGrid.SetControlId(kBatchGridId);
  WatchGrid(m_batchGrid, [this](const ReportNotify& notify) { OnGridNotify(notify, true); });
  m_batchGrid.GetReportHeader()->AllowColumnSort(false);
  if (!ReadGridColumns(layout, pixelsPerInch)) return;
  if (CKelvoReportColumn* pin = layout.FindColumn("置顶")) pin->SetVisible(false);
  FillSlots(layout, m_batchSlots, true);
  GetBatchTable()->SetColumnCount(layout.GetColumnCount());
  layout.ReadStyle(*m_ctx.db, m_ctx.log);
  if (m_ctx.accounts != nullptr) {
    const auto& groups = m_ctx.accounts->GetBatchGroups();
    if (m_bGroupPageMode) {
      if (!groups.empty()) {
        // Borrowed from the store's group map, so it must be replaced whenever that group is
        // removed.
        m_pPageGroup = groups.begin()->second.get();
        AddBatchGroupRows(m_pPageGroup);
      }
    } else {
      for (const auto& entry : groups) AddBatchGroupRows(entry.second.get());
    }
  }
  AccountPaneParts::AddTotalRow(m_batchGrid, m_batchSlots[FundGridColumns::Account], layout.GetColumnCount(), true);
  m_batchPane.Refresh();
}

int32_t CRealAccountView::TextColor() const { return LayoutPaneStyle::GetForeColor(); }

void CRealAccountView::ApplyStyle(const ListStyle& style) {
  m_accountPane.GetLayout().ApplyStyle(style);
  m_accountPane.Refresh();
}

void CRealAccountView::ApplyBatchStyle(const ListStyle& style) {
  m_batchPane.GetLayout().ApplyStyle(style);
  // Hidden again after the style is applied, so the style cannot bring the column back in the
  // batch grid.
  if (CKelvoReportColumn* pin = m_batchPane.GetLayout().FindColumn("置顶")) pin->SetVisible(false);
  m_batchGrid.RedrawControl();
  // A style chosen on the list-style page is kept at once, not only at close.
  WriteLayout();
}

bool CRealAccountView::WriteLayout() {
  if (m_ctx.db == nullptr) return false;
  LayoutWriter writer(m_ctx.db, m_ctx.log);
  m_accountPane.GetLayout().WriteLayout(writer);
  return writer.GetFailureCount() == 0;
}

bool CRealAccountView::SaveLayout(LayoutWriter& writer) {
  // The writer is shared and may already hold failures, so only new ones count: 2 before and 2
  // after is success, 3 after is not.
  const int failures = writer.GetFailureCount();
  m_accountPane.GetLayout().WriteLayout(writer);
  SaveAccountSort(writer);
  // The current tick must be copied first, because the stored setting is written from
  // m_bBatchShown.
  m_bBatchShown = m_bBatchChecked;
  StoreBatchShown();
  return writer.GetFailureCount() == failures;
}

// Fits both grids, including the one not shown at the moment.
void CRealAccountView::AutoFitColumns() {
  m_accountPane.GetLayout().AutoFitColumns(false);
  m_batchPane.GetLayout().AutoFitColumns(false);
}
