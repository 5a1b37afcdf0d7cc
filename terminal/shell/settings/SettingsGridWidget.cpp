/*
 * Builds the settings pages' read-only tables and keeps their tick convention in one place: column
 * 0 holds the text and column 1 the tick. AddCheckRow writes that layout and IsRowChecked reads
 * it, so both must change together.
 */
#include "SettingsGridWidget.h"

#include <QHeaderView>
#include <QTableWidget>

#include "GbkText.h"

QTableWidget* MakeSettingsGrid(std::initializer_list<const char*> captions, int columnWidth, QWidget* parent) {
  auto* grid = new QTableWidget(0, static_cast<int>(captions.size()), parent);
  QStringList labels;
  for (const char* caption : captions) labels << FromGbk(caption);
  grid->setHorizontalHeaderLabels(labels);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setSectionsMovable(false);
  grid->setSortingEnabled(false);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setStyleSheet("QTableWidget { background: white; }");
  for (int i = 0; i < grid->columnCount(); ++i) grid->setColumnWidth(i, columnWidth);
  return grid;
}

void AddCheckRow(QTableWidget* grid, const std::string& caption, bool checked, bool checkable) {
  // The row count before the insert is the index of the new last row.
  const int row = grid->rowCount();
  grid->insertRow(row);
  grid->setItem(row, 0, new QTableWidgetItem(FromGbk(caption)));
  auto* tick = new QTableWidgetItem;
  if (checkable) {
    tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    tick->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  } else {
    // No check state is set, so no tick box is drawn and IsRowChecked gives false for the row.
    tick->setFlags(Qt::ItemIsEnabled);
  }
  grid->setItem(row, 1, tick);
}

bool IsRowChecked(const QTableWidget* grid, int row) {
  const QTableWidgetItem* tick = grid->item(row, 1);
  // An item is missing for a row outside the grid or one whose second cell was never set; both
  // count as not ticked.
  return tick != nullptr && tick->checkState() == Qt::Checked;
}
