#pragma once
// What every report pane is: a registered window that the frame starts and
// reaches through DockedView, a log, a context menu per grid and, for the
// account panes, the step of the frame's account search.
//
// A pane derived from this supplies:
// - BuildPane: its grids (columns by list id through ReportPaneGrid, or a
//   declared table) and first rows; WatchGrid for each grid, so a right
//   click reaches the menu and other clicks the pane's handler;
// - ContextMenu and OnCommand: the items of a right click at a place and
//   what each command does;
// - OnWndMessage: its messages (UM_FindAccount calls OnFindAccount);
// - optionally SetAccountFind, when the frame's account search may pick
//   its rows, and for rows that flash when they change: PaneRows made with
//   GetRows() and a number of GetFlashEnds(), whose timer and row ends the
//   pane sets. The registry is the base's, so it outlives the pane's tables.
// OnInitialUpdate logs "<name> Init", builds the pane, names the pane to
// the search pop-up and tells the frame the view is ready (1143), then logs
// "<name> Init end".
//
// User-interface thread only.
#include <cstdarg>
#include <functional>
#include <memory>
#include <string>

#include "DockedView.h"
#include "PaneFlashEnds.h"
#include "PaneMenu.h"
#include "PaneRow.h"
#include "ReportRow.h"
#include "WndHandle.h"
#include "WndReceiver.h"

class CFloatInstrumentSelDlg;
class CKelvoReportControl;
class KelvoFilePicker;
class KelvoPrompt;
class Kelvo_Log;
class MainFrameServices;
class ReportTable;
class WndRegistration;
struct ReportNotify;

class ReportPaneView : public WndReceiver, public DockedView {
 public:
  // The frame's screens: what OnInitialUpdate sizes caption fonts for.
  static constexpr int kPixelsPerInch = 96;

  ~ReportPaneView() override;
  ReportPaneView(const ReportPaneView&) = delete;
  ReportPaneView& operator=(const ReportPaneView&) = delete;

  // The frame's call once the view is attached to its pane.
  void OnInitialUpdate() override { OnInitialUpdate(kPixelsPerInch); }
  void OnInitialUpdate(int pixelsPerInch);
  // 0 once the window was released.
  WndHandle GetWnd() const;
  WndHandle GetViewWnd() const override { return GetWnd(); }

  // ---- context menus ----
  // The items a right click at target shows; empty: no menu.
  virtual PaneMenuItems ContextMenu(const PaneMenuTarget& target) = 0;
  // A chosen item; the picker and prompt serve exports and questions.
  virtual void OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) = 0;
  // The widget shows the menu of a right click on a watched grid; null: none.
  using ContextMenuHandler = std::function<void(const PaneMenuTarget& target)>;
  void SetContextMenuHandler(ContextMenuHandler handler) { m_contextMenuHandler = std::move(handler); }
  // A right click on a watched grid as the grid reports it.
  void OnRightClick(CKelvoReportControl& grid, const ReportNotify& notify);

 protected:
  // name starts the start-up's log lines ("Market View"); frame and log may
  // be null. flashes: how long a flash lasts and how rows and flash ends are
  // numbered.
  ReportPaneView(const char* name, MainFrameServices* frame, Kelvo_Log* log,
                 PaneFlashNumbers flashes = PaneFlashNumbers());

  // The pane's own start-up, between the log lines.
  virtual void BuildPane(int pixelsPerInch) = 0;
  // The grid's notifications: right clicks open the menu, every other one
  // goes to onNotify.
  void WatchGrid(CKelvoReportControl& grid, std::function<void(const ReportNotify&)> onNotify);
  // The report items of one grid's menu, by command (0: the menu lacks it):
  // 文字与颜色 opens the settings dialog at settingsItem, 自动调整列宽 calls fit
  // and 导出记录 exportRecords. False when command is none of them.
  struct ReportCommands {
    int textAndColors = 0;
    int autoFit = 0;
    int exportRecords = 0;
  };
  bool OnReportCommand(int command, const ReportCommands& commands, int settingsItem, const std::function<void()>& fit,
                       const std::function<void()>& exportRecords = nullptr);
  // The window is unregistered at once: a pane whose timers post to it calls
  // this in its destructor before its members go.
  void ReleaseWindow();

  // ---- the frame's account search ----
  // Which slot of the search pop-up the pane fills (the pop-up and how to
  // hide it may be null); its matches are rows of table in grid, accountIdOf
  // giving a row's account id (null: none).
  enum class FindSlot { OperationAccounts, FundAccounts };
  struct AccountFind {
    FindSlot slot = FindSlot::OperationAccounts;
    CFloatInstrumentSelDlg* popup = nullptr;
    std::function<void()> hidePopup;
    CKelvoReportControl* grid = nullptr;
    ReportTable* table = nullptr;
    const char* (*accountIdOf)(const ReportRow* row) = nullptr;
  };
  void SetAccountFind(AccountFind find) { m_find = std::move(find); }
  // The id of the account a row's bookmark points at (Account has accountId).
  template <typename Account>
  static const char* BookmarkedAccountId(const ReportRow* row);
  // UM_FindAccount: the first row of the pop-up's account is focused, then
  // the pop-up is hidden.
  void OnFindAccount();

  PaneRow::Registry* GetRows() { return &m_rows; }
  PaneFlashEnds& GetFlashEnds() { return m_flash; }
  MainFrameServices* GetFrame() const { return m_pFrame; }
  void Log(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  void LogV(int level, const char* format, va_list args) const;

 private:
  std::string m_name;
  MainFrameServices* m_pFrame;
  Kelvo_Log* m_pLog;
  std::unique_ptr<WndRegistration> m_registration;
  PaneRow::Registry m_rows;
  PaneFlashEnds m_flash;
  ContextMenuHandler m_contextMenuHandler;
  AccountFind m_find;
};

template <typename Account>
const char* ReportPaneView::BookmarkedAccountId(const ReportRow* row) {
  const auto* account = static_cast<const Account*>(row->GetBookmark());
  return account != nullptr ? account->accountId.c_str() : nullptr;
}
