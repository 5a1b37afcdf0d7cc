#pragma once
// What the dialogs "分组信息" of both account panes share: a grid with a row
// per member of one batch group and a total row, read from a copy of the
// pane's list that stores nothing; the title (the group's name) by which the
// pane finds the dialog; a click on a member row selecting the account in the
// detail views; and the closing, which hands the pane a copy of the title and
// hides the dialog. Each pane's dialog adds its columns and its cells.
// User-interface thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "AccountPaneParts.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecords.h"
#include "ReportPaneLayout.h"
#include "WndHandle.h"

class CKelvoReportColumn;
class CKelvoReportRecordItem;
class MainFrameServices;
struct AccountKey;
struct ReportNotify;

class BatchGroupInfoDlg {
 public:
  static constexpr const char* kCaption = "分组信息";
  static constexpr int32_t kRiskHigh = 0x4D7CE5;
  static constexpr int32_t kRiskNear = 0x14C7DE;

  BatchGroupInfoDlg(const BatchGroupInfoDlg&) = delete;
  BatchGroupInfoDlg& operator=(const BatchGroupInfoDlg&) = delete;
  virtual ~BatchGroupInfoDlg() = default;

  void SetTitle(const std::string& title) { m_strTitle = title; }
  const std::string& GetTitle() const { return m_strTitle; }
  // A click on a member row: 1069, then 1090 to each detail view.
  void OnGridClick(const ReportNotify& notify);
  // The closing: the pane's message to the view with a copy of the title,
  // and the dialog is hidden.
  void OnCancel();
  bool IsHidden() const { return m_bHidden; }
  struct GridRect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  // The grid fills the client area.
  void OnSize(int width, int height) { m_gridRect = {0, 0, width, height}; }
  const GridRect& GetGridRect() const { return m_gridRect; }

  CKelvoReportControl& GetGrid() { return m_grid; }
  CKelvoReportRecord* GetTotalRecord() const;

 protected:
  // What tells the panes' dialogs apart.
  struct Kind {
    int gridId = 0;
    int listId = 0;
    ReportPaneLayout::StyleRead styleRead = ReportPaneLayout::ReadLong;
    uint32_t closedMessage = 0;  // posted to the view on closing
    intptr_t accountKind = 0;    // lParam of 1069 and 1090
  };
  // Both borrowed; either may be null in tests. viewWnd hears of the closing.
  BatchGroupInfoDlg(const Kind& kind, MainFrameServices* frame, WndHandle viewWnd);

  // The key by which the detail views select a member (the row's bookmark).
  virtual std::unique_ptr<AccountKey> KeyOf(const void* member) const = 0;

  // A record with an empty item per stored column position, bookmarked with
  // the member and added to the grid.
  CKelvoReportRecord* AddMemberRecord(void* member);
  // The item of the record under a column slot (null: none) with the caption.
  static CKelvoReportRecordItem* Put(CKelvoReportRecord* record, CKelvoReportColumn* slot, const std::string& caption);
  // The sort key, truncated to an int (null item: nothing).
  static void Keyed(CKelvoReportRecordItem* item, double key);
  // The text colour; -1 leaves the item's own.
  static void Colored(CKelvoReportRecordItem* item, int32_t color);
  // Red above band, green below -band, else -1.
  static int32_t SignColor(double value, double band);
  // Items are found by the stored column positions, which may leave gaps.
  int ItemCount() const;
  // The sums over the member rows, whose bookmarks are accounts of this kind.
  template <typename Account>
  AccountPaneParts::AccountSums SumMembers() const {
    AccountPaneParts::AccountSums sums;
    const CKelvoReportRecords* records = m_grid.GetRecords();
    for (int i = 0; i < records->GetCount(); ++i)
      if (const auto* account = static_cast<const Account*>(records->GetAt(i)->GetBookmark())) sums.Add(*account);
    return sums;
  }

  ReportPaneLayout& GetLayout() { return m_layout; }

 private:
  Kind m_kind;
  MainFrameServices* m_pFrame;
  WndHandle m_viewWnd;
  CKelvoReportControl m_grid;
  ReportPaneLayout m_layout;
  std::string m_strTitle = kCaption;
  bool m_bHidden = false;
  GridRect m_gridRect;
};
