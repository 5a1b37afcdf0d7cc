#include "CProfitRatioAlertDlg.h"

#include <algorithm>

#include "CommonHelpers.h"
#include "PostWndMessage.h"
#include "ProfitRatioRiskItem.h"
#include "WndMessageIds.h"

void CProfitRatioAlertDlg::Create(int /*templateId*/, WndHandle parent) {
  m_parentWnd = parent;
  m_bCreated = true;
  Changed();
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

CProfitRatioAlertDlg::Row CProfitRatioAlertDlg::RowOf(const ProfitRatioRiskItem& alert) {
  Row row;
  row.account = alert.AccountID.c_str();
  row.kind = alert.BrokerID.length() != 0 ? kFundKind : kOperationKind;
  row.instrument = alert.InstrumentID.c_str();
  row.direction = alert.Direction == '0' ? "买" : "卖";
  row.threshold = PrintedDouble("%lf", alert.Threshold);
  row.ratio = PrintedDouble("%lf", alert.Ratio * 100);
  return row;
}

bool CProfitRatioAlertDlg::SameKeys(const Row& row, const Row& keys) {
  return row.account == keys.account && row.instrument == keys.instrument && row.kind == keys.kind &&
         row.direction == keys.direction;
}

void CProfitRatioAlertDlg::SetPositionList(const Alerts& alerts) {
  for (const auto& alert : alerts) {
    if (alert == nullptr) continue;
    Row shown = RowOf(*alert);
    // Every row of the alert takes its values.
    bool found = false;
    for (Row& row : m_rows) {
      if (!SameKeys(row, shown)) continue;
      row.threshold = shown.threshold;
      row.ratio = shown.ratio;
      found = true;
    }
    if (!found) m_rows.push_back(std::move(shown));
  }
  Changed();
}

void CProfitRatioAlertDlg::RemovePositionRow(const ProfitRatioRiskItem& alert) {
  const Row keys = RowOf(alert);
  const auto row = std::find_if(m_rows.begin(), m_rows.end(), [&keys](const Row& shown) { return SameKeys(shown, keys); });
  if (row != m_rows.end()) m_rows.erase(row);
  Changed();
}

void CProfitRatioAlertDlg::OnOK() {
  if (m_notifyWnd != 0) PostWndMessage(m_notifyWnd, UM_ProfitRatioDlgClosed, 0, 0);
  m_nShowCommand = kHide;
  Changed();
}

void CProfitRatioAlertDlg::Changed() {
  if (m_changeHandler) m_changeHandler();
}
