/*
 * Keeps a table of alerts in step with the list its owner passes in. SetPositionList finds each
 * alert's row by a joined key, then adds the row or refreshes its two numbers. The texts, the
 * printed values and the grid records are parallel, and m_rowOf maps a key to the shared index, so
 * all four must change together. RemovePositionRow therefore erases at one index everywhere and
 * rebuilds the map. Changes of state reach the widget through Changed.
 */
#include "CProfitRatioAlertDlg.h"

#include <cstddef>

#include "CKelvoReportColumns.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "CommonHelpers.h"
#include "PostWndMessage.h"
#include "ProfitRatioRiskItem.h"
#include "StoreSystemSetting.h"
#include "SystemConfigItem.h"
#include "SystemConfigManager.h"
#include "WndMessageIds.h"

void CProfitRatioAlertDlg::Create(int /*templateId*/, WndHandle parent) {
  m_parentWnd = parent;
  m_bCreated = true;
  OnInitDialog();
  Changed();
}

void CProfitRatioAlertDlg::OnInitDialog() {
  ApplyFixedGridSettings(m_grid, kGridId);
  m_grid.GetPaintManager()->SetGridStyle(false, 4);
  m_grid.GetPaintManager()->SetGridStyle(true, 4);
  m_grid.EnableDragDrop(kDragKey, 7);
  // Columns are added only to an empty grid, so running the initialisation again does not double
  // them.
  if (m_grid.GetColumns()->GetCount() == 0) AddFixedColumns(m_grid, kColumns);
  m_grid.Populate();
  const SystemConfigItem* setting = m_pSettings != nullptr ? m_pSettings->GetConfig(kShowSetting) : nullptr;
  m_bShowBox = setting != nullptr && setting->value != 0;
}

void CProfitRatioAlertDlg::OnShowBoxClicked(bool ticked) {
  m_bShowBox = ticked;
  if (m_pSettings != nullptr) StoreSystemSetting(*m_pSettings, kShowSetting, ticked ? 1 : 0);
  Changed();
}

void CProfitRatioAlertDlg::AddRecord(const Row& row) {
  auto* record = new CKelvoReportRecord();
  // The order matches kColumns; SetPositionList later rewrites items 4 and 5 as threshold and
  // ratio.
  for (const std::string* text : {&row.account, &row.kind, &row.instrument, &row.direction, &row.threshold, &row.ratio})
    record->AddItem(new CKelvoReportRecordItem(text->c_str()));
  m_grid.AddRecord(record);
}

void CProfitRatioAlertDlg::SetWindowText(const std::string& title) {
  m_strTitle = title;
  Changed();
}

void CProfitRatioAlertDlg::CenterWindow() {
  m_bCentred = true;
  Changed();
}

void CProfitRatioAlertDlg::ShowWindow(int command) {
  m_nShowCommand = command;
  Changed();
}

namespace {

const char* KindOf(const ProfitRatioRiskItem& alert) {
  // A broker id marks a fund account; without one the alert belongs to an operation account.
  return alert.BrokerID.length() != 0 ? CProfitRatioAlertDlg::kFundKind : CProfitRatioAlertDlg::kOperationKind;
}

const char* DirectionOf(const ProfitRatioRiskItem& alert) { return alert.Direction == '0' ? "买" : "卖"; }

}  // namespace

CProfitRatioAlertDlg::Row CProfitRatioAlertDlg::RowOf(const ProfitRatioRiskItem& alert) {
  Row row;
  row.account = alert.AccountID.c_str();
  row.kind = KindOf(alert);
  row.instrument = alert.InstrumentID.c_str();
  row.direction = DirectionOf(alert);
  row.threshold = PrintedDouble("%lf", alert.Threshold);
  // The ratio is a fraction and is shown in percent, so 0.125 becomes 12.5; the threshold is
  // printed unscaled.
  row.ratio = PrintedDouble("%lf", alert.Ratio * 100);
  return row;
}

void CProfitRatioAlertDlg::JoinKeys(const char* account, const char* kind, const char* instrument,
                                    const char* direction, std::string& key) {
  key.assign(account);
  // The line break keeps the parts apart: without it "A1" + "2" and "A" + "12" would give the same
  // key.
  for (const char* part : {kind, instrument, direction}) {
    key += '\n';
    key += part;
  }
}

void CProfitRatioAlertDlg::IndexRows() {
  // Rebuilt from scratch because an erase shifts the later rows: after row 1 of 3 goes, the old
  // row 2 is row 1.
  m_rowOf.clear();
  for (size_t i = 0; i < m_rows.size(); ++i) {
    const Row& row = m_rows[i];
    JoinKeys(row.account.c_str(), row.kind.c_str(), row.instrument.c_str(), row.direction.c_str(), m_key);
    m_rowOf.emplace(m_key, i);
  }
}

// Rows whose alert is not in the list stay; only RemovePositionRow drops them. Two alerts with
// equal keys share one row, and the later one's values win.
void CProfitRatioAlertDlg::SetPositionList(const Alerts& alerts) {
  bool added = false;
  bool redraw = false;
  for (const auto& alert : alerts) {
    if (alert == nullptr) continue;
    JoinKeys(alert->AccountID.c_str(), KindOf(*alert), alert->InstrumentID.c_str(), DirectionOf(*alert), m_key);
    auto found = m_rowOf.find(m_key);
    if (found == m_rowOf.end()) {
      // The size before push_back is the index the new row gets, so the map entry must come first.
      m_rowOf.emplace(m_key, m_rows.size());
      m_rows.push_back(RowOf(*alert));
      m_printed.push_back({alert->Threshold, alert->Ratio});
      AddRecord(m_rows.back());
      added = true;
      continue;
    }
    // The row of the alert takes its values.
    Printed& printed = m_printed[found->second];
    // Compares the raw numbers instead of the texts, which spares printing and redrawing a row
    // that did not change.
    if (printed.threshold == alert->Threshold && printed.ratio == alert->Ratio) continue;
    printed = {alert->Threshold, alert->Ratio};
    Row& row = m_rows[found->second];
    row.threshold = PrintedDouble("%lf", alert->Threshold);
    row.ratio = PrintedDouble("%lf", alert->Ratio * 100);
    if (CKelvoReportRecord* record = m_grid.GetRecords()->GetAt(static_cast<int>(found->second))) {
      record->GetItem(4)->SetCaption(row.threshold);
      record->GetItem(5)->SetCaption(row.ratio);
      redraw = true;
    }
  }
  // New records need Populate to become rows; changed captions alone need just a redraw.
  if (added)
    m_grid.Populate();
  else if (redraw)
    m_grid.RedrawControl();
  Changed();
}

void CProfitRatioAlertDlg::RemovePositionRow(const ProfitRatioRiskItem& alert) {
  JoinKeys(alert.AccountID.c_str(), KindOf(alert), alert.InstrumentID.c_str(), DirectionOf(alert), m_key);
  const auto found = m_rowOf.find(m_key);
  // The index is used for all three containers before IndexRows clears the map that found points
  // into.
  if (found != m_rowOf.end()) {
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(found->second));
    m_printed.erase(m_printed.begin() + static_cast<std::ptrdiff_t>(found->second));
    m_grid.GetRecords()->RemoveAt(static_cast<int>(found->second));
    IndexRows();
  }
  m_grid.Populate();
  Changed();
}

void CProfitRatioAlertDlg::OnOK() {
  // The owner is told by a posted message, and only if it registered a window. The dialog is
  // hidden, not emptied: its rows remain for the next show.
  if (m_notifyWnd != 0) PostWndMessage(m_notifyWnd, UM_ProfitRatioDlgClosed, 0, 0);
  m_nShowCommand = kHide;
  Changed();
}

void CProfitRatioAlertDlg::Changed() {
  if (m_changeHandler) m_changeHandler();
}
