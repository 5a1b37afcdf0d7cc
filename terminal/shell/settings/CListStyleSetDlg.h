#pragma once
// The list-style page: the font, colours, row height and shown columns of one
// report pane at a time, loaded from the pane when the dialog selects it and
// handed back to it on apply. The page stores nothing itself; the pane's
// layout writer does.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ColumnBookmark.h"
#include "LogFont.h"

class ReportPaneStyle;
class SettingsHost;

class CListStyleSetDlg {
 public:
  static constexpr int kDialogId = 142;
  static constexpr int kMaxRowHeight = 100;

  enum Arrangement {
    kAccountLayout = 0,  // panes 1 and 2
    kTwoGridLayout = 1,  // pane 4
    kPlainLayout = 2,
  };
  // The controls that move between the layouts.
  enum Control {
    kListFont = 1017,
    kTextColor = 1015,
    kBackColor = 1030,
    kRiskColor = 1019,
    kFlashColor = 1048,
    kFlashCheck = 1065,
    kFirstGridFont = 1025,
    kFirstGridText = 1021,
    kFirstGridBack = 1034,
    kSecondGridFont = 1027,
    kSecondGridText = 1022,
    kSecondGridBack = 1032,
    kRowHeightCheck = 1066,
    kRowHeightEdit = 1150,
  };
  // Colour slots of the page.
  enum ColorSlot {
    kText = 0,
    kRisk,
    kBack,
    kFlash,
    kFirstText,
    kSecondText,
    kFirstBack,
    kSecondBack,
    kColorSlots,
  };

  struct Row {
    std::string caption;
    bool checked = false;
    std::unique_ptr<ColumnBookmark> bookmark;  // null on a heading row
  };

  // The pane ids of the report layouts' table.
  static const std::vector<int>& PaneIds();

  explicit CListStyleSetDlg(SettingsHost& host);

  // Takes the frame's panes once.
  void OnInitDialog();
  void SelectView(int paneId);

  int GetViewType() const { return m_nViewType; }
  bool IsPane4() const { return m_bPane4; }
  Arrangement GetArrangement() const { return m_arrangement; }
  bool IsControlShown(int control) const;
  const std::vector<Row>& GetRows() const { return m_rows; }
  void SetChecked(size_t row, bool checked);

  const LogFont& GetListFont() const { return m_listFont; }
  const LogFont& GetFirstGridFont() const { return m_firstFont; }
  const LogFont& GetSecondGridFont() const { return m_secondFont; }
  int32_t GetColor(ColorSlot slot) const { return m_colors[slot]; }
  // The colour pickers hand their values back.
  void SetColor(ColorSlot slot, int32_t color) { m_colors[slot] = color; }
  bool IsFlick() const { return m_bFlick; }
  void SetFlick(bool flick) { m_bFlick = flick; }
  bool IsRowHeightChecked() const { return m_bRowHeight; }
  void SetRowHeightChecked(bool checked) { m_bRowHeight = checked; }
  const std::string& GetRowHeightText() const { return m_strRowHeight; }
  void SetRowHeightText(const std::string& text) { m_strRowHeight = text; }

  // The font picker on one of the three fonts; Cancel keeps it.
  void OnListFont();
  void OnCancelFont();
  void OnPositionFont();

  // The row height Apply hands on: 0 unless ticked and given, clamped to 0..100.
  int RowHeightToApply() const;
  void Apply();

 private:
  ReportPaneStyle* Pane(int paneId) const;
  void LoadColumns(ReportPaneStyle& pane);
  void LoadPane4Columns(ReportPaneStyle& pane);
  void AddColumnRow(CKelvoReportColumn* column, CKelvoReportColumn* twin);

  SettingsHost& m_host;
  std::map<int, ReportPaneStyle*> m_panes;
  int m_nViewType = 0;
  bool m_bPane4 = false;
  Arrangement m_arrangement = kPlainLayout;
  std::vector<Row> m_rows;
  LogFont m_listFont;
  LogFont m_firstFont;
  LogFont m_secondFont;
  int32_t m_colors[kColorSlots] = {};
  bool m_bFlick = false;
  bool m_bRowHeight = false;
  std::string m_strRowHeight;
};
