#pragma once
// The records the grid hands to items and records while it draws, clicks and
// edits, and the looks an item is drawn with.
#include <cstdint>
#include <string>

class CKelvoReportColumn;
class CKelvoReportControl;
class CKelvoReportRecordItem;
class CKelvoReportRow;
struct LogFont;

// Which item is drawn: the grid, the row being drawn and its column.
struct KELVO_REPORTRECORDITEM_DRAWARGS {
  CKelvoReportControl* pControl = nullptr;
  CKelvoReportRow* pRow = nullptr;
  CKelvoReportColumn* pColumn = nullptr;
  CKelvoReportRecordItem* pItem = nullptr;
};

// How it is drawn. The grid fills in its defaults (the row's colours, the
// text font, the column's alignment) and the item's own values first.
struct KELVO_REPORTRECORDITEM_METRICS {
  std::string strText;             // GBK
  int32_t clrForeground = 0;       // 0x00BBGGRR
  int32_t clrBackground = 0;
  int32_t nItemDrawStyle = -1;     // handed through; -1 none
  int32_t nItemIcon = -1;          // index into the grid's image list; -1 none
  const LogFont* pFont = nullptr;  // one of the paint manager's fonts; outlives the drawing
  int32_t nColumnAlignment = 0;    // ReportAlignment.h
  std::string strTooltip;          // GBK; empty for none
};

// The item an edit or a click concerns.
struct KELVO_REPORTRECORDITEM_ARGS {
  CKelvoReportControl* pControl = nullptr;
  CKelvoReportRow* pRow = nullptr;
  CKelvoReportColumn* pColumn = nullptr;
  CKelvoReportRecordItem* pItem = nullptr;
};

struct KELVO_REPORTRECORDITEM_CLICKARGS : KELVO_REPORTRECORDITEM_ARGS {
  int x = 0;  // in the grid's coordinates
  int y = 0;
};
