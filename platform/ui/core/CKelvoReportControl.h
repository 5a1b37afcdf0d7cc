#pragma once
// The report grid every pane and grid dialog uses, without the toolkit: its
// columns, records, rows, header switches, paint manager, focus, selection
// and notifications. A widget shows it through ReportControlView and reports
// the user's actions back through the On... operations; pane logic drives it
// and is tested without a display.
//
// Two ways to fill it: record mode (records with items, Populate builds and
// sorts the rows) and virtual mode (a row count, every row drawn through one
// record, which asks the pane's table for each painted item). Sorting in
// virtual mode belongs to the table: a header click sets the column's sort
// indicator and notifies the owner, which sorts.
// User-interface thread only.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ReportImageList.h"
#include "ReportItemArgs.h"
#include "ReportNotify.h"

class CKelvoReportColumn;
class CKelvoReportColumns;
class CKelvoReportHeader;
class CKelvoReportPaintManager;
class CKelvoReportRecord;
class CKelvoReportRecordItem;
class CKelvoReportRecords;
class CKelvoReportRow;
class CKelvoReportRows;
class CKelvoReportSelectedRows;
class ReportControlView;

class CKelvoReportControl {
 public:
  CKelvoReportControl();
  virtual ~CKelvoReportControl();
  CKelvoReportControl(const CKelvoReportControl&) = delete;
  CKelvoReportControl& operator=(const CKelvoReportControl&) = delete;

  // The id the owner's notifications carry, and where they go.
  void SetControlId(int id) { m_nControlId = id; }
  int GetControlId() const { return m_nControlId; }
  void SetNotifyHandler(std::function<void(const ReportNotify&)> handler) { m_notify = std::move(handler); }

  // After Populate the first row is focused and selected.
  void InitialSelectionEnable(bool enable) { m_bInitialSelection = enable; }
  bool IsInitialSelectionEnabled() const { return m_bInitialSelection; }
  // Horizontal scrolling moves by whole columns.
  void SetFullColumnScrolling(bool on);
  bool IsFullColumnScrolling() const { return m_bFullColumnScrolling; }
  void AllowEdit(bool allow);
  bool IsAllowEdit() const { return m_bAllowEdit; }
  void SetMultipleSelection(bool multiple);
  bool IsMultipleSelection() const { return m_bMultipleSelection; }
  // Rows may be dragged within the grid and between grids that enabled the
  // same key (flags of ReportNotify.h; 0 or an empty key: no dragging).
  void EnableDragDrop(const char* key, int flags);
  const std::string& GetDragDropKey() const { return m_strDragKey; }
  int GetDragDropFlags() const { return m_nDragFlags; }
  bool CanDropFrom(const CKelvoReportControl* source) const;
  void SetImageList(const ReportImageList& images);
  const ReportImageList& GetImageList() const { return m_images; }
  // Bumped by SetImageList.
  uint32_t GetImageListGeneration() const { return m_nImageGeneration; }

  // The grid takes columns and records handed to it.
  CKelvoReportColumn* AddColumn(CKelvoReportColumn* column);
  CKelvoReportRecord* AddRecord(CKelvoReportRecord* record);
  CKelvoReportColumns* GetColumns() const { return m_pColumns.get(); }
  CKelvoReportRecords* GetRecords() const { return m_pRecords.get(); }
  CKelvoReportRows* GetRows() const { return m_pRows.get(); }
  CKelvoReportRecords* GetFooterRecords() const { return m_pFooterRecords.get(); }
  CKelvoReportRows* GetFooterRows() const { return m_pFooterRows.get(); }
  CKelvoReportHeader* GetReportHeader() const { return m_pHeader.get(); }
  CKelvoReportPaintManager* GetPaintManager() const { return m_pPaintManager.get(); }

  void ShowFooterRows(bool show);
  bool IsFooterRowsVisible() const { return m_bShowFooterRows; }
  // The footer rows stay at the bottom of the grid while the rows scroll.
  void PinFooterRows(bool pin);
  bool IsFooterRowsPinned() const { return m_bPinFooterRows; }

  // count rows, each drawn through record, which the grid owns from now on
  // (the record given before is deleted). A null record leaves virtual mode.
  void SetVirtualMode(CKelvoReportRecord* record, int count, int fields = 0);
  bool IsVirtualMode() const { return m_pVirtualRecord != nullptr; }
  CKelvoReportRecord* GetVirtualRecord() const { return m_pVirtualRecord.get(); }

  // Builds the rows from the records (sorted by the sort order) and the footer rows.
  void Populate();
  // Repaints every item.
  void RedrawControl();

  CKelvoReportRow* GetFocusedRow() const { return m_pFocusedRow; }
  void SetFocusedRow(CKelvoReportRow* row);
  CKelvoReportColumn* GetFocusedColumn() const { return m_pFocusedColumn; }
  void SetFocusedColumn(CKelvoReportColumn* column);
  CKelvoReportSelectedRows* GetSelectedRows() const { return m_pSelectedRows.get(); }
  void EnsureVisible(CKelvoReportRow* row);

  // The row under a point of the grid, or null (also on the header).
  CKelvoReportRow* HitTest(int x, int y) const;
  bool HitTest(int x, int y, ReportHitInfo& info) const;

  // Forgets the sort order.
  void ReleaseSorted();

  // The looks of one item as it is painted: the grid's defaults, then the
  // item's own, then the record's hook.
  void GetItemMetrics(CKelvoReportRow* row, CKelvoReportColumn* column, KELVO_REPORTRECORDITEM_METRICS& metrics);
  // The item a row shows in a column, or null.
  CKelvoReportRecordItem* GetItem(CKelvoReportRow* row, const CKelvoReportColumn* column) const;
  bool IsItemEditable(CKelvoReportRow* row, CKelvoReportColumn* column) const;
  // The same for the item itself (null: not editable).
  bool IsItemEditable(const CKelvoReportRecordItem* item, const CKelvoReportColumn* column) const;

  // The rows of the tree's top level (in virtual mode: every row).
  int GetTopRowCount() const;
  CKelvoReportRow* GetTopRow(int i) const;
  // True when a row of the grid shows the record (a dragged record's check).
  bool ShowsRecord(const CKelvoReportRecord* record) const;
  // True while the grid exists (a drag names its source grid by address).
  static bool IsLiveControl(const CKelvoReportControl* control);

  // --- The widget's side. ---
  void AttachView(ReportControlView* view) { m_pView = view; }
  ReportControlView* GetView() const { return m_pView; }
  // A click on a column's header: sorts when allowed, then NM_CLICK without a row.
  void OnHeaderClick(CKelvoReportColumn* column);
  // Clicks on rows: NM_CLICK, NM_DBLCLK, NM_RCLICK (row null outside the rows).
  void OnRowClick(int code, CKelvoReportRow* row, CKelvoReportColumn* column, int x, int y);
  void OnFocusFromView(CKelvoReportRow* row, CKelvoReportColumn* column);
  void OnSelectionFromView(const std::vector<CKelvoReportRow*>& rows);
  void OnExpandFromView(CKelvoReportRow* row, bool expanded);
  void OnColumnMovedFromView(CKelvoReportColumn* column, int position);
  void OnColumnResizedFromView(CKelvoReportColumn* column, int width);
  void OnCheckFromView(CKelvoReportRow* row, CKelvoReportColumn* column, bool checked);
  // The records the user starts to drag; LVN_BEGINDRAG.
  void OnBeginDrag(const std::vector<CKelvoReportRow*>& rows, int x, int y);
  // Records of another grid (or this one) dropped at a row (null below the rows).
  void OnDrop(CKelvoReportControl* source, const std::vector<CKelvoReportRecord*>& records, CKelvoReportRow* row,
              int x, int y);
  // The rows were scrolled vertically.
  virtual void OnVScroll();
  // The rows on screen changed without a scroll: the view was resized or
  // shown, or its rows were reset.
  virtual void OnShownRowsChanged() {}

  // --- Called by the grid's own parts. ---
  void ColumnsChanged();
  void ColumnOrderChanged();
  void ColumnChanged(CKelvoReportColumn* column, bool layout);
  void PaintManagerChanged();
  void HeaderChanged();
  // Before records of the grid (or their children) are deleted.
  void RecordsRemoving(const std::vector<CKelvoReportRecord*>& records);
  void ExpandRow(CKelvoReportRow* row, bool expanded);
  void RedrawRow(CKelvoReportRow* row);
  int BestFitWidth(CKelvoReportColumn* column) const;

 protected:
  void Notify(ReportNotify& notify);

 private:
  std::unique_ptr<CKelvoReportRow> BuildRow(CKelvoReportRecord* record, CKelvoReportRow* parent, int position);
  void SortRows(std::vector<std::unique_ptr<CKelvoReportRow>>& rows) const;
  void Flatten(const std::vector<std::unique_ptr<CKelvoReportRow>>& rows, std::vector<CKelvoReportRow*>& out) const;
  void ReflattenRows();
  void ForgetRow(const CKelvoReportRow* row);
  void DropRowsOf(const std::vector<CKelvoReportRecord*>& records);
  void BuildFooterRows();
  void ApplyInitialSelection();

  int m_nControlId = 0;
  std::function<void(const ReportNotify&)> m_notify;
  bool m_bInitialSelection = true;
  bool m_bFullColumnScrolling = false;
  bool m_bAllowEdit = false;
  bool m_bMultipleSelection = true;
  std::string m_strDragKey;
  int m_nDragFlags = 0;
  ReportImageList m_images;
  uint32_t m_nImageGeneration = 0;
  bool m_bShowFooterRows = false;
  bool m_bPinFooterRows = false;

  std::unique_ptr<CKelvoReportPaintManager> m_pPaintManager;
  std::unique_ptr<CKelvoReportHeader> m_pHeader;
  std::unique_ptr<CKelvoReportColumns> m_pColumns;
  std::unique_ptr<CKelvoReportRecords> m_pRecords;
  std::unique_ptr<CKelvoReportRecords> m_pFooterRecords;
  std::unique_ptr<CKelvoReportRecord> m_pVirtualRecord;
  int m_nVirtualCount = 0;
  // The tree of rows that Populate built; GetRows lists the shown ones.
  std::vector<std::unique_ptr<CKelvoReportRow>> m_topRows;
  std::vector<std::unique_ptr<CKelvoReportRow>> m_footerRowsOwned;
  std::unordered_map<const CKelvoReportRecord*, CKelvoReportRow*> m_rowOfRecord;
  std::unique_ptr<CKelvoReportRows> m_pRows;
  std::unique_ptr<CKelvoReportRows> m_pFooterRows;
  std::unique_ptr<CKelvoReportSelectedRows> m_pSelectedRows;
  CKelvoReportRow* m_pFocusedRow = nullptr;
  CKelvoReportColumn* m_pFocusedColumn = nullptr;
  ReportControlView* m_pView = nullptr;
  bool m_bDestroying = false;
  bool m_bFromView = false;  // a change the widget made itself
};
