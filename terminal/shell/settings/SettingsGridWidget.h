#pragma once
// The two-column grids of the settings pages: a text and a tick (or another
// text) per row, on white, without sorting or column moves.
#include <initializer_list>
#include <string>

class QTableWidget;
class QWidget;

QTableWidget* MakeSettingsGrid(std::initializer_list<const char*> captions, int columnWidth, QWidget* parent);
// caption GBK; a row without a tick when checkable is false (a heading).
void AddCheckRow(QTableWidget* grid, const std::string& caption, bool checked, bool checkable = true);
bool IsRowChecked(const QTableWidget* grid, int row);
