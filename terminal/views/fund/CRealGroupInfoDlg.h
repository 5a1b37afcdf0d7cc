#pragma once
// The dialog "分组信息" of one batch group of fund accounts: grid 28 with a
// row per member in the fund-account columns of list 6 (置顶 left out) and a
// total row. The fund-account view opens it from a page tab, shows the group
// in it again as money arrives and destroys it once it says it closed (1168
// with a copy of its title, the group's name: Escape, the close box, Enter or
// a double-click on the title bar). It stores nothing.
// User-interface thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "BatchGroupInfoDlg.h"
#include "FundGridColumns.h"
#include "WndHandle.h"

class BatchAccountGroup;
class CKelvoReportColumn;
class CKelvoReportRecord;
class ConfigDB;
class Kelvo_Log;
class MainFrameServices;
class RealAccount;

class CRealGroupInfoDlg : public BatchGroupInfoDlg {
 public:
  static constexpr int kDialogId = 244;
  static constexpr int kGridId = 28;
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

  // The grid from list 6; no rows yet.
  void OnInitDialog();
  // Every row and the total row anew from the group's members (null: none).
  void ShowGroup(BatchAccountGroup* group);
  CKelvoReportColumn* GetSlot(int column) const { return m_slots[column]; }
  int GetColumnCount() const { return m_nColumnCount; }

 protected:
  std::unique_ptr<AccountKey> KeyOf(const void* member) const override;

 private:
  void CreateGrid();
  void FillRow(CKelvoReportRecord* record, const RealAccount& account);
  void UpdateTotalRow();

  Context m_ctx;
  CKelvoReportColumn* m_slots[FundGridColumns::Count] = {};
  int m_nColumnCount = 0;
};
