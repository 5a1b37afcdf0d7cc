/*
 * Shows the model's panes as a check grid and hands the ticks back on apply.
 */
#include "CPaneSetDlgWidget.h"

#include <QHeaderView>
#include <QTableWidget>

#include "CGradientButton.h"
#include "CPaneSetDlg.h"
#include "GbkText.h"
#include "SettingsGridWidget.h"

// Reads the rows only here, so the model must have loaded its panes beforehand.
CPaneSetDlgWidget::CPaneSetDlgWidget(CPaneSetDlg& model, QWidget* parent)
    : SettingsPageBase(parent), m_model(model), m_pGrid(MakeSettingsGrid({"面板名称", "是否显示"}, 150, this)) {
  for (const CPaneSetDlg::Row& row : model.GetRows()) AddCheckRow(m_pGrid, row.name, row.visible);
}

void CPaneSetDlgWidget::resizeEvent(QResizeEvent* event) {
  SettingsPageBase::resizeEvent(event);
  // Down to 10 pixels above the apply button.
  m_pGrid->setGeometry(4, 4, width() - 8, ApplyButton()->geometry().top() - 10 - 4);
}

void CPaneSetDlgWidget::OnApply() {
  for (int i = 0; i < m_pGrid->rowCount(); ++i) m_model.SetVisible(static_cast<size_t>(i), IsRowChecked(m_pGrid, i));
  m_model.Apply();
}
