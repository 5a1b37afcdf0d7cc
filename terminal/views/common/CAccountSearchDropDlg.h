#pragma once
// The account search drop-down (template 233) under the search edit of the
// batch-group settings: while the user types it lists the ids of one kind of
// account that contain the text (compared on their first 20 bytes, case-free
// for A to Z), keeps one row marked, and posts a picked id to its owner as
// UM_AccountPicked with an AccountPickedBuffer. The accounts are read from
// the application's stores once per object. The owner shows, hides and
// places it; the widget follows the state kept here. User-interface thread.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CKelvoReportControl.h"
#include "WndHandle.h"

class CKelvoReportColumn;
class RealAccount;
class VirtualAccount;

class CAccountSearchDropDlg {
 public:
  static constexpr int kDialogId = 233;
  static constexpr int kGridId = 1;
  static constexpr int kMatchLength = 20;  // bytes of text and id compared
  static constexpr const char* kColumnCaption = "账户名称";
  static constexpr int kColumnWidth = 45;
  static constexpr int32_t kMarkColor = 0x00D78723;  // RGB(35,135,215)
  static constexpr int32_t kRowColor = 0x00FFFFFF;

  // Screen pixels.
  struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
  };

  CAccountSearchDropDlg();
  CAccountSearchDropDlg(const CAccountSearchDropDlg&) = delete;
  CAccountSearchDropDlg& operator=(const CAccountSearchDropDlg&) = delete;

  // The grid's settings, then the accounts of both stores, once.
  void OnInitDialog();
  void SetOwnerWnd(WndHandle owner) { m_hOwner = owner; }
  WndHandle GetOwnerWnd() const { return m_hOwner; }

  // mode non-zero: fund accounts, 0 operation accounts.
  void Filter(int mode, const char* text);
  // The marked row's caption; text stays as it was when none is marked.
  void GetMarkedText(std::string& text) const;
  void MoveMarkUp();
  void MoveMarkDown();
  // The marked row's index, -1 for none.
  int GetMarkedRow() const;

  // NM_CLICK, NM_RCLICK and NM_DBLCLK of the grid.
  void OnGridNotify(const ReportNotify& notify);
  // NM_KEYDOWN: the user moved the grid's focused row with the keyboard.
  void OnGridKeyDown();
  // Enter while the grid has the focus: the first selected row is posted.
  void OnEnter();

  // The window as the owner sets it.
  void Show();
  void Hide();
  bool IsShown() const { return m_bShown; }
  void MoveWindow(const Rect& rect);
  const Rect& GetWindowRect() const { return m_rect; }
  // Told after each change of the window's visibility or place.
  void SetWindowHandler(std::function<void()> changed) { m_windowChanged = std::move(changed); }

  CKelvoReportControl& GetGrid() { return m_grid; }
  const std::vector<VirtualAccount*>& GetOperationAccounts() const { return m_operationAccounts; }
  const std::vector<RealAccount*>& GetFundAccounts() const { return m_fundAccounts; }

 private:
  void Mark(int index);
  // Posts a copy of id (cut to 30 bytes) and hides the window.
  void Pick(const std::string& id);
  void WindowChanged();

  std::vector<VirtualAccount*> m_operationAccounts;  // borrowed from the stores
  std::vector<RealAccount*> m_fundAccounts;
  CKelvoReportControl m_grid;
  CKelvoReportColumn* m_pColumn = nullptr;
  WndHandle m_hOwner = 0;
  bool m_bShown = false;
  Rect m_rect;
  std::function<void()> m_windowChanged;
};
