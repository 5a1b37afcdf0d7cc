#pragma once
// One record of a report grid: its items (one per column item index), child
// records shown under the tree column, and a bookmark pointing at the view's
// own data. GetItemMetrics is the hook a virtual-mode record overrides.
#include <memory>
#include <vector>

#include "ReportItemArgs.h"

class CKelvoReportRecordItem;
class CKelvoReportRecords;

class CKelvoReportRecord {
 public:
  CKelvoReportRecord();
  // Deletes its items and children.
  virtual ~CKelvoReportRecord();
  CKelvoReportRecord(const CKelvoReportRecord&) = delete;
  CKelvoReportRecord& operator=(const CKelvoReportRecord&) = delete;

  // Takes the item and returns it.
  CKelvoReportRecordItem* AddItem(CKelvoReportRecordItem* item);
  CKelvoReportRecordItem* GetItem(int index) const;
  CKelvoReportRecordItem* GetItem(const CKelvoReportColumn* column) const;
  int GetItemCount() const { return static_cast<int>(m_items.size()); }
  int IndexOf(const CKelvoReportRecordItem* item) const;

  // The records under this one in the tree (created on first use).
  CKelvoReportRecords* GetChilds();
  bool HasChildren() const;
  void SetExpanded(bool expanded) { m_bExpanded = expanded; }
  bool IsExpanded() const { return m_bExpanded; }

  // The record does not own what the bookmark points at.
  void SetBookmark(void* bookmark) { m_pBookmark = bookmark; }
  void* GetBookmark() const { return m_pBookmark; }
  // Position among the records that hold it, -1 when none does.
  int GetIndex() const;
  CKelvoReportRecords* GetRecords() const { return m_pRecords; }
  CKelvoReportRecord* GetParentRecord() const;

  // Called for each item drawn, after the item's own metrics.
  virtual void GetItemMetrics(KELVO_REPORTRECORDITEM_DRAWARGS* args, KELVO_REPORTRECORDITEM_METRICS* metrics);

 private:
  friend class CKelvoReportRecords;
  std::vector<std::unique_ptr<CKelvoReportRecordItem>> m_items;
  std::unique_ptr<CKelvoReportRecords> m_pChilds;
  void* m_pBookmark = nullptr;
  bool m_bExpanded = false;
  CKelvoReportRecords* m_pRecords = nullptr;  // the collection that holds it
};
