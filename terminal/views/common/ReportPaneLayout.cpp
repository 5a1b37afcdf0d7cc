/*
 * Carries a grid's columns, font, colours and row height between the configuration database and
 * the grid. ReadColumns creates the columns and ReadStyle applies the stored look; ApplyStyle and
 * GetStyle exchange the look as one value, and WriteLayout stores the current state. Header icon
 * and failure texts are consulted during reading, so they must be set before it. The list id
 * selects the rows in both tables.
 */
#include "ReportPaneLayout.h"

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportHeader.h"
#include "CKelvoReportPaintManager.h"
#include "ConfigDB.h"
#include "KelvoRecordSet.h"
#include "Kelvo_Log.h"
#include "LayoutWriter.h"
#include "PublicData.h"
#include "ReportCell.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "ShadeColor.h"

namespace {

// The result positions are read by number in ReadColumns, so the select order must not change
// alone.
const char* const kColumnsQuery =
    "select ExtenName,columnindex,width,isvisible from listscolumns where listid=? order by columnindex";
// Indexed by the StyleRead value, so the entries must keep that enum's order. ReadStyle also takes
// fields by position: the risk colour shifts the text colour from 3 to 4.
const char* const kStyleQueries[] = {
    "select facename,fontsize,weight,forecolor,backgroundcolor,RowHeight from lists where listid=?",
    "select facename,fontsize,weight,forecolor,backgroundcolor from lists where listid=?",
    "select facename,fontsize,weight,riskcolor,forecolor,backgroundcolor,flickcolor,isflick,RowHeight from lists "
    "where listid=?",
};
// Captions identify the columns here, and an update adds no row: a column without a stored row is
// not saved.
const char* const kColumnUpdate =
    "update listscolumns set columnindex=?,width=?,isvisible=? where listid=? and ExtenName=?";
const char* const kPlainUpdate =
    "update lists set facename=?,fontsize=?,weight=?,forecolor=?,backgroundcolor=?,RowHeight=? where listid=?";
const char* const kFlashUpdate =
    "update lists set facename=?,fontsize=?,weight=?,forecolor=?,backgroundcolor=?,flickcolor=?,isflick=?,"
    "RowHeight=? where listid=?";
const char* const kRiskUpdate =
    "update lists set facename=?,fontsize=?,weight=?,riskcolor=?,forecolor=?,backgroundcolor=?,flickcolor=?,"
    "isflick=?,RowHeight=? where listid=?";

// An empty text means the failure is not logged.
void LogError(Kelvo_Log* log, const std::string& text) {
  if (log != nullptr && !text.empty()) log->Trace(1, "%s", text.c_str());
}

}  // namespace

ReportPaneLayout::ReportPaneLayout(CKelvoReportControl* grid, int listId, StyleRead read, StyleWrite write)
    : m_pGrid(grid), m_nListId(listId), m_read(read), m_write(write) {
  // Taken here too, so automatic row heights have a base even if PrepareGrid has not run.
  m_nDefaultRowHeight = m_pGrid->GetPaintManager()->GetRowHeight();
}

void ReportPaneLayout::PrepareGrid() {
  m_pGrid->InitialSelectionEnable(false);
  CKelvoReportPaintManager* paint = m_pGrid->GetPaintManager();
  paint->SetColumnStyle(1);
  paint->SetGridStyle(false, 0);
  CKelvoReportHeader* header = m_pGrid->GetReportHeader();
  header->SetAutoColumnSizing(false);
  header->AllowColumnRemove(false);
  m_pGrid->SetFullColumnScrolling(false);
  paint->SetNoItemsText("");
  // Read again once the column and grid styles are set, and before any stored height is applied,
  // so it holds the grid's own height.
  m_nDefaultRowHeight = paint->GetRowHeight();
  paint->SetFixedRowHeight(true);
}

void ReportPaneLayout::SetCaptionFont(int pixelsPerInch) {
  LogFont font;
  // Converts 12.5 points to pixels and cuts the fraction: at 96 pixels per inch, 16.67 becomes 16.
  font.height = static_cast<int32_t>(pixelsPerInch * 12.5 / 72);
  font.weight = 400;
  font.charSet = 1;
  font.SetFaceName("Arial");
  m_pGrid->GetPaintManager()->SetCaptionFont(font);
}

void ReportPaneLayout::SetFailureTexts(const char* columnsText, const char* styleText) {
  m_strColumnsFailText = columnsText != nullptr ? columnsText : "";
  m_strStyleFailText = styleText != nullptr ? styleText : "";
}

void ReportPaneLayout::SetHeaderIcon(const char* caption, int icon) {
  m_strIconCaption = caption != nullptr ? caption : "";
  m_nHeaderIcon = icon;
}

// The table is borrowed and read on later style changes. A null table turns recolouring off.
void ReportPaneLayout::SetRiskRows(ReportTable* table, const char* keyCaption) {
  m_pRiskTable = table;
  m_strRiskKeyCaption = keyCaption != nullptr ? keyCaption : "";
}

bool ReportPaneLayout::ReadColumns(ConfigDB& db, Kelvo_Log* log) {
  KelvoRecordSet* rows = nullptr;
  if (db.QueryBound(kColumnsQuery, {KelvoDBParam::MakeInt(m_nListId)}, &rows) != 0 || rows == nullptr) {
    LogError(log, m_strColumnsFailText);
    return false;
  }
  for (; !rows->IsEOF(); rows->Next()) {
    const std::string caption = rows->GetText(0);
    // A skipped column never enters the grid, so WriteLayout leaves its stored row untouched.
    if (!m_strSkippedCaption.empty() && caption == m_strSkippedCaption) continue;
    const int icon = !m_strIconCaption.empty() && caption == m_strIconCaption ? m_nHeaderIcon : -1;
    // The stored columnindex becomes the item index, which may leave gaps after a skipped column.
    // The widget gets hidden columns too, so they can be shown later and are saved.
    m_pGrid->AddColumn(new CKelvoReportColumn(rows->GetInt(1), caption.c_str(), rows->GetInt(2), m_bColumnsAutoSize,
                                              icon, true, rows->GetInt(3) != 0));
  }
  rows->Release();
  // Counts the columns actually in the grid, without a skipped one; RecolorRiskRows uses it as its
  // bound.
  m_nColumnCount = m_pGrid->GetColumns()->GetCount();
  return true;
}

bool ReportPaneLayout::ReadStyle(ConfigDB& db, Kelvo_Log* log) {
  KelvoRecordSet* rows = nullptr;
  if (db.QueryBound(kStyleQueries[m_read], {KelvoDBParam::MakeInt(m_nListId)}, &rows) != 0 || rows == nullptr) {
    LogError(log, m_strStyleFailText);
    return false;
  }
  if (rows->IsEOF()) {
    // A list without its row keeps the grid's defaults.
    rows->Release();
    return false;
  }
  CKelvoReportPaintManager* paint = m_pGrid->GetPaintManager();
  LogFont font = paint->GetTextFont();
  // Kept before the stored font replaces it, because the automatic row height may be padded for
  // the former font.
  const int32_t formerHeight = font.height;
  font.SetFaceName(rows->GetText(0));
  font.height = rows->GetInt(1);
  font.weight = rows->GetInt(2);
  paint->SetTextFont(font);
  // Positions for the queries without a risk colour. The background colour follows the text colour
  // in all three.
  int foreColumn = 3;
  // Stays 0 when the query has no RowHeight, which selects the automatic height.
  int rowHeight = 0;
  if (m_read == ReadLong) {
    m_clrRisk = rows->GetInt(3);
    foreColumn = 4;
    m_clrFlick = rows->GetInt(6);
    m_bFlick = rows->GetInt(7) == 1;
    rowHeight = rows->GetInt(8);
  } else if (m_read == ReadShort) {
    rowHeight = rows->GetInt(5);
  }
  ApplyColors(rows->GetInt(foreColumn), rows->GetInt(foreColumn + 1));
  rows->Release();
  // A row height source overrides the stored value, even when it gives 0.
  if (m_pRowHeightSource != nullptr) rowHeight = m_pRowHeightSource->GetRowHeight();
  ApplyRowHeight(rowHeight, m_bPadForFormerFont ? formerHeight : font.height);
  return true;
}

void ReportPaneLayout::GetTextFont(LogFont& font) const { m_pGrid->GetPaintManager()->GetTextFont(font); }

int32_t ReportPaneLayout::GetForeColor() const { return m_pGrid->GetPaintManager()->m_clrWindowText; }

int32_t ReportPaneLayout::GetBackColor() const { return m_pGrid->GetPaintManager()->m_clrControlBack; }

CKelvoReportColumn* ReportPaneLayout::GetColumnAt(int i) const { return m_pGrid->GetColumns()->GetAt(i); }

CKelvoReportColumn* ReportPaneLayout::FindColumn(const char* caption) const {
  return caption != nullptr ? m_pGrid->GetColumns()->Find(caption) : nullptr;
}

void ReportPaneLayout::ApplyStyle(const ListStyle& style) {
  m_pGrid->GetPaintManager()->SetTextFont(style.font);
  ApplyColors(style.foreColor, style.backColor);
  // Only the account form takes risk and flash settings from the style; other panes keep theirs.
  if (m_bAccountForm) {
    // Needed after the change, since the rows to recolour are recognised by the old colour.
    const int32_t oldRisk = m_clrRisk;
    m_clrRisk = style.riskColor;
    m_bFlick = style.flick;
    // Switching flashing off keeps the colour it had, which is stored with isflick 0.
    if (style.flick) m_clrFlick = style.flickColor;
    RecolorRiskRows(oldRisk, m_clrRisk);
  }
  ApplyRowHeight(style.rowHeight, style.font.height);
  m_pGrid->RedrawControl();
}

ListStyle ReportPaneLayout::GetStyle() const {
  ListStyle style;
  GetTextFont(style.font);
  style.foreColor = GetForeColor();
  style.riskColor = m_clrRisk;
  style.backColor = GetBackColor();
  style.flick = m_bFlick;
  style.flickColor = m_clrFlick;
  // This is the chosen height, with 0 for automatic, so passing the style back to ApplyStyle does
  // not freeze a computed height.
  style.rowHeight = m_nRowHeight;
  return style;
}

void ReportPaneLayout::AutoFitColumns(bool visibleOnly) {
  CKelvoReportColumns* columns = m_pGrid->GetColumns();
  for (int i = 0; i < columns->GetCount(); ++i) {
    CKelvoReportColumn* column = columns->GetAt(i);
    // Hidden columns are fitted as well unless visibleOnly is set.
    if (!visibleOnly || column->IsVisible()) m_pGrid->GetReportHeader()->BestFit(column);
  }
}

void ReportPaneLayout::WriteLayout(LayoutWriter& writer) const {
  // Returns before Begin, so such a pane leaves the writer untouched.
  if (m_write == WriteNothing) return;
  writer.Begin();
  CKelvoReportColumns* columns = m_pGrid->GetColumns();
  for (int i = 0; i < columns->GetCount(); ++i) {
    const CKelvoReportColumn* column = columns->GetAt(i);
    // The column's current place is stored as its new columnindex, so moved columns come back in
    // the order the user left them and gaps close up.
    writer.Execute(kColumnUpdate, {KelvoDBParam::MakeInt(i), KelvoDBParam::MakeInt(column->GetWidth()),
                                   KelvoDBParam::MakeInt(column->IsVisible() ? 1 : 0),
                                   KelvoDBParam::MakeInt(m_nListId), KelvoDBParam::MakeText(column->GetCaption().c_str())});
  }
  const LogFont& font = m_pGrid->GetPaintManager()->GetTextFont();
  const KelvoDBParam face = KelvoDBParam::MakeText(font.faceName);
  const KelvoDBParam height = KelvoDBParam::MakeInt(font.height);
  const KelvoDBParam weight = KelvoDBParam::MakeInt(font.weight);
  const KelvoDBParam fore = KelvoDBParam::MakeInt(GetForeColor());
  const KelvoDBParam back = KelvoDBParam::MakeInt(GetBackColor());
  // With m_bStoredFlash set, both flash values come from the separately kept pair and not from the
  // ones in use.
  const KelvoDBParam flick = KelvoDBParam::MakeInt(m_bStoredFlash ? m_clrStoredFlick : m_clrFlick);
  const KelvoDBParam isFlick = KelvoDBParam::MakeInt((m_bStoredFlash ? m_bStoredFlick : m_bFlick) ? 1 : 0);
  const KelvoDBParam rowHeight = KelvoDBParam::MakeInt(m_nRowHeight);
  const KelvoDBParam list = KelvoDBParam::MakeInt(m_nListId);
  // Parameters are bound by position, so each list must follow the order of the question marks in
  // its statement, with the list id last.
  switch (m_write) {
    case WritePlain:
      writer.Execute(kPlainUpdate, {face, height, weight, fore, back, rowHeight, list});
      break;
    case WriteWithFlash:
      writer.Execute(kFlashUpdate, {face, height, weight, fore, back, flick, isFlick, rowHeight, list});
      break;
    case WriteWithRiskAndFlash:
      writer.Execute(kRiskUpdate, {face, height, weight, KelvoDBParam::MakeInt(m_clrRisk), fore, back, flick,
                                   isFlick, rowHeight, list});
      break;
    default:
      break;
  }
  writer.Commit();
}

void ReportPaneLayout::ApplyRowHeight(int rowHeight, int fontHeight) {
  CKelvoReportPaintManager* paint = m_pGrid->GetPaintManager();
  if (rowHeight > 0) {
    paint->SetRowHeight(rowHeight);
    m_nRowHeight = rowHeight;
  } else {
    // The padding comes on top of the grid's own height. With a default of 18 and a padding of 4
    // the rows are 22 high, yet 0 is remembered, so the layout stays automatic when saved and
    // follows a later font change.
    paint->SetRowHeight(m_nDefaultRowHeight + PublicData::GetRowHeightPadding(fontHeight));
    m_nRowHeight = 0;
  }
}

void ReportPaneLayout::ApplyColors(int32_t foreColor, int32_t backColor) {
  CKelvoReportPaintManager* paint = m_pGrid->GetPaintManager();
  paint->m_clrWindowText.SetCustomValue(foreColor);
  // The second text and background colours get the same values as the first.
  paint->m_clrSecondText.SetCustomValue(foreColor);
  paint->m_clrControlBack.SetCustomValue(backColor);
  paint->m_clrSecondBack.SetCustomValue(backColor);
  // The shade is derived from the background, so it has to be set again with each new background.
  if (m_bShade) paint->m_clrShade.SetCustomValue(DarkenColor(backColor, 0.95));
}

void ReportPaneLayout::RecolorRiskRows(int32_t oldColor, int32_t newColor) {
  // With equal colours there is nothing to change.
  if (m_pRiskTable == nullptr || oldColor == newColor) return;
  CKelvoReportColumns* columns = m_pGrid->GetColumns();
  CKelvoReportColumn* key = columns->Find(m_strRiskKeyCaption.c_str());
  if (key == nullptr) return;
  for (int i = 0; i < m_pRiskTable->GetRowCount(); ++i) {
    ReportRow* row = m_pRiskTable->GetRow(i);
    ReportCell* keyCell = row->FindCell(key);
    // The key cell's background tells whether a row is marked. Rows with another background keep
    // their colours.
    if (keyCell == nullptr || keyCell->GetBackColor() != oldColor) continue;
    keyCell->SetBackColor(newColor);
    // Starts at 1, so the column now in first place keeps its background unless it is the key
    // column, which was recoloured above. Places follow the grid's current order, not the item
    // indexes.
    for (int position = 1; position < m_nColumnCount; ++position) {
      ReportCell* cell = row->FindCell(columns->GetAt(position));
      if (cell != nullptr) cell->SetBackColor(newColor);
    }
  }
}
