#pragma once
// The account picker: all operation accounts (mode 1) or all fund accounts
// (mode 0) of the application's stores on the left with a tick each, the
// chosen ids on the right, always sorted (CompareAccountIds), each with a
// delete mark. OK hands back the chosen ids and is refused while none is
// chosen. Icons: 0 ticked box, 1 empty box, 2 delete cross.
// User-interface thread.
#include <string>
#include <vector>

#include "CKelvoReportControl.h"

class KelvoPrompt;
class Kelvo_QueueObject;

class CAccountSelectDlg {
 public:
  static constexpr int kDialogId = 276;
  static constexpr int kAvailableGrid = 1;
  static constexpr int kChosenGrid = 2;
  static constexpr int kSearchEdit = 1228;
  static constexpr int kCountLabel = 1230;
  static constexpr int kIconTicked = 0;
  static constexpr int kIconEmpty = 1;
  static constexpr int kIconDelete = 2;
  static constexpr int kSearchLength = 49;
  static constexpr int kCaptionHeight = 45;  // a press here drags the dialog
  static constexpr const char* kPlaceholder = "   请输入账户名称";
  static constexpr const char* kNoneChosenText = "请至少选择一个账户";
  static constexpr int32_t kPlaceholderColor = 0x00B4B4B4;  // RGB(180,180,180)

  // The prompt shows the refusal; borrowed.
  explicit CAccountSelectDlg(KelvoPrompt& prompt);
  CAccountSelectDlg(const CAccountSelectDlg&) = delete;
  CAccountSelectDlg& operator=(const CAccountSelectDlg&) = delete;

  CAccountSelectDlg& SetVirtualMode() {
    m_nMode = 1;
    return *this;
  }
  CAccountSelectDlg& SetRealMode() {
    m_nMode = 0;
    return *this;
  }
  int GetMode() const { return m_nMode; }
  // The caller's current ids, sorted and appended to the initial ids; once, before the run.
  void SetSelectedAccounts(const std::vector<std::string>& ids);
  const std::vector<std::string>& GetInitialIds() const { return m_initialIds; }

  // Fills both grids, the select-all button and the count.
  void OnInitDialog();
  // Clicks: the row hit (null for none) and the column index hit (-1 none).
  void OnAvailableClick(CKelvoReportRow* row, int column);
  void OnChosenClick(CKelvoReportRow* row, int column);
  void AddChosen(const std::string& id);
  void RemoveChosen(const std::string& id);
  // Button 1081.
  void OnSelectAllButton();
  void SelectAll();
  void UnselectAll();
  // Button 1229, with the field's text and whether it shows the placeholder.
  void Search(const std::string& text, bool placeholderShown);
  void ClearChosen();
  // True ends the dialog with OK; false showed the refusal.
  bool OnOK();
  const std::vector<std::string>& GetResultIds() const { return m_resultIds; }

  bool IsSelectAllChecked() const { return m_bSelectAll; }
  const std::string& GetCountText() const { return m_strCount; }
  const char* GetTitle() const { return m_nMode == 1 ? "操作账户筛选" : "资金账户筛选"; }
  // The ids as the grids show them; the available ones with their tick.
  std::vector<std::string> ChosenIds() const;
  std::vector<std::pair<std::string, bool>> AvailableRows() const;

  CKelvoReportControl& GetAvailableGrid() { return m_available; }
  CKelvoReportControl& GetChosenGrid() { return m_chosen; }

  // The order of ids: byte by byte, each byte signed, the end as a 0 byte.
  static int CompareAccountIds(Kelvo_QueueObject* a, Kelvo_QueueObject* b, void* context);
  // Sorts ids in that order through Kelvo_Queue::QSort.
  static void SortIds(std::vector<std::string>& ids);

 private:
  std::vector<std::string> StoreIds() const;
  void FillAvailable(const std::vector<std::string>& ids, const std::vector<std::string>& ticked);
  void RebuildChosen(std::vector<std::string> ids);
  void UpdateSelectAll();
  void UpdateCount();
  static bool IsTicked(CKelvoReportRow* row);
  static void SetTicked(CKelvoReportRow* row, bool ticked);

  KelvoPrompt& m_prompt;
  int m_nMode = 1;
  CKelvoReportControl m_available;
  CKelvoReportControl m_chosen;
  std::vector<std::string> m_initialIds;
  std::vector<std::string> m_resultIds;
  bool m_bSelectAll = false;
  std::string m_strCount;
};
