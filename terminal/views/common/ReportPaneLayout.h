#pragma once
// The stored layout of one report grid: its columns (table listscolumns) and
// its style (table lists) under the grid's list id, read when the grid is
// built, changed by the user and the list-style page, written back by
// WriteLayout. It also keeps what the grid itself does not: the configured
// row height (0 = follows the font), the grid's default row height, the risk
// colour and the flashing. User-interface thread only.
#include <cstdint>
#include <string>

#include "ListStyle.h"

class CKelvoReportColumn;
class CKelvoReportControl;
class ConfigDB;
class Kelvo_Log;
class LayoutWriter;
class ReportTable;

class ReportPaneLayout {
 public:
  // Which columns of lists the grid reads.
  enum StyleRead {
    ReadShort = 0,                // facename,fontsize,weight,forecolor,backgroundcolor,RowHeight
    ReadShortWithoutRowHeight = 1,  // the same without RowHeight
    ReadLong = 2,                 // also riskcolor, flickcolor and isflick
  };
  // Which update of lists WriteLayout runs.
  enum StyleWrite {
    WriteNothing = 0,  // the grid stores nothing (a dialog's copy of a list)
    WritePlain = 1,
    WriteWithFlash = 2,
    WriteWithRiskAndFlash = 3,
  };

  // The grid is borrowed and must outlive the layout.
  ReportPaneLayout(CKelvoReportControl* grid, int listId, StyleRead read, StyleWrite write);
  ReportPaneLayout(const ReportPaneLayout&) = delete;
  ReportPaneLayout& operator=(const ReportPaneLayout&) = delete;

  // The grid settings every pane's grid starts with; remembers the grid's
  // default row height. Call right after the grid is made.
  void PrepareGrid();

  // The header font: Arial, weight 400, 12.5 points at the screen's
  // vertical pixels per logical inch.
  void SetCaptionFont(int pixelsPerInch);

  // --- Settings of the pane. ---
  // The pane's own error texts, logged at level 1 when a read fails.
  void SetFailureTexts(const char* columnsText, const char* styleText);
  // The column with this caption shows image icon in its header.
  void SetHeaderIcon(const char* caption, int icon);
  // The shaded colour follows the background colour, 5 % darker.
  void SetShadeFromBackground(bool shade) { m_bShade = shade; }
  // ApplyStyle takes the risk colour and the flashing (the account panes).
  void SetAccountForm(bool account) { m_bAccountForm = account; }
  // Rows of table whose keyCaption cell has the old risk colour as its
  // background take the new one in ApplyStyle.
  void SetRiskRows(ReportTable* table, const char* keyCaption);
  // The grid's row height follows the configured one of another grid of the
  // pane (read before this one); its own stored RowHeight is not used.
  void FollowRowHeightOf(const ReportPaneLayout* other) { m_pRowHeightSource = other; }
  // A row height that follows the font is padded for the grid's font as it
  // was before the stored one was read (the positions grid of the account
  // detail pane), not for the stored font.
  void PadRowHeightForFormerFont(bool former) { m_bPadForFormerFont = former; }
  // ReadColumns leaves out a stored row of this caption.
  void SetSkippedCaption(const char* caption) { m_strSkippedCaption = caption != nullptr ? caption : ""; }
  // The columns ReadColumns adds size themselves with the grid (the default) or not.
  void SetColumnsAutoSize(bool autoSize) { m_bColumnsAutoSize = autoSize; }
  // WriteLayout stores this flash colour and flag whatever was read or
  // applied (a pane that does not flash).
  void SetStoredFlash(int32_t color, bool flick) {
    m_bStoredFlash = true;
    m_clrStoredFlick = color;
    m_bStoredFlick = flick;
  }

  // --- Reading, when the grid is built. ---
  // Adds a column per stored row, in columnindex order. False when the query
  // failed (logged; the grid gets no columns); no rows is no failure.
  bool ReadColumns(ConfigDB& db, Kelvo_Log* log);
  // Font, colours, row height and, in the long form, risk colour and
  // flashing. False when the query failed (logged) or found no row; the grid
  // then keeps its defaults.
  bool ReadStyle(ConfigDB& db, Kelvo_Log* log);

  // --- The style family of the pane. ---
  void GetTextFont(LogFont& font) const;
  int32_t GetForeColor() const;
  int32_t GetBackColor() const;
  int32_t GetRiskColor() const { return m_clrRisk; }
  int32_t GetFlickColor() const { return m_clrFlick; }
  bool IsFlick() const { return m_bFlick; }
  int GetRowHeight() const { return m_nRowHeight; }
  int GetDefaultRowHeight() const { return m_nDefaultRowHeight; }
  // The number of columns read from the table.
  int GetColumnCount() const { return m_nColumnCount; }
  // The grid's column at display position i, null past the grid's columns.
  CKelvoReportColumn* GetColumnAt(int i) const;
  // The grid's column with exactly this caption, or null.
  CKelvoReportColumn* FindColumn(const char* caption) const;
  void ApplyStyle(const ListStyle& style);
  // The style as ApplyStyle takes it: the grid's and the layout's current values.
  ListStyle GetStyle() const;

  // Best width for every column, or for the shown ones only.
  void AutoFitColumns(bool visibleOnly);

  // --- Writing. ---
  // Every column of the grid in its current order, then the style row, in a
  // transaction of the writer (nested inside an open one). Rows are only
  // updated: a column or list without a row stays without one.
  void WriteLayout(LayoutWriter& writer) const;

  int GetListId() const { return m_nListId; }
  CKelvoReportControl* GetGrid() const { return m_pGrid; }

 private:
  void ApplyRowHeight(int rowHeight, int fontHeight);
  void ApplyColors(int32_t foreColor, int32_t backColor);
  void RecolorRiskRows(int32_t oldColor, int32_t newColor);

  CKelvoReportControl* m_pGrid;
  int m_nListId;
  StyleRead m_read;
  StyleWrite m_write;
  std::string m_strColumnsFailText;
  std::string m_strStyleFailText;
  std::string m_strIconCaption;
  int m_nHeaderIcon = -1;
  bool m_bShade = false;
  bool m_bAccountForm = false;
  ReportTable* m_pRiskTable = nullptr;
  std::string m_strRiskKeyCaption;
  const ReportPaneLayout* m_pRowHeightSource = nullptr;
  bool m_bPadForFormerFont = false;
  std::string m_strSkippedCaption;
  bool m_bColumnsAutoSize = true;
  bool m_bStoredFlash = false;
  int32_t m_clrStoredFlick = 0;
  bool m_bStoredFlick = false;

  int m_nDefaultRowHeight = 0;
  int m_nRowHeight = 0;
  int m_nColumnCount = 0;
  int32_t m_clrRisk = MakeColorRef(255, 0, 0);
  int32_t m_clrFlick = MakeColorRef(255, 255, 0);
  bool m_bFlick = false;
};
