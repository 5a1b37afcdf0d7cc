#pragma once
// The exception-message pane "异常提示" (pane 9): the risk server's pushed
// notices and monitor messages, the terminal's own notices and the external
// orders the server reports, newest first; messages holding a keyword of
// table riskmessage are not shown. New rows stay bold for 60 clock ticks and
// flag the tab while the pane is hidden; pushes play the message sound.
// Rows are added to the table only; a 200 ms timer repopulates the grid.
//
// User-interface thread only.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportControl.h"
#include "LayoutPaneStyle.h"
#include "LogFont.h"
#include "MessageViewSettings.h"
#include "MonitorMessageRows.h"
#include "ReportCsvExport.h"
#include "ReportPaneGrid.h"
#include "ReportPaneView.h"

class CKelvoDockingPane;
class CTradeCacheCenter;
class ConfigDB;
class KelvoFilePicker;
class KelvoPrompt;
class Kelvo_Log;
class MainFrameServices;
class MonitorApi;
class WndTimers;
struct ReportNotify;
struct RiskNoticeField;
struct WndMessage;

// What the view takes from the application and the frame; all borrowed and
// any may be null in tests.
struct MessageViewContext {
  MainFrameServices* frame = nullptr;
  MonitorApi* monitorApi = nullptr;
  ConfigDB* db = nullptr;
  Kelvo_Log* log = nullptr;
  // Null: the application's.
  CTradeCacheCenter* cacheCenter = nullptr;
  WndTimers* timers = nullptr;
  // The login's order right ('0' granted) and user id, read when used.
  std::function<char()> orderRight;
  std::function<std::string()> userId;
  // The box of a busy export-all file; null: the export tracker's.
  KelvoPrompt* prompt = nullptr;
  // The local time the export-all file is named by; null: now.
  std::function<std::tm()> localTime;
};

class CMessageView : public ReportPaneView, public LayoutPaneStyle, public MessageViewSettings {
 public:
  static constexpr int kPaneId = 9;
  static constexpr int kListId = 14;
  static constexpr int kGridId = 14;
  static constexpr int kWndSlot = 10;
  static constexpr int kQueryButtonId = 1;
  static constexpr int kRepopulateTimer = 2;
  static constexpr int kRepopulateMs = 200;
  static constexpr int kSettingsStartItem = 10;
  static constexpr int kLevelBitmap = 197;
  static constexpr const char* kQueryText = "查询 ";
  static constexpr const char* kExportTag = "Msg";
  static constexpr int kMenuId = 165;
  enum Command { CmdTextAndColors = 32807, CmdAutoFit = 32818, CmdExportRecords = 32819 };
  static const PaneMenuItems& MenuItems();

  explicit CMessageView(const MessageViewContext& context);
  ~CMessageView() override;
  CMessageView(const CMessageView&) = delete;
  CMessageView& operator=(const CMessageView&) = delete;

  void OnWndMessage(WndMessage& message) override;

  // ---- commands ----
  // Button 1 "查询": "MsgVew Qry" to the user-interface log, then the query.
  void OnClickQuery();
  // The external-order double-click of a table row (display index).
  void OnRowDoubleClicked(int displayIndex);
  void OnGridNotify(const ReportNotify& notify);
  // "MsgVew R Clk" to the user-interface log; the items to show.
  const PaneMenuItems& OnContextMenu();
  PaneMenuItems ContextMenu(const PaneMenuTarget& target) override;
  void OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) override;
  bool ExportRecords(KelvoFilePicker& picker, KelvoPrompt& prompt);
  static CsvExportRules ExportRules();

  // ---- MessageViewSettings ----
  void LoadKeyWords() override;
  void ResetMsg() override;

  // ---- DockedView ----
  void SetDockingPane(CKelvoDockingPane* pane) override;
  void AgeNewRows() override;
  void ExportAll(const std::string& folder) override;
  bool SaveLayout(LayoutWriter& writer) override;
  void AutoFitColumns() override;
  // The short style; the grid is repopulated by the next timer tick.
  void ApplyStyle(const ListStyle& style) override;

  // ---- rows (the row class does the work) ----
  void AddMonitorMsg(const RiskNoticeField& field);
  void AddLocalNotice(const RiskNoticeField& field);

  // ---- where the controls go ----
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  struct PaneLayout {
    Rect grid;
    Rect query;
  };
  // The grid above a strip of 20 pixels that holds the button at its left.
  static PaneLayout OnSize(int width, int height);

  // ---- what the view shows ----
  CKelvoReportControl* GetGrid() { return &m_wndGrid; }
  ReportTable* GetTable() { return m_pane.GetTable(); }
  ReportPaneLayout& GetLayout() { return m_pane.GetLayout(); }
  MonitorMessageRows& GetRows() { return m_rows; }
  const std::vector<std::string>& GetKeywords() { return m_rows.GetKeywords(); }
  int GetQueryRequestId() const { return m_nQueryRequestId; }
  int GetExportRequestId() const { return m_nExportRequestId; }
  bool IsExporting() const;
  const std::vector<std::unique_ptr<RiskNoticeField>>& GetExportMessages() const { return m_exportMessages; }
  bool IsDirty() const { return m_rows.IsDirty(); }
  // How often the grid was repopulated, the initial update included.
  int GetRepopulateCount() const { return m_nRepopulations; }
  const LogFont& GetButtonFont() const { return m_buttonFont; }

 private:
  void BuildPane(int pixelsPerInch) override;
  void SendQuery();
  int SendMonitorQuery();
  void Repopulate();
  void FocusFirstRow();
  void PlayNotice();
  void OnRtnRiskNotice(std::unique_ptr<RiskNoticeField> field);
  void OnRspQryMonitorMsg(std::unique_ptr<RiskNoticeField> field, int requestId);
  void OnRspQryMonitorMsgFinish(int requestId);
  void OnReLoginSuccess();
  void OnExternalOrderProcessed(const ExternalOrderRecord* entry, intptr_t newlyMarked);
  void WriteExportFile();

  MessageViewContext m_ctx;
  CKelvoReportControl m_wndGrid;
  ReportPaneGrid m_pane;
  MonitorMessageRows m_rows;
  CKelvoDockingPane* m_pPane = nullptr;
  LogFont m_buttonFont;
  int m_nQueryRequestId = 0;
  // The running export-all's request id (0: none): only its answer is collected.
  int m_nExportRequestId = 0;
  std::vector<std::unique_ptr<RiskNoticeField>> m_exportMessages;
  bool m_bTimerSet = false;
  int m_nRepopulations = 0;
};
