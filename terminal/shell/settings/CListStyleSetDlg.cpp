/*
 * Edits the look of one list pane at a time: visible columns, row height, fonts, colours and
 * flashing. OnInitDialog collects the pane styles from the host, SelectView copies the chosen
 * pane's present state into the page's fields, and Apply writes the fields back to that pane. The
 * pane id kept by SelectView steers both directions, so loading and applying must treat each pane
 * alike. Column ticks not yet applied are lost when a view is selected, because the rows are built
 * anew.
 */
#include "CListStyleSetDlg.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "CKelvoReportColumn.h"
#include "KelvoFontPicker.h"
#include "KelvoPrompt.h"
#include "ListStyle.h"
#include "PublicData.h"
#include "ReportPaneStyle.h"
#include "SettingsHost.h"

namespace {

bool Listed(const std::vector<const char*>& captions, const std::string& caption) {
  return std::any_of(captions.begin(), captions.end(), [&](const char* c) { return caption == c; });
}

// Columns the page never offers for a pane.
bool LeftOut(int paneId, bool group, const std::string& caption) {
  static const std::vector<const char*> operationGroup = {"单位净值", "总净值", "最大回撤", "最大回撤(相对昨日)",
                                                          "利润",     "利润率", "敞口市值", "份额"};
  static const std::vector<const char*> fundGroup = {"最大回撤", "最大回撤(相对昨日)"};
  static const std::vector<const char*> positionDetail = {"持盈", "浮盈"};
  static const std::vector<const char*> productGroup = {"选择",         "绝对敞口市值/总净值", "产品别名",
                                                        "产品总资产", "前日单位净值",        "前日总净值"};
  // The whole caption has to match. On a group platform pane 1 loses "份额" but other platforms keep
  // it, while pane 8 loses "持盈" on every platform.
  switch (paneId) {
    case 1:
      return group && Listed(operationGroup, caption);
    case 2:
      return group && Listed(fundGroup, caption);
    case 8:
      return Listed(positionDetail, caption);
    case 13:
      return group && Listed(productGroup, caption);
    default:
      return false;
  }
}

// Position columns that mean nothing for a fund account shown in pane 4.
bool HiddenForFundAccount(const std::string& caption) {
  static const std::vector<const char*> captions = {"今仓",     "昨仓",     "冻结持仓", "逐笔开仓均价",
                                                    "逐笔浮盈", "逐日开仓均价", "逐日浮盈"};
  return Listed(captions, caption);
}

}  // namespace

const std::vector<int>& CListStyleSetDlg::PaneIds() {
  // The ids have gaps at 17 and 24. SelectView finds no pane for an id not listed here and then
  // shows no columns.
  static const std::vector<int> ids = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23, 25};
  return ids;
}

CListStyleSetDlg::CListStyleSetDlg(SettingsHost& host) : m_host(host) {
  // Gives every colour a defined value before the first pane is selected.
  const ListStyle defaults;
  m_colors[kText] = m_colors[kFirstText] = m_colors[kSecondText] = defaults.foreColor;
  m_colors[kBack] = m_colors[kFirstBack] = m_colors[kSecondBack] = defaults.backColor;
  m_colors[kRisk] = defaults.riskColor;
  m_colors[kFlash] = defaults.flickColor;
}

void CListStyleSetDlg::OnInitDialog() {
  m_panes.clear();
  // The pointers are borrowed and kept until the next call, so the panes must stay alive while the
  // page is in use.
  for (const int id : PaneIds()) m_panes[id] = m_host.GetPaneStyle(id);
}

ReportPaneStyle* CListStyleSetDlg::Pane(int paneId) const {
  const auto found = m_panes.find(paneId);
  return found != m_panes.end() ? found->second : nullptr;
}

void CListStyleSetDlg::SelectView(int paneId) {
  m_nViewType = paneId;
  ReportPaneStyle* pane = Pane(paneId);
  if (pane == nullptr) {
    // Bookmarks of the pane shown before must not be applied to this one.
    m_rows.clear();
    // Without this, the flag of a previously shown pane 4 would still stand while no pane is
    // selected.
    m_bPane4 = false;
    return;
  }
  if (paneId == 4)
    LoadPane4Columns(*pane);
  else
    LoadColumns(*pane);
  const int rowHeight = pane->GetRowHeight();
  // Height 0 stands for no height set: the box is unticked and the edit empty, and
  // RowHeightToApply turns that back into 0. A height of 24 ticks the box and shows "24".
  m_bRowHeight = rowHeight != 0;
  m_strRowHeight = rowHeight != 0 ? std::to_string(rowHeight) : std::string();

  if (paneId == 1 || paneId == 2) {
    m_arrangement = kAccountLayout;
    m_colors[kRisk] = pane->GetRiskColor();
    m_colors[kText] = pane->GetForeColor();
    m_colors[kBack] = pane->GetBackColor();
    m_colors[kFlash] = pane->GetFlickColor();
    m_bFlick = pane->IsFlick();
    pane->GetTextFont(m_listFont);
  } else if (paneId == 4) {
    // Pane 4 has two grids. The ordinary getters fill the first set of fields and the Cancel
    // getters the second; Apply has to keep the same pairing, or the two grids would swap styles.
    m_arrangement = kTwoGridLayout;
    m_colors[kFirstText] = pane->GetForeColor();
    m_colors[kFirstBack] = pane->GetBackColor();
    pane->GetTextFont(m_firstFont);
    m_colors[kSecondText] = pane->GetCancelForeColor();
    m_colors[kSecondBack] = pane->GetCancelBackColor();
    pane->GetCancelTextFont(m_secondFont);
  } else {
    m_arrangement = kPlainLayout;
    m_colors[kText] = pane->GetForeColor();
    m_colors[kBack] = pane->GetBackColor();
    pane->GetTextFont(m_listFont);
  }
}

void CListStyleSetDlg::AddColumnRow(CKelvoReportColumn* column, CKelvoReportColumn* twin) {
  Row row;
  row.caption = column->GetCaption();
  // The tick is a copy of the column's state, so the user's changes touch the column only in
  // Apply, which finds it again through the bookmark.
  row.checked = column->IsVisible();
  row.bookmark = std::make_unique<ColumnBookmark>(ColumnBookmark{column, twin});
  m_rows.push_back(std::move(row));
}

void CListStyleSetDlg::LoadColumns(ReportPaneStyle& pane) {
  m_rows.clear();
  m_bPane4 = false;
  const bool group = m_host.GetPublicData()->IsGroupPlatform();
  for (int i = 0; i < pane.GetColumnCount(); ++i) {
    CKelvoReportColumn* column = pane.GetColumnAt(i);
    // The first null ends the list here, whereas pane 4's loader skips nulls and goes on.
    if (column == nullptr) break;
    // A column left out gets no row, so Apply does not change its visibility.
    if (LeftOut(m_nViewType, group, column->GetCaption())) continue;
    CKelvoReportColumn* twin = nullptr;
    // Panes 1 and 2 also have batch columns. The one with the same caption becomes the twin and is
    // shown or hidden together with the main column.
    if (m_nViewType == 1 || m_nViewType == 2) twin = pane.FindBatchColumn(column->GetCaption().c_str());
    AddColumnRow(column, twin);
  }
}

void CListStyleSetDlg::LoadPane4Columns(ReportPaneStyle& pane) {
  m_rows.clear();
  m_bPane4 = true;
  // A heading has no bookmark, which is how SetChecked and Apply know to pass over it. With two
  // columns in the first grid and three in the second there are seven rows, with headings at 0 and
  // 3.
  m_rows.push_back(Row{"撤单信息列", false, nullptr});
  for (int i = 0; i < pane.GetColumnCount(); ++i)
    if (CKelvoReportColumn* column = pane.GetColumnAt(i)) AddColumnRow(column, nullptr);
  m_rows.push_back(Row{"持仓信息列", false, nullptr});
  for (int i = 0; i < pane.GetCancelColumnCount(); ++i)
    if (CKelvoReportColumn* column = pane.GetCancelColumnAt(i)) AddColumnRow(column, nullptr);
}

bool CListStyleSetDlg::IsControlShown(int control) const {
  // The answer follows the arrangement set by the last SelectView that found its pane; an unknown
  // control is hidden.
  switch (control) {
    case kRowHeightCheck:
    case kRowHeightEdit:
      return true;
    case kListFont:
    case kTextColor:
    case kBackColor:
      return m_arrangement != kTwoGridLayout;
    case kRiskColor:
    case kFlashColor:
    case kFlashCheck:
      return m_arrangement == kAccountLayout;
    case kFirstGridFont:
    case kFirstGridText:
    case kFirstGridBack:
    case kSecondGridFont:
    case kSecondGridText:
    case kSecondGridBack:
      return m_arrangement == kTwoGridLayout;
    default:
      return false;
  }
}

void CListStyleSetDlg::SetChecked(size_t row, bool checked) {
  // Headings and row numbers past the end are ignored.
  if (row < m_rows.size() && m_rows[row].bookmark) m_rows[row].checked = checked;
}

// The pickers work on the page's own font fields; the pane gets the font only on Apply.
void CListStyleSetDlg::OnListFont() { m_host.GetFontPicker()->PickFont(m_listFont); }
void CListStyleSetDlg::OnCancelFont() { m_host.GetFontPicker()->PickFont(m_firstFont); }
void CListStyleSetDlg::OnPositionFont() { m_host.GetFontPicker()->PickFont(m_secondFont); }

int CListStyleSetDlg::RowHeightToApply() const {
  if (!m_bRowHeight || m_strRowHeight.empty()) return 0;
  const long height = std::strtol(m_strRowHeight.c_str(), nullptr, 10);
  // Text that does not start with a number gives 0, "24px" gives 24 and "-5" gives 0. The clamping
  // is done on the long, before the cast, so a huge entry ends at kMaxRowHeight and does not
  // overflow the int.
  return static_cast<int>(std::clamp<long>(height, 0, kMaxRowHeight));
}

void CListStyleSetDlg::Apply() {
  const int rowHeight = RowHeightToApply();
  ReportPaneStyle* pane = Pane(m_nViewType);
  const bool fundAccountShown = m_bPane4 && pane != nullptr && pane->ShowsFundAccount();
  for (const Row& row : m_rows) {
    if (!row.bookmark) continue;
    CKelvoReportColumn* column = row.bookmark->column;
    CKelvoReportColumn* twin = row.bookmark->twin;
    if (row.checked) {
      // While pane 4 shows a fund account, a ticked column such as "今仓" keeps the visibility it
      // has. Unticking it still hides it.
      if (fundAccountShown && HiddenForFundAccount(row.caption)) continue;
      column->SetVisible(true);
      if (twin != nullptr) twin->SetVisible(true);
    } else {
      column->SetVisible(false);
      if (twin != nullptr) twin->SetVisible(false);
    }
  }
  if (pane != nullptr) {
    // Starts from the defaults, so values that a pane's layout does not offer, such as the risk
    // colour of a plain list, are passed on as ListStyle's defaults.
    ListStyle style;
    style.rowHeight = rowHeight;
    if (m_nViewType == 1 || m_nViewType == 2) {
      style.font = m_listFont;
      style.foreColor = m_colors[kText];
      style.riskColor = m_colors[kRisk];
      style.backColor = m_colors[kBack];
      style.flick = m_bFlick;
      style.flickColor = m_colors[kFlash];
      pane->ApplyStyle(style);
      // The batch list gets the very same style, in step with the twin columns above.
      pane->ApplyBatchStyle(style);
      if (m_nViewType == 1) pane->UpdateAllRows();
    } else if (m_nViewType == 4) {
      style.font = m_firstFont;
      style.foreColor = m_colors[kFirstText];
      style.backColor = m_colors[kFirstBack];
      pane->ApplyStyle(style);
      ListStyle second;
      // The page has a single row height, so both grids of pane 4 receive it; fonts and colours
      // differ.
      second.rowHeight = rowHeight;
      second.font = m_secondFont;
      second.foreColor = m_colors[kSecondText];
      second.backColor = m_colors[kSecondBack];
      pane->ApplyCancelStyle(second);
    } else {
      style.font = m_listFont;
      style.foreColor = m_colors[kText];
      style.backColor = m_colors[kBack];
      pane->ApplyStyle(style);
    }
  }
  m_host.GetPrompt()->Information("完成设置", "");
}
