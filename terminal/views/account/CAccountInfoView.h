#pragma once
// The positions pane "当前持仓" (pane 4): the current positions of one
// subject and, on its second tab, the subject's order-cancel counts. The
// subject is an operation account or a fund account chosen in the account
// panes (1069), or a product group chosen in the product-group pane (1160).
// An operation account's rows come from the risk engine's snapshot (1196); a
// fund account's from the fund-account store, revalued from the market view;
// a group's from its members' positions summed per instrument and direction.
// Under the grids sits the control row of a manual force close.
//
// The positions grid takes its columns from list 8 and the cancel grid from
// list 7; both grids show rows of a table in virtual mode. Each position row
// owns the pane's copy of its position and is found by "instrument+direction"
// through the row index.
//
// User-interface thread only.
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "AccountDetailView.h"
#include "AccountInfoViewSettings.h"
#include "CKelvoReportControl.h"
#include "CProfitRatioAlertDlg.h"
#include "LayoutPaneStyle.h"
#include "LogFont.h"
#include "MarketQuoteReceiver.h"
#include "PositionCells.h"
#include "ProfitRatioRiskItem.h"
#include "ReportPaneGrid.h"
#include "ReportPaneView.h"
#include "RiskConfigRecord.h"
#include "RowIndex.h"

class AccountInfoQueue;
class CKelvoDockingPane;
class CKelvoReportColumn;
class CKelvoReportRecord;
class CTradeCacheCenter;
class CancelTimesInfo;
class ConfigDB;
class InstrumentManager;
class KelvoFilePicker;
class KelvoPrompt;
class Kelvo_Log;
class MainFrameServices;
class MonitorApi;
class PositionInfo;
class PositionSnapshot;
class PositionSummary;
class PublicData;
struct DepthMarketData;
struct PositionValueUpdate;
class RealAccount;
class RealAccountManager;
class RealGroup;
class ReportRow;
class SystemConfigManager;
class VirtualAccount;
class VirtualAccountManager;
class WndTimers;
struct MarketRow;
struct PositionQueryTexts;
struct ReportNotify;
struct WndMessage;

// What the view takes from the application and the frame; all borrowed, any
// may be null (tests).
struct AccountInfoViewContext {
  MainFrameServices* frame = nullptr;
  VirtualAccountManager* operationAccounts = nullptr;
  RealAccountManager* fundAccounts = nullptr;
  InstrumentManager* instruments = nullptr;
  MonitorApi* monitorApi = nullptr;
  // Null: the application's.
  CTradeCacheCenter* cacheCenter = nullptr;
  SystemConfigManager* systemConfig = nullptr;
  ConfigDB* db = nullptr;
  PublicData* publicData = nullptr;
  Kelvo_Log* log = nullptr;
  // The redraw timer; null: the totals are refreshed at once.
  WndTimers* timers = nullptr;
  // Null without the risk engine: nothing is queued.
  AccountInfoQueue* queue = nullptr;
  // The login's rights ('0' = granted).
  bool forceCloseRight = true;
  bool orderRight = true;
  // The market view's row of an instrument; empty: the frame's market view.
  std::function<MarketRow*(const char*)> marketRows;
  // The local time of an export's file names; empty: the clock.
  std::function<std::tm()> localTime;
  // Makes the per-trade ratio alert dialog (the shell's, bringing its
  // widget); empty: a dialog without a window.
  std::function<std::unique_ptr<CProfitRatioAlertDlg>()> makeProfitRatioAlertDlg;
};

// The two grids with their tables and layouts, made before the style family
// that points at their layouts.
struct AccountInfoGrids {
  AccountInfoGrids();
  CKelvoReportControl m_positionsGrid;
  CKelvoReportControl m_cancelGrid;
  ReportPaneGrid m_positionsPane;
  ReportPaneGrid m_cancelPane;
};

class CAccountInfoView : public ReportPaneView,
                         private AccountInfoGrids,
                         public LayoutPaneStyle,
                         public AccountDetailView,
                         public AccountInfoViewSettings,
                         public MarketQuoteReceiver {
 public:
  static constexpr int kPaneId = 4;
  static constexpr int kPositionsListId = 8;
  static constexpr int kCancelListId = 7;
  static constexpr int kPositionsGridId = 8;
  static constexpr int kCancelGridId = 7;
  static constexpr int kSettingsStartItem = 4;
  static constexpr int kRedrawTimer = 1;
  static constexpr int kRedrawMs = 500;
  static constexpr int32_t kFooterColor = 0x969696;
  // lParam of UM_ShowAccountInfo.
  static constexpr intptr_t kOperationAccountKind = 3;
  static constexpr intptr_t kFundAccountKind = 4;
  // System settings read: the global per-trade ratio (text, percent) and the
  // hidden 全部清仓 button.
  static constexpr int kGlobalProfitRatioSetting = 15;
  static constexpr int kHideClearAllSetting = 21;

  static constexpr const char* kTitle = "当前持仓";
  static constexpr const char* kAccountTitle = "当前持仓 账户:";
  static constexpr const char* kGroupTitle = "当前持仓 产品:";
  static constexpr const char* kTotalCaption = "合计:";
  // The stored column of list 8 that the grid never shows.
  static constexpr const char* kSkippedCaption = "投保";
  // The pane's tag in the log lines of the export of all panes.
  static constexpr const char* kExportTag = "AccInfo";
  // The file name of an account in the export of all panes, after its id.
  static constexpr const char* kExportFilePattern = "当前持仓 %Y-%m-%d %H-%M-%S";

  // Menu 165, popup 3.
  enum Command { CmdTextAndColors = 32795, CmdAutoFit = 32831, CmdExportRecords = 32832 };

  // The child controls, by control id.
  enum ControlId {
    IdForceClose = 5,
    IdPriceEdit = 6,
    IdVolumeEdit = 7,
    IdInstrumentBox = 8,
    IdInstrumentLabel = 9,
    IdPriceLabel = 10,
    IdVolumeLabel = 11,
    IdHedge = 12,
    IdSpeculation = 13,
    IdClearAll = 14,
    IdHedgeOnly = 15,
    IdPositionsTab = 100,
    IdCancelTab = 101,
  };
  enum class ControlKind { RadioButton, GradientButton, Label, Edit, FramedLabel };
  // Which of the pane's fonts a control shows.
  enum class ControlFont { Controls, Bold, Frame };
  struct Control {
    int id;
    ControlKind kind;
    std::string text;  // GBK
    bool shown = true;
    bool enabled = true;
    bool checked = false;
    ControlFont font = ControlFont::Controls;
  };

  // Makes the child controls; the grids come at OnInitialUpdate. Names
  // itself the application's account-detail view.
  explicit CAccountInfoView(const AccountInfoViewContext& context);
  // Clears the application's account-detail view when it is this one.
  ~CAccountInfoView() override;
  CAccountInfoView(const CAccountInfoView&) = delete;
  CAccountInfoView& operator=(const CAccountInfoView&) = delete;

  void OnWndMessage(WndMessage& message) override;

  // ---- the controls ----
  // The thirteen, in the order they are made.
  const std::vector<Control>& GetControls() const { return m_controls; }
  // Null for an id the pane lacks.
  const Control* GetControl(int id) const;
  // Called whenever a control's text or state changes (null: nobody listens).
  void SetControlsHandler(std::function<void()> handler) { m_controlsHandler = std::move(handler); }
  // Arial at 11.5 points of the screen; the bold 20-pixel Arial of the
  // volume edit and the instrument box; the frame's font of the two buttons.
  const LogFont& GetControlFont() const { return m_controlFont; }
  const LogFont& GetBoldFont() const { return m_boldFont; }
  const LogFont& GetButtonFont() const { return m_buttonFont; }
  // Commands 100 and 101: the positions grid or the cancel grid on show.
  void OnSelectPositionsTab();
  void OnSelectCancelTab();
  int GetSelectedTab() const { return m_nSelectedTab; }
  int GetShownGridId() const { return m_nSelectedTab == 0 ? kPositionsGridId : kCancelGridId; }
  // What the user typed into the volume edit.
  void SetVolumeText(const std::string& text);

  // Where the widget puts its children for a client area of width x height.
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
  };
  struct PaneLayout {
    Rect positionsTab, cancelTab, grids;
    Rect instrumentLabel, instrumentBox, speculation, hedge, volumeLabel, volumeEdit, forceClose, clearAll, hedgeOnly;
  };
  static PaneLayout OnSize(int width, int height);

  // ---- the grids ----
  CKelvoReportControl* GetPositionsGrid() { return &m_positionsGrid; }
  CKelvoReportControl* GetCancelGrid() { return &m_cancelGrid; }
  ReportTable* GetPositionsTable() { return m_positionsPane.GetTable(); }
  ReportTable* GetCancelTable() { return m_cancelPane.GetTable(); }
  ReportPaneLayout& GetPositionsLayout() { return m_positionsPane.GetLayout(); }
  ReportPaneLayout& GetCancelLayout() { return m_cancelPane.GetLayout(); }
  const PositionColumns& GetColumns() const { return m_columns; }
  CKelvoReportColumn* GetCancelInstrumentColumn() const { return m_pCancelInstrument; }
  CKelvoReportColumn* GetCancelCountColumn() const { return m_pCancelCount; }
  // The pane's copy of the position a row shows; null for another row.
  static PositionInfo* PositionOf(const ReportRow* row);
  // The copy of the cancel count a row shows; null for a group's rows.
  static CancelTimesInfo* CancelTimesOf(const ReportRow* row);
  // The row of an instrument and direction, through the row index.
  ReportRow* FindPositionRow(const char* instrumentId, char direction) const;
  // The row a force close acts on, and the index of the row last clicked.
  ReportRow* GetCloseRow() const { return m_pCloseRow; }
  int GetSelectedRow() const { return m_nSelectedRow; }
  CKelvoReportColumn* GetSortColumn() const { return m_pSortColumn; }
  // The total row, null when the positions grid was not built.
  CKelvoReportRecord* GetTotalRecord() const;

  // ---- the subject ----
  // The title the docking pane shows ("" before the first subject).
  const std::string& GetTitle() const { return m_strTitle; }
  RealGroup* GetShownGroup() const { return m_pShownGroup; }
  const PositionSnapshot* GetSnapshot() const { return m_snapshot.get(); }
  // The 只显示套保 filter: the rows show the hedge parts alone (the position
  // commands switch it and rebuild).
  bool IsHedgeOnly() const { return m_bHedgeOnly; }
  void SetHedgeOnly(bool hedgeOnly) { m_bHedgeOnly = hedgeOnly; }

  // ---- rows ----
  // An operation account's rows from the snapshot held, a fund account's
  // from the store, a group's from its members.
  void RebuildOperationPositions();
  void RebuildFundPositions();
  void RebuildGroupPositions();
  // Every cell of one row from the position, as the shown subject has it.
  bool FillPositionRow(ReportRow& row, const PositionInfo& position);

  // ---- the redraw throttle ----
  // The totals are refreshed once, kRedrawMs after the first of any number
  // of requests.
  void RequestRedraw();
  bool IsRedrawPending() const { return m_bRedrawPending; }
  // The total row from the rows shown (CAccountInfoViewUpdates.cpp).
  void RefreshTotals();

  // ---- row updates (CAccountInfoViewUpdates.cpp) ----
  // A value record's figures into its row's copy and cells (1203), against
  // the equities given; nothing when the row is absent.
  void ApplyPositionValues(const PositionValueUpdate& update, double dynamicEquity, double marketValueEquity);
  // A position of the shown fund account revalued on a quote: its values
  // into its row's copy and the cells they show.
  void UpdatePositionRow(const PositionInfo& position);

  // ---- AccountDetailView ----
  RealAccount* GetShownRealAccount() const override { return m_pShownReal; }
  VirtualAccount* GetShownVirtualAccount() const override { return m_pShownVirtual; }
  bool IsShowingGroup() const override { return m_pShownGroup != nullptr; }
  // The fund-account pane on a quote of the position's instrument, the store
  // on a quote of an option's underlying: both rewrite the row as
  // UpdatePositionRow does.
  void OnRealPositionChanged(PositionInfo* position) override;

  // ---- AccountInfoViewSettings ----
  void ShowClearAllButton(bool show) override;

  // ---- the list-style page (positions grid; the cancel grid as the second) ----
  void ApplyStyle(const ListStyle& style) override;
  void ApplyCancelStyle(const ListStyle& style) override;
  bool ShowsFundAccount() const override { return m_pShownReal != nullptr; }

  // ---- menus ----
  PaneMenuItems ContextMenu(const PaneMenuTarget& target) override;
  void OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) override;

  // ---- exports (CAccountInfoViewExport.cpp) ----
  // 导出记录: the positions grid (shown columns, then the total row) when
  // 持仓信息 is marked, else the cancel grid. False when cancelled or not
  // written.
  bool OnExportRecords(KelvoFilePicker& picker, KelvoPrompt& prompt);
  // The cancel-count header line "合约ID,当前撤单次数" appended to text.
  static void WriteCancelCsvHeader(std::string& text);
  // One account's file of the export of all panes: the positions section,
  // then the cancel counts of the terminal's own store. Account is
  // VirtualAccount or RealAccount.
  template <typename Account>
  std::string AccountExportText(const std::vector<const PositionInfo*>& positions, const Account& cancels) const;

  // ---- the main frame (DockedView) ----
  bool SaveLayout(LayoutWriter& writer) override;
  // The grid on show.
  void AutoFitColumns() override;
  void ExportAll(const std::string& folder) override;
  // Drops every row; the subject stays.
  void ResetData() override;
  void SetDockingPane(CKelvoDockingPane* pane) override { m_pDockingPane = pane; }

  // ---- alerts (CAccountInfoViewAlerts.cpp) ----
  // The per-trade floating-profit ratio alerts of the whole terminal: the
  // pane checks the fund accounts on every quote the market view shows, takes
  // the risk engine's alerts of the operation accounts (1204, 1205), keeps
  // the open alerts in the order they came, tells the accounts-at-risk view
  // of the fund accounts' ones (1176, 1177) and pops up the alert dialog.
  // Thresholds in percent; a record's ratio is the signed fraction, per-trade
  // floating profit over dynamic equity.
  using ProfitRatioAlerts = std::vector<std::unique_ptr<ProfitRatioRiskItem>>;
  using ProfitRatioThresholds = std::vector<std::unique_ptr<RiskConfigRecord>>;
  // System setting 16: 1 lets the dialog pop up.
  static constexpr int kProfitRatioDialogSetting = 16;
  static constexpr const char* kProfitRatioDialogTitle = "逐笔浮盈占比风险提示";
  // The per-product thresholds from table riskProductconfig, each also queued
  // to the risk engine (type 41); a failed read leaves none.
  void ReadRiskProductConfig() override;
  // The fund accounts holding the quoted instrument, in the store's order,
  // then the alerts whose position went, then the pop-up.
  void CheckProfitRatioRisk(const MarketInfo& quote);
  // The same over every fund account of the store, each followed by its own
  // gone alerts: kept to compare and measure the holders' check against.
  void CheckProfitRatioRiskOverAllAccounts(const MarketInfo& quote);
  // MarketQuoteReceiver: the market view's quotes run the check.
  void OnReciveMarket(const MarketInfo& quote) override { CheckProfitRatioRisk(quote); }
  // Setting 15 as a number; 0 when missing.
  double GetGlobalProfitRatio() const;
  const ProfitRatioThresholds& GetProfitRatioThresholds() const { return m_profitRatioThresholds; }
  const ProfitRatioAlerts& GetProfitRatioAlerts() const { return m_profitRatioAlerts; }
  // 1 after the pane raised an alert, 0 after the dialog's OK.
  unsigned char GetNewProfitRatioAlert() const { return m_nNewProfitRatioAlert; }
  // Null until the first pop-up.
  CProfitRatioAlertDlg* GetProfitRatioAlertDlg() const { return m_pProfitRatioDlg.get(); }

 private:
  // A row of the positions grid, owning the pane's copy of its position.
  class PositionRow;
  // A row of the cancel grid, owning its copy of the count (none for a group).
  class CancelRow;

  void BuildPane(int pixelsPerInch) override;
  void BuildGrids(int pixelsPerInch);
  // False when the stored columns could not be read.
  bool BuildCancelGrid();
  bool BuildPositionsGrid();
  void AddTotalRow();
  void OnPositionsNotify(const ReportNotify& notify);
  void OnClickRow(const ReportNotify& notify);
  // The volume a force close of the row's position would take to bring the
  // shown operation account back over its line; -1 for none.
  int SuggestCloseVolume(const PositionInfo& position) const;

  Control* FindControl(int id);
  void SetControlText(int id, const std::string& text);
  void SetControlEnabled(int id, bool enabled);
  void NotifyControls();
  void SetTitle(const std::string& title);
  void ApplyForceCloseRight();

  // ---- subjects (CAccountInfoViewSubjects.cpp) ----
  void OnReciveShowAccountInfo(intptr_t account, intptr_t kind);
  void OnReciveShowGroupInfo(RealGroup* group);
  // A member's positions changed while its group is shown.
  void OnReciveRealPositionsUpdated(const RealAccount* account);
  void OnRspAccountPositions(std::unique_ptr<PositionSnapshot> snapshot);
  void OnReqQryInvestorPosition(std::unique_ptr<PositionQueryTexts> texts);
  void ShowFundAccount(RealAccount* account);
  void ChangeSubject(int kind, const char* id);
  void EmptyCloseEdits();
  // ---- the export of all panes (CAccountInfoViewExport.cpp) ----
  // The data manager's copies of the operation accounts (1206): a file per
  // account of both stores; the summary is freed.
  void OnAllAccountSnapshot(std::unique_ptr<PositionSummary> summary);
  void AppendPositionCsvLine(std::string& text, const PositionInfo& position) const;
  void WriteExportAllFile(const std::string& path, const std::string& text);

  // ---- row updates (CAccountInfoViewUpdates.cpp) ----
  void OnPositionChanged(std::unique_ptr<PositionInfo> position);
  void OnOperationPositionChanged(const PositionInfo& position);
  void OnFundPositionChanged(const PositionInfo& position);
  void OnPositionRemoved(std::unique_ptr<PositionInfo> position);
  void OnPositionValueUpdate(std::unique_ptr<PositionValueUpdate> update);
  void OnPositionUnderlyingUpdate(std::unique_ptr<PositionValueUpdate> update);
  // A throttled quote of a shown instrument: 市场持仓量 and 持仓占比.
  void OnRtnMarketData(std::unique_ptr<DepthMarketData> quote);
  // A quote while a group is shown: the quoted instrument's aggregates again.
  void OnAccountInfoQuote(std::unique_ptr<DepthMarketData> quote);
  // The fund rebuild's total row, from the account's own positions.
  void FillFundTotals();
  // Takes the row out of the table and the index, with its copy.
  void RemovePositionRow(ReportRow* row);
  // The row's display index; -1 when the table lacks it.
  int DisplayIndexOf(const ReportRow* row) const;
  void FocusRow(int index);
  void RepaintRow(const ReportRow* row);

  // The market view's instruments of the shown account (UM_RegMDInstrument).
  void RegisterOperationInstruments();
  void RegisterFundInstruments();
  void RegisterInstruments(const std::vector<std::string>& ids);
  void OnTimer(intptr_t id);

  // ---- cancel counts (CAccountInfoViewCancel.cpp) ----
  template <typename Account>
  void RebuildCancelTimes(const Account& account, bool operation);
  void RebuildGroupCancelTimes();
  void OnCancelTimesChanged(std::unique_ptr<CancelTimesInfo> info);
  void AddCancelRow(std::unique_ptr<CancelTimesInfo> info, const char* instrumentId, int count);
  void ClearCancelRows();

  // ---- position rows (CAccountInfoViewRows.cpp) ----
  PositionCellInputs CellInputs() const;
  std::function<MarketRow*(const char*)> MarketRows() const;

  // ---- alerts (CAccountInfoViewAlerts.cpp) ----
  // What one quote's check works with.
  struct ProfitRatioQuote {
    char instrumentId[32] = {};
    double threshold = 0;  // percent
    // The revaluation's, with the quoted instrument's market row.
    PositionCellInputs inputs;
  };
  // False when the check ends at once: an unknown instrument, or no threshold at all.
  bool BeginProfitRatioCheck(const MarketInfo& quote, ProfitRatioQuote& checked) const;
  double ProfitRatioThresholdOf(const char* productId, double global) const;
  // An alert that starts or ends, its flag already set.
  struct ProfitRatioChange {
    const RealAccount* account = nullptr;
    const PositionInfo* position = nullptr;
    bool raised = false;  // else it ends
    double threshold = 0;
    double ratio = 0;
  };
  // One position of a fund account, revalued first: a refresh is made at
  // once; true for a start or an end, which change describes.
  bool CheckProfitRatioPosition(const RealAccount& account, PositionInfo* position, double threshold,
                                const PositionCellInputs& inputs, ProfitRatioChange& change);
  // The list, the dialog and the accounts-at-risk view follow it.
  void ApplyProfitRatioChange(const ProfitRatioChange& change);
  // The first list record of the position's four keys.
  ProfitRatioAlerts::iterator FindProfitRatioAlert(const RealAccount& account, const PositionInfo& position);
  // A list record whose fund account no longer holds its position.
  bool IsProfitRatioPositionGone(const ProfitRatioRiskItem& alert, const RealAccount* account) const;
  // Ends it and returns the record after it.
  ProfitRatioAlerts::iterator EndGoneProfitRatioAlert(ProfitRatioAlerts::iterator alert);
  void PostToRiskAccountView(uint32_t message, const ProfitRatioRiskItem& alert);
  void PopUpProfitRatioAlertDlg();
  void OnProfitRatioAlert(std::unique_ptr<ProfitRatioRiskItem> alert);
  void OnProfitRatioAlertEnd(std::unique_ptr<ProfitRatioRiskItem> alert);
  void OnProfitRatioDlgClosed();
  // Drops every row with its copy, the index and the row of a force close;
  // the grid shows the empty table.
  void ClearPositionRows();
  // Appends the row and indexes it.
  void AddPositionRow(ReportRow* row, const PositionInfo& shown);
  // A row owning a copy of the position, appended and indexed.
  ReportRow* AddPositionCopy(const PositionInfo& position);
  // The remembered sort, then the grid over the table.
  void ShowRebuiltRows();
  void ApplyStoredRowHeight();

  AccountInfoViewContext m_ctx;
  std::vector<Control> m_controls;
  std::function<void()> m_controlsHandler;
  LogFont m_controlFont;
  LogFont m_boldFont;
  LogFont m_buttonFont;
  CKelvoDockingPane* m_pDockingPane = nullptr;
  std::string m_strTitle;

  PositionColumns m_columns;
  CKelvoReportColumn* m_pCancelInstrument = nullptr;
  CKelvoReportColumn* m_pCancelCount = nullptr;
  bool m_bPositionsBuilt = false;

  VirtualAccount* m_pShownVirtual = nullptr;
  RealAccount* m_pShownReal = nullptr;
  RealGroup* m_pShownGroup = nullptr;
  std::unique_ptr<PositionSnapshot> m_snapshot;

  RowIndex m_rowIndex;
  int m_nSelectedRow = 0;
  ReportRow* m_pCloseRow = nullptr;
  CKelvoReportColumn* m_pSortColumn = nullptr;
  bool m_bSortAscending = true;
  bool m_bHedgeOnly = false;
  int m_nSelectedTab = 0;
  bool m_bRedrawPending = false;

  // ---- actions (CAccountInfoViewActions.cpp) ----
 public:
  // Popup 3 of menu 165 ahead of its report items.
  static constexpr int CmdProxyOrder = 32811;
  static constexpr int CmdForceCloseDialog = 32835;
  // System setting: closes refused while the chosen part has frozen lots (1 = on).
  static constexpr int kCheckFrozenSetting = 20;
  static constexpr const char* kDisconnectedText = "与服务器连接断开";
  static constexpr const char* kNoRightText = "你的权限不能强平";
  static constexpr const char* kBadVolumeText = "请输入正确的数量";
  static constexpr const char* kAboveTotalText = "平仓量大于持仓量，请重设";
  static constexpr const char* kAboveHedgeText = "平仓量大于套保持仓量，请重设";
  static constexpr const char* kAboveSpeculationText = "平仓量大于投机持仓量，请重设";
  static constexpr const char* kHedgeFrozenText = "套保持仓存在冻结,请先将套保持仓挂单撤单,再进行平仓";
  static constexpr const char* kSpeculationFrozenText = "投机持仓存在冻结,请先将投机持仓挂单撤单,再进行平仓";
  static constexpr const char* kConfirmText = "是否确认强平?";
  static constexpr const char* kBadInstrumentText = "合约非法";

  // The boxes and the question of the buttons; null: none is shown and no
  // close is confirmed.
  void SetPrompt(KelvoPrompt* prompt) { m_pPrompt = prompt; }
  // Button 5: the checks in order, then the close requests of the selected
  // position's chosen part.
  void OnClickForceClose();
  // Button 14: the operation-account view clears the shown operation account.
  void OnClickClearAll();
  // Radio 15: the hedge-only filter switched, the rows rebuilt.
  void OnClickShowHedgeOnly();
  // Radios 12 and 13: the part a close takes.
  void OnClickHedge();
  void OnClickSpeculation();
  // Command 32835: the force-close dialog, preset from the focused row.
  void OnForceCloseMenu(KelvoPrompt& prompt);
  // Command 32811: the proxy-order dialog, opened and preset from the focused row.
  void OnProxyOrder();
  // Where the widget puts the keyboard focus: a control id and whether the
  // control's text is selected; the serial grows with each request.
  struct FocusRequest {
    int control = 0;
    bool selectAll = false;
    int serial = 0;
  };
  const FocusRequest& GetFocusRequest() const { return m_focusRequest; }

 private:
  // Double-click on the positions grid: a complete close order to the open
  // proxy-order dialog.
  void OnDblClickPosition(const ReportNotify& notify);
  // The items ahead of the report items in the menu of a grid.
  PaneMenuItems ActionMenuItems(const PaneMenuTarget& target);
  // The position of the grid's focused body row, null without one.
  const PositionInfo* FocusedPosition() const;
  bool IsControlActive(int id) const;
  void RequestFocus(int control, bool selectAll);
  void Inform(KelvoPrompt* prompt, const char* text);
  // One close request of the position; false when the wrapper did not send it.
  bool SendClose(const PositionInfo& position, int volume, char offset, bool hedge);

  KelvoPrompt* m_pPrompt = nullptr;
  FocusRequest m_focusRequest;
  // ---- alerts (CAccountInfoViewAlerts.cpp) ----
  ProfitRatioThresholds m_profitRatioThresholds;
  // Each product's last threshold of the list.
  std::unordered_map<std::string, double> m_productProfitRatios;
  ProfitRatioAlerts m_profitRatioAlerts;
  unsigned char m_nNewProfitRatioAlert = 0;
  // The store's position removals when the list was last swept, and whether
  // a record came since that no sweep has looked at.
  uint64_t m_nSweptRemovals = 0;
  bool m_bAlertsUnswept = false;
  std::unique_ptr<CProfitRatioAlertDlg> m_pProfitRatioDlg;
};
