/*
 * Shows export progress as a read-only, one-column table to which AppendLine adds rows at the end.
 * The widgets are children of the dialog and go with it.
 */
#include "CExportProgressDlg.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "GbkText.h"

CExportProgressDlg::CExportProgressDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("228");
  setWindowTitle(FromGbk("正在导出..."));
  setStyleSheet("QDialog { background: rgb(241, 241, 241); }");
  resize(330, 320);
  m_pGrid = new QTableWidget(0, 1, this);
  m_pGrid->setObjectName("1179");
  m_pGrid->setHorizontalHeaderLabels({FromGbk("消息")});
  m_pGrid->setColumnWidth(0, 100);
  m_pGrid->horizontalHeader()->setSectionsMovable(false);
  m_pGrid->horizontalHeader()->setStretchLastSection(true);
  m_pGrid->verticalHeader()->hide();
  m_pGrid->setSelectionMode(QAbstractItemView::NoSelection);
  m_pGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pGrid->setSortingEnabled(false);
  m_pGrid->setStyleSheet("QTableWidget { background: white; }");
  // Constructed with the dialog as parent, the layout installs itself there and resizes the grid
  // with the window.
  auto* box = new QVBoxLayout(this);
  box->addWidget(m_pGrid);
}

void CExportProgressDlg::AppendLine(const char* text) {
  const int row = m_pGrid->rowCount();
  m_pGrid->insertRow(row);
  m_pGrid->setItem(row, 0, new QTableWidgetItem(FromGbk(text)));
  // The item must be set before this call, since item() returns null for an empty cell.
  m_pGrid->scrollToItem(m_pGrid->item(row, 0));
}

int CExportProgressDlg::GetLineCount() const { return m_pGrid->rowCount(); }

void CExportProgressDlg::keyPressEvent(QKeyEvent* event) {
  // Both the main and the keypad Enter are dropped here; Escape still reaches QDialog, which
  // rejects the dialog.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}
