#pragma once
// The floating window "分组信息" of one batch group of operation accounts:
// grid 27 with a row per member in the operation-account columns of list 5
// and a total row. The operation-account view opens it from its paging bar,
// refreshes it and destroys it once it says it closed (1167 with a copy of
// its title, the group's name). The rows point at the store's accounts; the
// window keeps the group only until the view hands it the next one.
// User-interface thread only.
#include <cstdint>
#include <string>

#include "AccountGridColumns.h"
#include "CKelvoReportControl.h"
#include "ReportPaneLayout.h"
#include "WndHandle.h"

class CKelvoReportColumn;
class CKelvoReportRecord;
class ConfigDB;
class Kelvo_Log;
class MainFrameServices;
class SystemConfigManager;
class VirtualAccount;
class VirtualBatchAccountGroup;
struct ReportNotify;

class CVirtualGroupInfoDlg {
 public:
  static constexpr int kDialogId = 242;
  static constexpr int kGridId = 27;
  static constexpr const char* kCaption = "分组信息";
  static constexpr int32_t kRiskHigh = 0x4D7CE5;
  static constexpr int32_t kRiskNear = 0x14C7DE;
  static constexpr intptr_t kOperationAccountKind = 3;

  // All borrowed; any may be null in tests. viewWnd hears of the closing.
  struct Context {
    ConfigDB* db = nullptr;
    SystemConfigManager* systemConfig = nullptr;
    MainFrameServices* frame = nullptr;
    WndHandle viewWnd = 0;
    Kelvo_Log* log = nullptr;
    int pixelsPerInch = 96;
  };

  explicit CVirtualGroupInfoDlg(const Context& context);
  CVirtualGroupInfoDlg(const CVirtualGroupInfoDlg&) = delete;
  CVirtualGroupInfoDlg& operator=(const CVirtualGroupInfoDlg&) = delete;

  // The grid from list 5, the money unit of setting 7.
  void OnInitDialog();
  // Every row and the total row anew from the group's members (null: none).
  void ShowGroup(VirtualBatchAccountGroup* group);
  void SetTitle(const std::string& title) { m_strTitle = title; }
  const std::string& GetTitle() const { return m_strTitle; }
  // A click on a body row: 1069, then 1090 to each detail view.
  void OnGridClick(const ReportNotify& notify);
  // The close box, Esc or a double click on the title bar: 1167 to the view
  // with a copy of the title, and the window is hidden.
  void OnCancel();
  bool IsHidden() const { return m_bHidden; }
  // The grid fills the client area.
  struct GridRect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  void OnSize(int width, int height) { m_gridRect = {0, 0, width, height}; }
  const GridRect& GetGridRect() const { return m_gridRect; }

  CKelvoReportControl& GetGrid() { return m_grid; }
  CKelvoReportColumn* GetColumn(int column) const { return m_columns[column]; }
  CKelvoReportRecord* GetTotalRecord() const;
  double GetMoneyUnit() const { return m_fMoneyUnit; }
  VirtualBatchAccountGroup* GetGroup() const { return m_pGroup; }

 private:
  void CreateGrid();
  void FillRow(CKelvoReportRecord* record, const VirtualAccount& account);
  void UpdateTotalRow();

  Context m_ctx;
  CKelvoReportControl m_grid;
  ReportPaneLayout m_layout;
  CKelvoReportColumn* m_columns[AccountGridColumns::Count] = {};
  double m_fMoneyUnit = 1.0;
  VirtualBatchAccountGroup* m_pGroup = nullptr;
  std::string m_strTitle = kCaption;
  bool m_bHidden = false;
  GridRect m_gridRect;
};
