#pragma once
// What a report grid tells its owner: the notification code, the row (null
// on a header or outside the rows), the column and item under the point, and
// the point in the grid's coordinates. Codes are those the panes test.
#include <vector>

class CKelvoReportColumn;
class CKelvoReportControl;
class CKelvoReportRecord;
class CKelvoReportRecordItem;
class CKelvoReportRow;

constexpr int NM_CLICK = -2;
constexpr int NM_DBLCLK = -3;
constexpr int NM_RCLICK = -5;
constexpr int KELVO_NM_REPORT_FOCUS_CHANGED = -76;
constexpr int KELVO_NM_REPORT_DROP = -77;
constexpr int LVN_BEGINDRAG = -109;
// The rows were scrolled vertically (our own code).
constexpr int KELVO_NM_REPORT_VSCROLL = -1001;
// A check box of an item was toggled by the user (our own code).
constexpr int KELVO_NM_REPORT_CHECKED = -1002;

// Drag-and-drop flags: rows moved within the grid, dragged out to other
// grids of the same key, dropped in from them.
constexpr int kReportDragWithin = 1;
constexpr int kReportDragOut = 2;
constexpr int kReportDropIn = 4;

struct ReportNotify {
  int code = 0;
  int controlId = 0;
  CKelvoReportControl* pControl = nullptr;
  CKelvoReportRow* pRow = nullptr;
  CKelvoReportColumn* pColumn = nullptr;
  CKelvoReportRecordItem* pItem = nullptr;
  int x = 0;
  int y = 0;
  // A drop: the grid the records were dragged from and the dragged records,
  // which still belong to it.
  CKelvoReportControl* pDragSource = nullptr;
  std::vector<CKelvoReportRecord*> records;
};

// Where a point of the grid falls.
struct ReportHitInfo {
  CKelvoReportRow* pRow = nullptr;
  CKelvoReportColumn* pColumn = nullptr;
  CKelvoReportRecordItem* pItem = nullptr;
  bool onHeader = false;
};
