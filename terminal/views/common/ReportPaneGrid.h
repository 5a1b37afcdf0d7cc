#pragma once
// One grid of a report pane with what every pane keeps beside it: the rows
// (a ReportTable shown in virtual mode) and the stored layout. The pane adds
// its own rows and commands. User-interface thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ReportPaneLayout.h"
#include "ReportTable.h"

class CKelvoReportColumn;
class CKelvoReportControl;
class CKelvoReportRecord;

class ReportPaneGrid {
 public:
  // The grid is borrowed and must outlive this object.
  ReportPaneGrid(CKelvoReportControl* grid, int listId, ReportPaneLayout::StyleRead read,
                 ReportPaneLayout::StyleWrite write);
  ReportPaneGrid(const ReportPaneGrid&) = delete;
  ReportPaneGrid& operator=(const ReportPaneGrid&) = delete;

  CKelvoReportControl* GetGrid() const { return m_pGrid; }
  ReportTable* GetTable() { return &m_table; }
  ReportPaneLayout& GetLayout() { return m_layout; }

  // After every change of the table: a new record over the table with its
  // column count, virtual mode with the table's row count, and the rows built.
  void Refresh();
  // A tooltip that every row shows on the column's item (GBK; empty: none).
  // The grid's one virtual record carries it, and each Refresh hands it on.
  void SetColumnTooltip(const CKelvoReportColumn* column, const std::string& tooltip);
  // Drops every row and shows the empty table.
  void ClearRows();
  // The pane's reload: nothing while its docking pane is closed; otherwise
  // the rows are dropped and fetch asks for them again.
  void ReloadData(bool paneOpen, const std::function<void()>& fetch);

 private:
  CKelvoReportControl* m_pGrid;
  ReportTable m_table;
  ReportPaneLayout m_layout;
  std::map<const CKelvoReportColumn*, std::string> m_tooltips;
};
