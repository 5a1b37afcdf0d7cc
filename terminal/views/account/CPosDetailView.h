#pragma once
// The position-detail pane "持仓明细" (pane 8): the opening trades still held
// by one operation account, one row each, asked of the risk server on 刷新 or
// when the operation-account pane starts a query, shown as they arrive and
// ended by a "查询结束" row. In an export of all panes it asks for every
// operation account's details and writes one file per account.
//
// Each detail row keeps the pane's own copy of the server's record; the
// placeholder row of a running query and the end row keep none.
//
// User-interface thread only.
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportControl.h"
#include "CPosDetailViewColumns.h"
#include "ExportRequestMap.h"
#include "LayoutPaneStyle.h"
#include "LogFont.h"
#include "ReportCsvExport.h"
#include "ReportPaneGrid.h"
#include "ReportPaneView.h"

class CKelvoDockingPane;
class CKelvoReportColumn;
class CTradeCacheCenter;
class ConfigDB;
class InstrumentInfo;
class InstrumentManager;
class KelvoFilePicker;
class KelvoPrompt;
class Kelvo_Log;
class MainFrameServices;
class MarketPriceSource;
class MonitorApi;
class PublicData;
class ReportCell;
class ReportRow;
class VirtualAccount;
class VirtualAccountManager;
struct AccountKey;
struct InvestorPositionDetailField;
struct WndMessage;

// What the pane takes from the application and the frame; all borrowed and
// any may be null in tests.
struct PosDetailViewContext {
  MainFrameServices* frame = nullptr;
  MonitorApi* monitorApi = nullptr;
  InstrumentManager* instruments = nullptr;
  // The operation accounts the export of all panes asks about.
  VirtualAccountManager* accounts = nullptr;
  ConfigDB* db = nullptr;
  PublicData* publicData = nullptr;
  Kelvo_Log* log = nullptr;
  // Null: the application's.
  CTradeCacheCenter* cacheCenter = nullptr;
  // The latest prices; null: the frame's market view.
  const MarketPriceSource* prices = nullptr;
  // The local time the files of the export of all panes are named by; null: now.
  std::function<std::tm()> localTime;
};

class CPosDetailView : public ReportPaneView, public LayoutPaneStyle {
 public:
  static constexpr int kPaneId = 8;
  static constexpr int kListId = 13;
  static constexpr int kGridId = 13;
  static constexpr int kSettingsStartItem = 9;
  // lParam of UM_SelectAccount.
  static constexpr intptr_t kOperationAccountKind = 3;
  static constexpr intptr_t kFundAccountKind = 4;
  static constexpr int32_t kBuyColor = 0x0000FF;
  static constexpr int32_t kSellColor = 0x008000;
  static constexpr const char* kTitle = "持仓明细";
  static constexpr const char* kAccountTitle = "持仓明细 账户: ";
  static constexpr const char* kQueryingText = "正在查询 ";
  static constexpr const char* kEndText = "查询结束";
  static constexpr const char* kRefreshText = "刷新 ";
  static constexpr const char* kExportTag = "PosDet";

  static constexpr int kMenuId = 165;
  enum Command { CmdTextAndColors = 32802, CmdAutoFit = 32820, CmdExportRecords = 32821 };
  static const PaneMenuItems& MenuItems();

  explicit CPosDetailView(const PosDetailViewContext& context);
  ~CPosDetailView() override;
  CPosDetailView(const CPosDetailView&) = delete;
  CPosDetailView& operator=(const CPosDetailView&) = delete;

  void OnWndMessage(WndMessage& message) override;

  // ---- the refresh button ----
  // Queries the kept account's details again (nothing while querying or
  // without an account).
  void OnClickRefresh();
  // Only while an operation account is selected.
  bool IsRefreshEnabled() const { return m_bRefreshEnabled; }
  // 11.5-point Arial, the frame's font from the initial update on.
  const LogFont& GetButtonFont() const { return m_buttonFont; }
  // Called when the button's state or font changes (null: nobody listens).
  void SetControlsHandler(std::function<void()> handler) { m_controlsHandler = std::move(handler); }

  // ---- where the controls go ----
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  struct PaneLayout {
    Rect grid;
    Rect refresh;
  };
  // The grid above a strip of 20 pixels that holds the button at its left.
  static PaneLayout OnSize(int width, int height);

  // ---- what the pane shows ----
  const std::string& GetAccountId() const { return m_strAccountId; }
  bool IsPlaceholderShown() const { return m_bPlaceholder; }
  CKelvoReportControl* GetGrid() { return &m_grid; }
  ReportTable* GetTable() { return m_pane.GetTable(); }
  ReportPaneLayout& GetLayout() { return m_pane.GetLayout(); }
  // The grid's column of a known caption; null when the stored layout lacks it.
  CKelvoReportColumn* GetColumn(int column) const { return m_columns[column]; }
  // The pane's copy of the detail a row shows; null for the placeholder and end rows.
  static const InvestorPositionDetailField* DetailOf(const ReportRow* row);

  // ---- menus and commands ----
  // "PosDetVew R Clk" to the user-interface log; the items to show.
  const PaneMenuItems& OnContextMenu();
  PaneMenuItems ContextMenu(const PaneMenuTarget& target) override;
  void OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) override;
  // 导出记录: the shown columns but 持盈 and 浮盈; false when cancelled or not written.
  bool ExportRecords(KelvoFilePicker& picker, KelvoPrompt& prompt);
  static CsvExportRules ExportRules();

  // ---- DockedView ----
  bool SaveLayout(LayoutWriter& writer) override;
  void AutoFitColumns() override;
  // Asks for every operation account's details; each account's file is
  // written into the frame's export folder when its answer ends.
  void ExportAll(const std::string& folder) override;
  void ClearQuerying() override { m_bQuerying = false; }
  bool IsQuerying() const override { return m_bQuerying; }

 private:
  // The collected details of one export request, in arrival order.
  struct ExportCollection {
    std::string accountId;
    std::vector<std::unique_ptr<InvestorPositionDetailField>> details;
  };

  void BuildPane(int pixelsPerInch) override;
  void BuildGrid(int pixelsPerInch);
  void BindColumns();
  void OnGridNotify(const ReportNotify& notify);

  void OnSelectAccount(std::unique_ptr<AccountKey> key, intptr_t kind);
  void OnBeginQryPositionDetail(const VirtualAccount* account);
  void OnRspPositionDetail(std::unique_ptr<InvestorPositionDetailField> detail, int requestId);
  void OnQryPositionDetailFinish(int requestId);

  // The request for every instrument of an account; its request id (0 without a session).
  int SendQuery(const std::string& accountId);
  void SetTitle(const std::string& title);
  void NotifyControls();
  // Drops every row with its copy, then shows the placeholder of accountId's query.
  void ShowPlaceholder(const std::string& accountId);
  // A row whose first cell alone has text.
  ReportRow* MakeTextRow(const char* text) const;
  // Appends, or in a sorted grid takes its place in the order.
  void AddRow(ReportRow* row);
  void FillCells(ReportRow* row, const InvestorPositionDetailField& detail, const InstrumentInfo& instrument);
  ReportCell* NewCell(ReportRow* row, int column);
  double LatestPrice(const char* instrumentId) const;
  std::string PositionTypeText(const InvestorPositionDetailField& detail) const;

  // ---- the export of all panes ----
  bool IsExportRequest(int requestId) const;
  void FinishExportRequest(int requestId);
  void WriteAccountFile(int requestId, const std::string& requestedAccount);
  std::string AccountFileText(const ExportCollection& collection) const;
  std::string GetDetailCellText(int column, const InvestorPositionDetailField& detail) const;
  void EndExportAll();

  PosDetailViewContext m_ctx;
  CKelvoReportControl m_grid;
  ReportPaneGrid m_pane;
  CKelvoReportColumn* m_columns[PosDetailColumns::Count] = {};
  CKelvoDockingPane* m_pDockingPane = nullptr;
  LogFont m_buttonFont;
  bool m_bRefreshEnabled = true;
  std::function<void()> m_controlsHandler;

  std::string m_strAccountId;
  bool m_bQuerying = false;
  bool m_bPlaceholder = false;

  ExportRequestMap m_exportRequests;
  std::map<int, ExportCollection> m_collections;
};
