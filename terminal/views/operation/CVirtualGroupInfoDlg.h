#pragma once
// The floating window "分组信息" of one batch group of operation accounts:
// grid 27 with a row per member in the operation-account columns of list 5
// and a total row. The operation-account view opens it from its paging bar,
// refreshes it and destroys it once it says it closed (1167 with a copy of
// its title, the group's name: the close box, Esc or a double click on the
// title bar). The rows point at the store's accounts; the
// window keeps the group only until the view hands it the next one.
// User-interface thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "AccountGridColumns.h"
#include "BatchGroupInfoDlg.h"
#include "WndHandle.h"

class CKelvoReportColumn;
class CKelvoReportRecord;
class ConfigDB;
class Kelvo_Log;
class MainFrameServices;
class SystemConfigManager;
class VirtualAccount;
class VirtualBatchAccountGroup;

class CVirtualGroupInfoDlg : public BatchGroupInfoDlg {
 public:
  static constexpr int kDialogId = 242;
  static constexpr int kGridId = 27;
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

  // The grid from list 5, the money unit of setting 7.
  void OnInitDialog();
  // Every row and the total row anew from the group's members (null: none).
  void ShowGroup(VirtualBatchAccountGroup* group);

  CKelvoReportColumn* GetColumn(int column) const { return m_columns[column]; }
  double GetMoneyUnit() const { return m_fMoneyUnit; }
  VirtualBatchAccountGroup* GetGroup() const { return m_pGroup; }

 protected:
  std::unique_ptr<AccountKey> KeyOf(const void* member) const override;

 private:
  void CreateGrid();
  void FillRow(CKelvoReportRecord* record, const VirtualAccount& account);
  void UpdateTotalRow();

  Context m_ctx;
  CKelvoReportColumn* m_columns[AccountGridColumns::Count] = {};
  double m_fMoneyUnit = 1.0;
  VirtualBatchAccountGroup* m_pGroup = nullptr;
};
