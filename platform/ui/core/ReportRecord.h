#pragma once
// The one record of a virtual-mode grid over a ReportTable: every painted
// item takes its text and looks from the table row at the grid row's display
// index. The direction of the table follows the grid's first sort column, so
// sorting happens in the table and the grid only redraws.
#include "CKelvoReportRecord.h"

class ReportTable;

class ReportRecord : public CKelvoReportRecord {
 public:
  // itemCount empty items, one per grid column; the table is not owned.
  ReportRecord(ReportTable* table, int itemCount);
  void GetItemMetrics(KELVO_REPORTRECORDITEM_DRAWARGS* args, KELVO_REPORTRECORDITEM_METRICS* metrics) override;
  ReportTable* GetTable() const { return m_pTable; }

 private:
  ReportTable* m_pTable;
};
