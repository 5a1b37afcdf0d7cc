#pragma once
// The dialog "分组信息" of one batch group of fund accounts: grid 28 with a
// row per member in the fund-account columns of list 6 (置顶 left out) and a
// total row. The fund-account view opens it from a page tab, shows the group
// in it again as money arrives and destroys it once it says it closed (1168
// with a copy of its title, the group's name). It stores nothing.
// User-interface thread only.
#include <cstdint>
#include <string>

#include "CKelvoReportControl.h"
#include "FundGridColumns.h"
#include "ReportPaneLayout.h"
#include "WndHandle.h"

class BatchAccountGroup;
class CKelvoReportColumn;
class CKelvoReportRecord;
class ConfigDB;
class Kelvo_Log;
class MainFrameServices;
class RealAccount;
struct ReportNotify;

class CRealGroupInfoDlg {
 public:
  static constexpr int kDialogId = 244;
  static constexpr int kGridId = 28;
  static constexpr const char* kCaption = "分组信息";
  static constexpr int32_t kRiskHigh = 0x4D7CE5;
  static constexpr int32_t kRiskNear = 0x14C7DE;
  static constexpr intptr_t kFundAccountKind = 4;

  // All borrowed; any may be null in tests. viewWnd hears of the closing.
  struct Context {
    ConfigDB* db = nullptr;
    MainFrameServices* frame = nullptr;
    WndHandle viewWnd = 0;
    Kelvo_Log* log = nullptr;
    int pixelsPerInch = 96;
  };

  explicit CRealGroupInfoDlg(const Context& context);
  CRealGroupInfoDlg(const CRealGroupInfoDlg&) = delete;
  CRealGroupInfoDlg& operator=(const CRealGroupInfoDlg&) = delete;

  // The grid from list 6; no rows yet.
  void OnInitDialog();
  // Every row and the total row anew from the group's members (null: none).
  void ShowGroup(BatchAccountGroup* group);
  void SetTitle(const std::string& title) { m_strTitle = title; }
  const std::string& GetTitle() const { return m_strTitle; }
  // A click on a member row: 1069, then 1090 to each detail view.
  void OnGridClick(const ReportNotify& notify);
  // Escape, the close box, Enter or a double-click on the title bar: 1168 to
  // the view with a copy of the title, and the dialog is hidden.
  void OnCancel();
  bool IsHidden() const { return m_bHidden; }
  struct GridRect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  // The grid fills the client area.
  void OnSize(int width, int height) { m_gridRect = {0, 0, width, height}; }
  const GridRect& GetGridRect() const { return m_gridRect; }

  CKelvoReportControl& GetGrid() { return m_grid; }
  CKelvoReportColumn* GetSlot(int column) const { return m_slots[column]; }
  CKelvoReportRecord* GetTotalRecord() const;
  int GetColumnCount() const { return m_nColumnCount; }

 private:
  void CreateGrid();
  void FillRow(CKelvoReportRecord* record, const RealAccount& account);
  void UpdateTotalRow();

  Context m_ctx;
  CKelvoReportControl m_grid;
  ReportPaneLayout m_layout;
  CKelvoReportColumn* m_slots[FundGridColumns::Count] = {};
  int m_nColumnCount = 0;
  std::string m_strTitle = kCaption;
  bool m_bHidden = false;
  GridRect m_gridRect;
};
