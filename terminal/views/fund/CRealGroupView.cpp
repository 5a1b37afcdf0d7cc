// The product-group pane: construction, the grid, the groups and their rows,
// the settings and the layout.
#include "CRealGroupView.h"

#include <cstdio>
#include <set>

#include "ApplicationObjects.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportHeader.h"
#include "ConfigDB.h"
#include "ConfigObject.h"
#include "FundCells.h"
#include "Kelvo_Log.h"
#include "LayoutWriter.h"
#include "MainFrameServices.h"
#include "MonitorApi.h"
#include "MonitorWndSlot.h"
#include "PublicData.h"
#include "RealAccountManager.h"
#include "RealGroup.h"
#include "ReportAlignment.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"

namespace {

// This id and the next go to ReadSystemValue, which looks them up in the system settings and falls
// back to the caller's default.
constexpr int kRiskDegreeOption = 4;
constexpr int kAmountUnitOption = 7;
// PlaceRows reads the second result field, accountid, as a group name. The record order decides
// the order of the pinned rows.
constexpr const char* kPinQuery = "select panelid,accountid,number from AccountSort where panelid = 16;";

// Indexed by Column, so the entries must stay in the order of that enum: InfoOf(Name) is the third
// entry. The captions are lookup keys for FillSlots, so a changed text no longer finds its column.
// The flags follow the field order of ColumnInfo.
const CRealGroupView::ColumnInfo kColumns[CRealGroupView::ColumnCount] = {
    {"选择", false, true, false, true},
    {"置顶", false, false, false, false},
    {"组名", true, true, false, false},
    {"动态权益", false, false, false, false},
    {"保证金", false, false, false, false},
    {"持仓市值", false, false, false, false},
    {"总净值", false, false, false, false},
    {"份额", false, false, false, false},
    {"单位净值", false, false, false, false},
    {"敞口市值", false, false, false, false},
    {"绝对敞口市值", false, false, false, false},
    {"敞口保证金", false, false, false, false},
    {"持仓市值比例", false, false, false, false},
    {"保证金比例", false, false, false, false},
    {"敞口市值比例", false, false, false, false},
    {"绝对敞口市值/总净值", false, false, false, true},
    {"敞口保证金比例", false, false, false, false},
    {"保证金比例(含冻结)", false, false, false, false},
    {"绝对敞口保证金", false, false, false, false},
    {"最大回撤", false, false, false, false},
    {"权利金收支", false, false, false, false},
    {"市值权益", true, false, true, false},
    {"产品别名", false, false, false, true},
    {"市值权益风险度", false, false, false, false},
    {"产品总资产", false, false, false, true},
    {"多仓市值", false, false, false, false},
    {"空仓市值", false, false, false, false},
    {"前日单位净值", false, false, false, true},
    {"前日总净值", false, false, false, true},
};

// An older layout names the absolute exposure market value so.
constexpr const char* kFormerAbsExposureCaption = "同品种轧差市值绝对值";

}  // namespace

RealGroupGrid::RealGroupGrid()
    : m_pane(&m_grid, CRealGroupView::kListId, ReportPaneLayout::ReadLong, ReportPaneLayout::WriteWithFlash) {}

const CRealGroupView::ColumnInfo& CRealGroupView::InfoOf(int column) { return kColumns[column]; }

// LayoutPaneStyle can take the address of the layout because RealGroupGrid stands before it in the
// base list and is already built. Keep that order.
CRealGroupView::CRealGroupView(const RealGroupViewContext& context)
    : ReportPaneView("RealGroup View", context.frame, context.log),
      LayoutPaneStyle(&m_pane.GetLayout()),
      m_ctx(context) {
  m_planStore.SetLog(context.log);
  m_pools.SetLog(context.log);
  // The pane stores no flashing of its own: list 16 keeps flash colour 0, on.
  m_pane.GetLayout().SetStoredFlash(0, true);
  // From here on the application finds its pools through this object, so the destructor has to
  // withdraw the pointer.
  SetAppProductGroupPools(this);
}

// The registration is cleared only while it still points here, so a view registered later keeps
// its own. Rows go before groups because each row's bookmark is a raw pointer to a group in
// m_groups.
CRealGroupView::~CRealGroupView() {
  if (GetAppProductGroupPools() == this) SetAppProductGroupPools(nullptr);
  ReleaseWindow();
  m_pane.ClearRows();
  m_groups.clear();
  m_groupIds.clear();
}

// Gives the caller's default both without a settings manager and when the id has no entry, so
// callers need not tell the two apart.
int CRealGroupView::ReadSystemValue(int id, int absent) const {
  if (m_ctx.systemConfig == nullptr) return absent;
  const SystemConfigItem* item = m_ctx.systemConfig->GetConfig(id);
  return item != nullptr ? item->value : absent;
}

GroupFrame* CRealGroupView::GetGroupFrame() const {
  return m_ctx.frame != nullptr ? m_ctx.frame->GetGroupFrame() : nullptr;
}

void CRealGroupView::BuildPane(int pixelsPerInch) {
  if (m_ctx.monitorApi != nullptr) m_ctx.monitorApi->RegisterWnd(GetWnd(), SlotRealGroupView);
  // The settings come before the rows, so the first cells carry the unit and
  // the risk degree of the stored options.
  LoadAmountUnit();
  LoadRiskDegreeOption();
  // The loaders above run while the grid is still unbuilt. LoadRiskDegreeOption also sets
  // tooltips, which is harmless then because ApplyRiskDegreeTooltips returns when there are no
  // columns. The call after this one covers the finished rows.
  CreateGrid(pixelsPerInch);
  ApplyRiskDegreeTooltips();
}

CKelvoReportColumn* CRealGroupView::FindColumn(const char* caption) const {
  return const_cast<ReportPaneGrid&>(m_pane).GetLayout().FindColumn(caption);
}

// The steps depend on each other: the columns must be read before FillSlots can find them by
// caption, and the slots must be set before PlaceRows fills cells. Without a database, or when the
// columns can't be read, it stops early with all slots null and no groups or rows.
void CRealGroupView::CreateGrid(int pixelsPerInch) {
  ReportPaneLayout& layout = m_pane.GetLayout();
  m_grid.SetControlId(kGridId);
  WatchGrid(m_grid, [](const ReportNotify&) {});
  layout.PrepareGrid();
  m_grid.EnableDragDrop("RealGroupList", 7);
  m_nDefaultRowHeight = layout.GetDefaultRowHeight();
  // Set before the two reads below, which are the calls these texts report on.
  layout.SetFailureTexts("<Error> Read RealGroup report columns Fail", "<Error> Read RealGroup report style Fail");
  if (m_ctx.db == nullptr || !layout.ReadColumns(*m_ctx.db, m_ctx.log)) return;
  FillSlots();
  layout.SetCaptionFont(pixelsPerInch);
  layout.ReadStyle(*m_ctx.db, m_ctx.log);
  m_nRowHeight = layout.GetRowHeight();
  GetTable()->SetColumnCount(layout.GetColumnCount());
  CreateGroups();
  PlaceRows();
}

// Ties each known column to the handle found by its caption. A caption absent from the layout
// leaves a null slot, which IsShown reports as not shown.
void CRealGroupView::FillSlots() {
  const bool groupPlatform = m_ctx.publicData != nullptr && m_ctx.publicData->IsGroupPlatform();
  for (int column = 0; column < ColumnCount; ++column) {
    const ColumnInfo& info = kColumns[column];
    CKelvoReportColumn* slot = FindColumn(info.caption);
    // Only the absolute exposure value has a second caption to try, so a stored layout with the
    // former name still fills the slot.
    if (slot == nullptr && column == AbsExposureValue) slot = FindColumn(kFormerAbsExposureCaption);
    m_slots[column] = slot;
    if (slot == nullptr) continue;
    // For left-aligned columns only headerLeft decides about the header; headerUntouched is
    // consulted only for right-aligned ones.
    if (info.left) {
      slot->SetAlignment(kAlignVCenter | kAlignLeft);
      if (info.headerLeft) slot->SetHeaderAlignment(kAlignLeft);
    } else {
      slot->SetAlignment(kAlignVCenter | kAlignRight);
      if (!info.headerUntouched) slot->SetHeaderAlignment(kAlignRight);
    }
    // Only hides. On other platforms the visibility read from the layout stays as it is.
    if (groupPlatform && info.groupPlatformHidden) slot->SetVisible(false);
  }
}

// Without an account manager the map stays empty and the pane has no rows. Without a config the
// close times are passed as empty texts.
void CRealGroupView::CreateGroups() {
  if (m_ctx.accounts == nullptr) return;
  const ConfigObject* config = m_ctx.config;
  m_groups = BuildProductGroups(*m_ctx.accounts, m_ctx.log, GetGroupFrame(),
                                config != nullptr ? config->m_strShfxTime.c_str() : "",
                                config != nullptr ? config->m_strCffeTime.c_str() : "",
                                config != nullptr ? config->m_strNightTime.c_str() : "");
}

// Pinned groups come first in record order, then the rest by name, since the set is sorted. With
// groups A, B and C and the records C, X, C, the unknown X and the second C are skipped and the
// rows are C, A, B.
void CRealGroupView::PlaceRows() {
  std::set<std::string> rowless;
  for (const auto& entry : m_groups) rowless.insert(entry.first);
  // A failed query pins nothing: every group still gets its row by name.
  KelvoRecordSet* rows = nullptr;
  if (m_ctx.db != nullptr && m_ctx.db->Query(kPinQuery, &rows) == 0 && rows != nullptr) {
    for (; !rows->IsEOF(); rows->Next()) {
      const char* name = rows->GetText(1);
      const auto found = rowless.find(name != nullptr ? name : "");
      if (found == rowless.end()) continue;
      // The lookup uses the text held by the set entry, so it must come before the erase.
      RealGroup* group = FindGroup(found->c_str());
      rowless.erase(found);
      if (group == nullptr) continue;
      // The flag and the funds must be set before AddGroupRow, which picks the pin icon, counts
      // the pin and writes the amounts from them.
      group->m_bPinned = true;
      group->UpdateFunds(true);
      AddGroupRow(group);
      // Sorting by a header click would move the pinned rows from their places, so one pinned
      // group is enough to turn it off.
      m_grid.GetReportHeader()->AllowColumnSort(false);
    }
  } else {
    Log(1, "<Error> Read RealGroup pinned order Fail");
  }
  // Outside the branches above, so a record set delivered along with a failure code is released
  // too.
  if (rows != nullptr) rows->Release();
  for (const std::string& name : rowless) {
    RealGroup* group = FindGroup(name.c_str());
    if (group == nullptr) continue;
    group->UpdateFunds(true);
    AddGroupRow(group);
  }
  m_pane.Refresh();
}

// The null test comes first because the map lookup would build a std::string from the pointer,
// which is undefined for null.
RealGroup* CRealGroupView::FindGroup(const char* name) const {
  if (name == nullptr) return nullptr;
  const auto found = m_groups.find(name);
  return found != m_groups.end() ? found->second.get() : nullptr;
}

// RowOf and GroupOf follow the two raw pointers that AddGroupRow sets, one in each direction. Both
// pass null through, so lookups can be chained.
ReportRow* CRealGroupView::RowOf(const RealGroup* group) {
  return group != nullptr ? static_cast<ReportRow*>(group->m_pRecord) : nullptr;
}

RealGroup* CRealGroupView::GroupOf(const ReportRow* row) {
  return row != nullptr ? static_cast<RealGroup*>(row->GetBookmark()) : nullptr;
}

bool CRealGroupView::IsShown(int column) const { return m_slots[column] != nullptr && m_slots[column]->IsVisible(); }

ReportCell* CRealGroupView::CellOf(ReportRow* row, int column) const { return FundCells::CellOf(row, m_slots[column]); }

std::string CRealGroupView::UnitSuffix() const {
  Kelvo_String suffix;
  PublicData::AppendUnitSuffix(static_cast<float>(m_dAmountDivisor), suffix);
  return suffix.c_str();
}

// Divides first and then adds the unit: 25000 at a divisor of 10000 is formatted as 2.5 plus the
// suffix. Sort keys are made from the undivided amount, so they don't depend on the unit.
std::string CRealGroupView::UnitAmount(double amount) const {
  return FundCells::Amount(amount / m_dAmountDivisor) + UnitSuffix();
}

// Links group and row to each other, gives the row its cells, fills them from the group's current
// values and only then adds the row to the table. UpdateFunds should have run before, as nothing
// is recomputed here except a missing unit net value.
void CRealGroupView::AddGroupRow(RealGroup* group) {
  auto* row = new ReportRow();
  row->SetBookmark(group);
  group->m_pRecord = row;
  for (int i = 0; i < GetLayout().GetColumnCount(); ++i) {
    // Every layout column gets a cell, hidden or unknown to the view as well, so the later writers
    // find one to write into.
    if (CKelvoReportColumn* column = GetLayout().GetColumnAt(i)) row->SetCell(column, new ReportCell());
  }
  const RealGroup& g = *group;
  // Gives null for a hidden or absent column, so each block below is skipped and the cell stays
  // blank.
  auto fill = [&](int column) { return IsShown(column) ? CellOf(row, column) : nullptr; };
  if (ReportCell* cell = fill(Select)) cell->SetIcon(g.m_bSelected ? kIconSelected : kIconNotSelected);
  if (ReportCell* cell = fill(Pin)) cell->SetIcon(g.m_bPinned ? kIconPinned : kIconNotPinned);
  if (ReportCell* cell = fill(Name)) cell->SetText(g.m_strGroupName.c_str());
  if (ReportCell* cell = fill(TotalNet)) {
    // Zero and negative totals show a dash with the unit and sort as 0.
    if (g.m_dTotalNetValue > 0.000001) {
      FundCells::SetTextKey(cell, UnitAmount(g.m_dTotalNetValue), SortTimes100(g.m_dTotalNetValue));
    } else {
      FundCells::SetTextKey(cell, "-" + UnitSuffix(), 0);
    }
  }
  if (ReportCell* cell = fill(Shares)) {
    if (g.m_dShares != 0) {
      FundCells::SetTextKey(cell, UnitAmount(g.m_dShares), SortValue(g.m_dShares));
    } else {
      FundCells::SetTextKey(cell, "-", 0);
    }
  }
  if (ReportCell* cell = fill(UnitNet)) {
    if (g.m_dUnitNetValue > 0.000001) {
      // The key keeps two decimals of the four shown, so 1.251 and 1.259 both sort as 125.
      FundCells::SetTextKey(cell, FundCells::Format("%.4f", g.m_dUnitNetValue), SortTimes100(g.m_dUnitNetValue));
    } else if (g.m_dShares > 0.000001) {
      const double unit = g.m_dDynamicEquity / g.m_dShares;
      FundCells::SetTextKey(cell, FundCells::Format("%.4f", unit), SortTimes100(unit));
    } else {
      FundCells::SetTextKey(cell, "-", 0);
    }
  }
  if (ReportCell* cell = fill(Drawdown))
    FundCells::SetTextKey(cell, FundCells::Format("%.2f", g.m_dDrawdown), SortTimes100(g.m_dDrawdown));
  if (ReportCell* cell = fill(Premium))
    FundCells::SetTextKey(cell, FundCells::Format("%.2f", g.m_dPremium), SortTimes100(g.m_dPremium));
  if (ReportCell* cell = fill(MarketValueEquity))
    FundCells::SetTextKey(cell, FundCells::Format("%.2f", g.m_dMarketValueEquity), SortTimes100(g.m_dMarketValueEquity));
  if (ReportCell* cell = fill(Alias)) cell->SetText(g.m_strNickName.c_str());
  // The frozen-margin ratio of a new row is shown in whole percent; the format is the caller's
  // choice.
  WriteMoneyCells(row, g, "%.0lf%%", true);
  WriteRiskDegreeCell(row, g, g.m_dMarketValueEquity, true);
  // A pinned group counts only while the pin column is shown.
  if (g.m_bPinned && IsShown(Pin)) ++m_nPinnedCount;
  GetTable()->AddRow(row);
}

// Each cell is written only while its column is shown. With margin 250, frozen margin 50 and total
// net value 1000 the ratios are 25.00% and, in the format "%.0lf%%", 30%. frozenFormat must hold
// exactly one conversion for a double.
void CRealGroupView::WriteMoneyCells(ReportRow* row, const RealGroup& g, const char* frozenFormat, bool tooltips) {
  if (IsShown(Equity)) FundCells::SetTextKey(CellOf(row, Equity), UnitAmount(g.m_dDynamicEquity), SortValue(g.m_dDynamicEquity));
  if (IsShown(Margin)) FundCells::SetTextKey(CellOf(row, Margin), UnitAmount(g.m_dMargin), SortValue(g.m_dMargin));
  // Guards both divisions below. A negative total counts as present, so its ratios are shown with
  // their sign.
  const bool hasTotal = g.m_dTotalNetValue < -0.00001 || g.m_dTotalNetValue > 0.00001;
  if (ReportCell* cell = IsShown(MarginRatio) ? CellOf(row, MarginRatio) : nullptr) {
    cell->SetText(hasTotal ? FundCells::Format("%.2lf%%", g.m_dMargin / g.m_dTotalNetValue * 100) : "-");
    if (tooltips) cell->SetTooltip("保证金/总净值");
  }
  if (ReportCell* cell = IsShown(MarginWithFrozenRatio) ? CellOf(row, MarginWithFrozenRatio) : nullptr) {
    const double withFrozen = g.m_dMargin + g.m_dFrozenMargin;
    cell->SetText(hasTotal ? FundCells::Format(frozenFormat, withFrozen / g.m_dTotalNetValue * 100) : "-");
    if (tooltips) cell->SetTooltip("(保证金+冻结保证金)/总净值");
  }
}

// Tests only that the column exists, not that it is visible, so a hidden column is kept filled as
// well. The row must already have its cells from AddGroupRow. Margin 300, frozen margin 100 and
// equity 1000 give 40.00% with the key 4000, or 30.00% when the option leaves the frozen margin
// out.
void CRealGroupView::WriteRiskDegreeCell(ReportRow* row, const RealGroup& g, double marketValueEquity, bool building) {
  if (m_slots[MarketEquityRisk] == nullptr) return;
  ReportCell* cell = CellOf(row, MarketEquityRisk);
  const double numerator = g.m_dMargin + (m_bRiskDegreeWithoutFrozen ? 0 : g.m_dFrozenMargin);
  // An equity this close to zero can't serve as divisor; a new row then shows 0 and a push a dash.
  if (marketValueEquity > -0.00001 && marketValueEquity < 0.00001) {
    cell->SetText(building ? "0" : "-");
  } else {
    const double percent = numerator / marketValueEquity * 100;
    FundCells::SetTextKey(cell, FundCells::Format("%.2f%%", percent), SortTimes100(percent));
  }
  if (building)
    cell->SetTooltip(m_bRiskDegreeWithoutFrozen ? "保证金/市值权益" : "（保证金+冻结保证金）/市值权益");
}

// The cast cuts toward zero, so 12.9 becomes 12 and -12.9 becomes -12. The value must be finite
// and fit in 64 bits.
double CRealGroupView::SortValue(double value) { return static_cast<double>(static_cast<int64_t>(value)); }

double CRealGroupView::SortTimes100(double value) { return SortValue(PublicData::ToPercent(value)); }

// ---- settings ----

void CRealGroupView::LoadAmountUnit() {
  // An absent setting reads as 0 and gives the plain unit. Cells already written keep their text
  // until RescaleAmountColumns runs.
  switch (ReadSystemValue(kAmountUnitOption, 0)) {
    case 0:
      m_dAmountDivisor = 1.0;
      break;
    case 1:
      m_dAmountDivisor = 1000.0;
      break;
    case 2:
      m_dAmountDivisor = 10000.0;
      break;
    // An unknown value keeps the divisor in force, so it is never zero.
    default:
      break;
  }
}

// Formats again from the amounts stored in the groups, not from the cell texts, so repeated unit
// changes don't add up rounding. The sort keys need no update because they never contain the
// divisor. Hidden columns are rewritten too.
void CRealGroupView::RescaleAmountColumns() {
  ReportTable* table = GetTable();
  for (int i = 0; i < table->GetRowCount(); ++i) {
    ReportRow* row = table->GetRow(i);
    const RealGroup* g = GroupOf(row);
    // A row without a bookmark has no amounts to show.
    if (g == nullptr) continue;
    const std::pair<int, double> amounts[] = {
        {Equity, g->m_dDynamicEquity},        {Margin, g->m_dMargin},
        {PositionValue, g->m_dPositionValue}, {TotalNet, g->m_dTotalNetValue},
        {Shares, g->m_dShares},               {ExposureValue, g->m_dExposureValue},
        {ExposureMargin, g->m_dExposureMargin}, {AbsExposureValue, g->m_dAbsExposureValue},
        {LongValue, g->m_dLongPositionValue}, {ShortValue, g->m_dShortPositionValue}};
    for (const auto& [column, amount] : amounts)
      if (ReportCell* cell = CellOf(row, column)) cell->SetText(UnitAmount(amount));
  }
  m_grid.RedrawControl();
}

// Only the value 1 leaves the frozen margin out; an absent setting counts it in. This changes the
// flag and the tooltips, while a percentage follows the option the next time WriteRiskDegreeCell
// writes it.
void CRealGroupView::LoadRiskDegreeOption() {
  m_bRiskDegreeWithoutFrozen = ReadSystemValue(kRiskDegreeOption, 0) == 1;
  ApplyRiskDegreeTooltips();
}

void CRealGroupView::ApplyRiskDegreeTooltips() {
  // Lets the settings be loaded before the grid has its columns.
  if (GetLayout().GetColumnCount() == 0) return;
  const char* tooltip = m_bRiskDegreeWithoutFrozen ? "保证金/市值权益" : "(保证金+冻结保证金)/市值权益";
  ReportTable* table = GetTable();
  for (int i = 0; i < table->GetRowCount(); ++i)
    if (ReportCell* cell = CellOf(table->GetRow(i), MarketEquityRisk)) cell->SetTooltip(tooltip);
  m_grid.RedrawControl();
}

// ---- the style family and the frame ----

void CRealGroupView::ApplyStyle(const ListStyle& style) {
  GetLayout().ApplyStyle(style);
  m_pane.Refresh();
}

// The writer is made for this call alone, so any failure it counts belongs to this layout.
bool CRealGroupView::WriteLayout() {
  if (m_ctx.db == nullptr) return false;
  LayoutWriter writer(m_ctx.db, m_ctx.log);
  GetLayout().WriteLayout(writer);
  return writer.GetFailureCount() == 0;
}

// The writer is the caller's and may already carry failures from elsewhere, so only the change
// counts: 2 before and 2 after is success, 2 before and 3 after is not.
bool CRealGroupView::SaveLayout(LayoutWriter& writer) {
  const int failures = writer.GetFailureCount();
  GetLayout().WriteLayout(writer);
  return writer.GetFailureCount() == failures;
}

void CRealGroupView::AutoFitColumns() { GetLayout().AutoFitColumns(false); }

void CRealGroupView::ExportAll(const std::string&) {
  if (m_ctx.frame != nullptr) m_ctx.frame->SetRealGroupExported();
}

PaneMenuItems CRealGroupView::ContextMenu(const PaneMenuTarget&) { return PaneMenuItems(); }

// Commands other than the auto-fit are ignored.
void CRealGroupView::OnCommand(int command, KelvoFilePicker&, KelvoPrompt&) {
  if (command == CmdAutoFit) AutoFitColumns();
}

void CRealGroupView::PostSpecialLineRiskPlan(const char*, int32_t, const char*, WndHandle) {}

void CRealGroupView::PostAllRiskPlanRule(const RiskPlan&, const char*, int32_t, const char*, WndHandle) {}
