/*
 * Takes a pane from window registration through start-up to its grids' clicks, menu commands and
 * the frame's account search. The constructor registers the window, and OnInitialUpdate then lets
 * the derived pane build its grids. Each notification of a watched grid passes through the handler
 * that WatchGrid installs, which sends right clicks to the menu handler and the others to the
 * pane's own.
 */
#include "ReportPaneView.h"

#include "CFloatInstrumentSelDlg.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "CommonHelpers.h"
#include "Kelvo_Log.h"
#include "MainFrameServices.h"
#include "PostWndMessage.h"
#include "ReportNotify.h"
#include "ReportRow.h"
#include "ReportTable.h"
#include "WndMessageIds.h"
#include "WndRegistration.h"

// m_flash keeps a pointer to m_rows, so m_rows must stay declared before it: members are built in
// declaration order and destroyed in reverse.
ReportPaneView::ReportPaneView(const char* name, MainFrameServices* frame, Kelvo_Log* log,
                               PaneFlashNumbers flashes)
    : m_name(name),
      m_pFrame(frame),
      m_pLog(log),
      m_registration(std::make_unique<WndRegistration>(this)),
      m_flash(&m_rows, std::move(flashes)) {}

ReportPaneView::~ReportPaneView() = default;

WndHandle ReportPaneView::GetWnd() const { return m_registration ? m_registration->GetHandle() : 0; }

// GetWnd returns 0 from here on; a second call does nothing.
void ReportPaneView::ReleaseWindow() { m_registration.reset(); }

void ReportPaneView::OnInitialUpdate(int pixelsPerInch) {
  LogUi((m_name + " Init").c_str());
  BuildPane(pixelsPerInch);
  // Read only after BuildPane, so a pane may call SetAccountFind there; a pop-up set later is not
  // given this window.
  if (m_find.popup != nullptr) {
    if (m_find.slot == FindSlot::OperationAccounts)
      m_find.popup->SetVirtualView(GetWnd());
    else
      m_find.popup->SetRealView(GetWnd());
  }
  if (m_pFrame != nullptr) PostWndMessage(m_pFrame->GetMainWnd(), UM_ViewReady, 0, 0);
  LogUi((m_name + " Init end").c_str());
}

void ReportPaneView::WatchGrid(CKelvoReportControl& grid, std::function<void(const ReportNotify&)> onNotify) {
  CKelvoReportControl* watched = &grid;
  // The handler holds this and the grid's address, so both must outlive its last notification.
  grid.SetNotifyHandler([this, watched, onNotify = std::move(onNotify)](const ReportNotify& notify) {
    if (notify.code == NM_RCLICK) {
      OnRightClick(*watched, notify);
    } else if (onNotify) {
      onNotify(notify);
    }
  });
}

void ReportPaneView::OnRightClick(CKelvoReportControl& grid, const ReportNotify& notify) {
  if (!m_contextMenuHandler) return;
  PaneMenuTarget target;
  target.gridId = grid.GetControlId();
  if (notify.pRow != nullptr) {
    target.place = PaneMenuTarget::DataRow;
    // Footer rows are told from data rows by pointer, and only a data row gets its rowIndex filled
    // in.
    if (CKelvoReportRows* footer = grid.GetFooterRows())
      for (int i = 0; i < footer->GetCount(); ++i)
        if (footer->GetAt(i) == notify.pRow) target.place = PaneMenuTarget::TotalRow;
    if (target.place == PaneMenuTarget::DataRow) target.rowIndex = notify.pRow->GetIndex();
  }
  m_contextMenuHandler(target);
}

bool ReportPaneView::OnReportCommand(int command, const ReportCommands& commands, int settingsItem,
                                     const std::function<void()>& fit, const std::function<void()>& exportRecords) {
  // Without this test, command 0 would match a field left at 0 and be taken for an item the menu
  // lacks.
  if (command == 0) return false;
  if (command == commands.textAndColors) {
    if (m_pFrame != nullptr) m_pFrame->OpenSettings(settingsItem);
  } else if (command == commands.autoFit) {
    if (fit) fit();
  } else if (command == commands.exportRecords) {
    if (exportRecords) exportRecords();
  } else {
    return false;
  }
  return true;
}

void ReportPaneView::OnFindAccount() {
  std::string text;
  if (m_find.popup != nullptr) m_find.popup->GetSelectedText(text);
  if (m_find.grid != nullptr && m_find.table != nullptr && m_find.accountIdOf != nullptr) {
    ReportTable* table = m_find.table;
    for (int i = 0; i < table->GetRowCount(); ++i) {
      const char* id = m_find.accountIdOf(table->GetRow(i));
      if (id == nullptr || text != id) continue;
      // The table index serves as the grid's top-row index too, so both must keep the same row
      // order.
      if (CKelvoReportRow* row = m_find.grid->GetTopRow(i)) m_find.grid->SetFocusedRow(row);
      m_find.grid->RedrawControl();
      break;
    }
  }
  if (m_find.hidePopup) m_find.hidePopup();
}

// args may be used up by print, so a caller must not read it again afterwards.
void ReportPaneView::LogV(int level, const char* format, va_list args) const {
  if (m_pLog != nullptr) m_pLog->print(level, format, args);
}

void ReportPaneView::Log(int level, const char* format, ...) const {
  va_list args;
  va_start(args, format);
  LogV(level, format, args);
  va_end(args);
}
