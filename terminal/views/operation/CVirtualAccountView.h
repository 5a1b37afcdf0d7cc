#pragma once
// The operation-account pane "操作账户": one row per operation account of the
// application's store with a total row, kept current from the risk server's
// money, status and risk pushes, and the account risk evaluation that hands
// raised and cleared risks to the accounts-at-risk pane.
//
// User-interface thread only, except OnTimer, which runs on the base
// library's timer thread and only posts 1116 to the view's window.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AccountGridColumns.h"
#include "CBatchOrderErrorDlg.h"
#include "AccountPaneParts.h"
#include "BatchGroupPaneInput.h"
#include "BatchGroupPicker.h"
#include "CKelvoReportControl.h"
#include "DeferredRowFlashes.h"
#include "KelvoDBParam.h"
#include "LogFont.h"
#include "Kelvo_Timer.h"
#include "LayoutPaneStyle.h"
#include "PositionQueryView.h"
#include "ReportCsvExport.h"
#include "ReportPaneGrid.h"
#include "ReportPaneView.h"
#include "VirtualAccountClearing.h"
#include "VirtualAccountViewSettings.h"
#include "WndHandle.h"

class CClearPosConfirmDlg;
class CDropListDlg;
class CVirtualGroupInfoDlg;
class CRemarkEditDlg;
class CStopProfitDlg;
class LayoutWriter;
class CKelvoReportColumn;
class CKelvoReportRecord;
class CFloatInstrumentSelDlg;
class CancelTimesInfo;
class CTradeCacheCenter;
class KelvoFilePicker;
class KelvoPrompt;
class ConfigDB;
class InstrumentManager;
class InvestorMoneyList;
class Kelvo_Log;
class LoginSharedFields;
class MainFrameServices;
class MonitorApi;
class PositionInfo;
class PositionSnapshot;
class PublicData;
class RealAccountManager;
class ReportCell;
class ReportRow;
class SystemConfigManager;
class VirtualAccount;
class VirtualAccountManager;
class VirtualAccountQueue;
class VirtualBatchAccountGroup;
class VirtualBatchRow;
struct AccountAmountField;
struct AccountStatusField;
struct AccountValueMaps;
struct CancelTimesField;
struct InvestorMoneyField;
struct MarketRiskField;
struct ProductLimitRisk;
struct QryRiskValueField;
struct RiskNoticeField;
struct RiskValueField;
struct RemarkEditBuffer;
struct ReportNotify;
struct VirAccMoneyRecord;
struct WndMessage;

// What the view takes from the application and the frame; all borrowed.
// Any of them may be null in tests except accounts.
struct VirtualAccountViewContext {
  MainFrameServices* frame = nullptr;
  VirtualAccountManager* accounts = nullptr;
  // The fund-account store: the frame's account queries start when either store holds an account.
  RealAccountManager* fundAccounts = nullptr;
  InstrumentManager* instruments = nullptr;
  VirtualAccountQueue* queue = nullptr;
  MonitorApi* monitorApi = nullptr;
  CTradeCacheCenter* cacheCenter = nullptr;
  SystemConfigManager* systemConfig = nullptr;
  ConfigDB* db = nullptr;
  PublicData* publicData = nullptr;
  Kelvo_Log* log = nullptr;
  // config.ini PROFIT/WAY = 1: the terminal keeps position profit and equity.
  bool profitWayOne = true;
  // The login's force-close right ('0' = granted).
  bool forceCloseRight = true;
  // The login's order right ('0' = granted): the menu's order items.
  bool orderRight = true;
  // The frame's account-find pop-up (its text is read at 1152) and how the
  // frame hides it; either may be null.
  CFloatInstrumentSelDlg* findPopup = nullptr;
  std::function<void()> hideFindPopup;
  // The login's fields: the flag of the "你的权限不能强平" shown once per run
  // (null: shown every time).
  LoginSharedFields* login = nullptr;
  // Runs the clear-positions dialog modally over its model (批量清仓).
  std::function<void(CClearPosConfirmDlg& dialog)> runClearPosDlg = nullptr;
  // Run the stop-profit dialog and the remark editor modally over their
  // models and give the dialog's result (1 = OK); null runs nothing.
  std::function<int(CStopProfitDlg& dialog)> runStopProfitDlg = nullptr;
  std::function<int(CRemarkEditDlg& dialog)> runRemarkEditDlg = nullptr;
  // Arms a one-shot timer; false when none could be armed (no free slot).
  // Null: the view's own Kelvo_Timer. Tests record and fire with OnTimer by hand.
  std::function<bool(uint32_t ms, uint32_t owner)> setTimer;
  // ---- batch proxy orders ----
  // The application's COM flag (always set here): without it the import refuses.
  bool comReady = true;
  // Today's local date as yyyymmdd for the orders' OrderRef; null: the clock's.
  std::function<int32_t()> today;
};

class CVirtualAccountView : public ReportPaneView,
                            public Kelvo_Timer,
                            public LayoutPaneStyle,
                            public VirtualAccountViewSettings,
                            public PositionQueryView,
                            public VirtualAccountClearing {
 public:
  static constexpr int kListId = 5;
  static constexpr int kAccountGridId = 5;
  static constexpr int kBatchGridId = 23;
  static constexpr uint32_t kRefreshTimer = 1;
  static constexpr uint32_t kRefreshMs = 5000;
  static constexpr uint32_t kDataTimer = 9;
  static constexpr uint32_t kDataMs = 800;
  // The exception-message pane, which shows the local notices (1096).
  static constexpr int kMessagePane = 9;
  static constexpr uint32_t kFlashMs = 200;
  // Flash ends and rows are numbered from here on (1 and 9 are the view's own timers).
  static constexpr uint32_t kFirstRowNumber = 10;
  static constexpr int32_t kGrey = 0x7F7F7F;
  static constexpr int32_t kRed = 0x0000FF;
  static constexpr int32_t kGreen = 0x00C800;
  static constexpr const char* kNotFoundText = "未找到该账户";
  static constexpr const char* kNoRightText = "你的权限不能强平";
  static constexpr const char* kDisconnectedText = "与服务器连接断开";
  static constexpr const char* kBadVolumeText = "非法数量";
  static constexpr const char* kBadInstrumentText = "合约非法";
  static constexpr const char* kSpecFrozenText = "投机持仓存在冻结,请先将投机持仓挂单撤单,再进行平仓";
  static constexpr const char* kHedgeFrozenText = "套保持仓存在冻结,请先将套保持仓挂单撤单,再进行平仓";
  static constexpr const char* kClearAccountQuestion = "是否确定要强平本账户全部持仓";

  // Account change marks (changedColumns), in the order the handlers use them.
  enum Mark {
    MarkEquity, MarkMargin, MarkAvailable, MarkPositionProfit, MarkCloseProfit, MarkFrozenMargin,
    MarkCommission, MarkFrozenCommission, MarkTradeProfit, MarkProfitRatio, MarkCloseByTrade, MarkCount
  };

  static constexpr int kMenuId = 165;
  static constexpr int kSettingsStartItem = 2;
  enum Command {
    CmdTextAndColors = 32791, CmdAutoFit = 32815, CmdExportRecords = 32806,
    CmdBatchAutoFit = 32861, CmdBatchTextAndColors = 32862, CmdBatchExportRecords = 32863, CmdBatchClear = 32854,
    CmdQueryOrders = 32799, CmdQueryPositionDetail = 32800, CmdQueryTrades = 32810, CmdThirdOrder = 32808,
    CmdBatchThirdOrder = 32855, CmdClearSpec = 32852, CmdClearHedge = 32853, CmdEditRemark = 32874,
    CmdBatchSettings = 32857, CmdStopProfit = 32893
  };
  // lParam of the selection messages: an operation account.
  static constexpr intptr_t kOperationAccountKind = 3;
  static constexpr const char* kOpenForbidQuestion = "确定将操作账户%s 修改为 不允许开仓？";
  static constexpr const char* kOpenAllowQuestion = "确定将操作账户%s 修改为 允许开仓？";
  static constexpr const char* kClearSpecQuestion = "是否确定要强平本账户全部投机持仓";
  static constexpr const char* kClearHedgeQuestion = "是否确定要强平本账户全部套保持仓";
  static constexpr const char* kStopProfitNoRightText = "该风控账户无强平权限，请开启后使用此项功能!";
  static constexpr const char* kSaveFailedText = "保存失败";
  // The items of the account grid's menu (popup 0, 操作) and of the batch
  // grid's (popup 16, 批量监控) that this pane carries now.
  static const PaneMenuItems& MenuItems();
  static const PaneMenuItems& BatchMenuItems();

  explicit CVirtualAccountView(const VirtualAccountViewContext& context);
  // Stops the timers first, then frees every row.
  ~CVirtualAccountView() override;
  CVirtualAccountView(const CVirtualAccountView&) = delete;
  CVirtualAccountView& operator=(const CVirtualAccountView&) = delete;

  void OnWndMessage(WndMessage& message) override;
  void OnTimer(uint32_t id, uint32_t fireCount, uint32_t owner, uint32_t attr, uint32_t seq,
               const char* data) override;

  // ---- the bottom bar ----
  // The query button with the edit's text: the first account of that id,
  // else of that name, is focused; false when none matches (the caller shows
  // kNotFoundText).
  bool OnQueryButton(const std::string& text);

  // ---- menus and commands ----
  // "VirVew R Clk" to the user-interface log; the items to show for a click
  // on a data row, the total row or neither.
  PaneMenuItems OnContextMenu(bool rowHit = true, bool totalRow = false);
  // The batch grid's menu; empty (nothing shown) without a row or on the total row.
  PaneMenuItems OnBatchContextMenu(bool rowHit, bool totalRow);
  PaneMenuItems ContextMenu(const PaneMenuTarget& target) override;
  void OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) override;
  // 导出记录 of one grid: visible columns; false when cancelled or not written.
  bool ExportRecords(bool batchGrid, KelvoFilePicker& picker, KelvoPrompt& prompt);
  CsvExportRules ExportRules(bool allColumns) const;

  // ---- clearing positions ----
  // The risk engine is asked for the account's positions (types 43 and 44);
  // their answers become the close requests. Null does nothing; without the
  // force-close right the box "你的权限不能强平".
  void ClearSpecPositions(VirtualAccount* account);
  void ClearHedgePositions(VirtualAccount* account);
  // The positions pane's 全部清仓: kClearAccountQuestion, then the question
  // that the step cannot be undone (No the default of both); after two Yes
  // answers both clears. Without a prompt nothing is asked or cleared.
  void ClearAccountPositions(VirtualAccount* account) override;
  // 批量清仓: the clear-positions dialog, modal, over the store and this view.
  void OnBatchClear();
  // 清投机仓 and 清套保仓 for the focused account: two questions with No the
  // default, then the clear.
  void OnClearSpecPositions();
  void OnClearHedgePositions();
  // 批量监控设置 of either menu: the frame's batch-group settings dialog, modal,
  // over the operation accounts.
  void RunBatchGroupSettingsDialog();

  // ---- clicks, drags and the detail views ----
  // Every notification of either grid but the right click.
  void OnGridNotify(const ReportNotify& notify, bool batch);
  void OnAccountClick(const ReportNotify& notify);
  void OnAccountRowNotify(const ReportNotify& notify);
  void OnBatchClick(const ReportNotify& notify);
  void OnAccountBeginDrag(const ReportNotify& notify);
  void OnBatchBeginDrag(const ReportNotify& notify);
  void OnAccountDrop(const ReportNotify& notify);
  void OnBatchDrop(const ReportNotify& notify);
  // 1069 to the account-detail view, then 1090 with its own key to the
  // position-detail, account-order and trade-detail views (0 skipped).
  void SelectAccount(VirtualAccount* account);
  // The account of the account grid's focused row, or null.
  VirtualAccount* GetFocusedAccount() const;
  // The detail queries for the focused account; nothing while the view is busy.
  void OnQueryOrders();
  void OnQueryPositionDetail();
  void OnQueryTrades();
  // 第三方报单: the proxy-order dialog with the focused account.
  void OnThirdOrder();
  // 止盈设置 and 备注编辑 for the focused account; 1174 applies the edited remark.
  void OnStopProfitSetting();
  void OnEditRemark();
  void OnRemarkEdited(std::unique_ptr<RemarkEditBuffer> buffer);
  bool IsDragging(bool batch) const { return (batch ? m_pBatchDragRow : m_pDragRow) != nullptr; }

  // ---- the stored pins, remarks and stop-profit lines ----
  // The pinned accounts of the account grid in display order (panel 5).
  bool SaveAccountSort(LayoutWriter& writer);
  // One account's row, in a transaction of its own; a failed statement rolls
  // it back, is logged and shows kSaveFailedText. False then.
  bool SaveRemark(VirtualAccount* account);
  bool SaveStopProfit(VirtualAccount* account);
  // Timer 9 (800 ms) once until its expiry; when it cannot be armed the
  // exposure values are asked for at once.
  void StartExposureTimer();

  // ---- grids ----
  CKelvoReportControl* GetAccountGrid() { return &m_wndAccountGrid; }
  CKelvoReportControl* GetBatchGrid() { return &m_wndBatchGrid; }
  ReportTable* GetAccountTable() { return m_accountPane.GetTable(); }
  ReportPaneLayout& GetAccountLayout() { return m_accountPane.GetLayout(); }
  ReportTable* GetBatchTable() { return m_batchPane.GetTable(); }
  CKelvoReportColumn* GetColumn(int column) const { return m_columns[column]; }
  CKelvoReportColumn* GetBatchColumn(int column) const { return m_batchColumns[column]; }
  CKelvoReportRecord* GetTotalRecord() const;
  bool IsBatchEnabled() const { return m_bBatchEnabled; }
  bool IsShowBatch() const { return m_bShowBatch; }
  // Which grid the pane shows, without the check box's steps.
  void SetShowBatch(bool show) { m_bShowBatch = m_bBatchGridShown = show; }
  // Whether the pane is on screen (its widget tells); a hidden pane shows neither grid.
  void SetPaneShown(bool shown) { m_bPaneShown = shown; }
  bool IsAccountGridVisible() const { return m_bPaneShown && !m_bBatchGridShown; }
  bool IsBatchGridVisible() const { return m_bPaneShown && m_bBatchGridShown; }
  bool IsPagingMode() const { return m_bPagingMode; }
  float GetMoneyUnit() const { return m_fMoneyUnit; }
  bool IsFrozenNotInRisk() const { return m_bFrozenNotInRisk; }
  bool IsLoaded() const { return m_bLoaded; }
  int GetPinnedCount() const { return m_nPinnedCount; }

  void AddAccountRow(VirtualAccount* account);
  void UpdateAccountRow(VirtualAccount* account);
  // Sets the account grid's and the batch grid's mark of one column.
  static void MarkChanged(VirtualAccount& account, int mark);

  // ---- the batch-group grid's rows ----
  // Paging: one account row per member at the top, the grid rebound. Without
  // paging: a group row appended (the caller rebinds).
  void AddBatchGroupRows(VirtualBatchAccountGroup* group);
  // The account's rows and the rows of the groups holding it are written
  // again; every account's batch marks are cleared.
  void RefreshBatchRowsOf(VirtualAccount* account);
  // Every batch row written again; every account's batch marks are cleared.
  void RefreshBatchRows();
  // A group row from the sums over its members.
  void FillGroupRow(ReportRow* row, const AccountPaneParts::AccountSums& totals);
  void FillBatchAccountRow(ReportRow* row, VirtualAccount* account);
  // The group whose members the paging layout shows; null without one.
  VirtualBatchAccountGroup* GetCurrentPageGroup() const { return m_pCurrentPageGroup; }
  void UpdateTotals();

  // ---- the batch-group grid: footer, groups, the grid switch, paging bar, windows ----
  enum BatchCommand { CmdShowBatch = 3, CmdBatchMenuSettings = 32858, CmdExpand = 32859, CmdExpandAll = 32860 };
  static constexpr int kGroupListButton = 100;
  static constexpr int kFirstGroupButton = 1000;
  static constexpr int kLastGroupButton = 2000;
  static constexpr int kBarHeight = 23;
  static constexpr int kBottomBarHeight = 20;
  static constexpr int32_t kFooterColor = 0x969696;
  struct PaneRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PaneRect&) const = default;
  };
  // A button of the paging bar: 100 the drop list's, 1001 on a group's.
  struct GroupButton {
    int id = 0;
    std::string caption;  // GBK; empty on button 100
    PaneRect rect;        // as remembered; the raised button sits 2 pixels higher
    int state = 0;        // 1: selected picture
    bool dropMark = false;
    PaneRect Placed() const { return {rect.x, rect.y - (state == 1 ? 2 : 0), rect.width, rect.height}; }
  };
  // Where the grids and check box 3 go in the view's client area.
  struct PaneLayout {
    PaneRect accountGrid, batchGrid, checkBox;
  };
  // What the message pre-filter is handed.
  using PaneInput = BatchGroupPaneInput;

  // The batch grid's footer "合 计:".
  void UpdateBatchFooter();
  // The group's member rows after its row (flag set) or gone (flag cleared); the caller rebinds.
  void ExpandGroup(VirtualBatchAccountGroup* group, ReportRow* groupRow);
  void CollapseGroup(VirtualBatchAccountGroup* group, ReportRow* groupRow);
  void ExpandAllGroups();
  void CollapseAllGroups();
  // 展开 and 展开所有 with their update handlers (the ticks).
  void OnExpand();
  void OnExpandAll();
  void OnUpdateExpand(PaneMenuItem& item);
  void OnUpdateExpandAll(PaneMenuItem& item);
  // A double click on grid 23: a group row as 展开.
  void OnBatchDoubleClick(const ReportNotify& notify);
  // Check box 3: flips its tick and shows the grid it names; setting 8 follows.
  void OnShowBatch();
  void UpdateShowBatchCheck();
  void LoadShowBatchOption();
  void RebuildBatchView() override;
  void BuildBatchView();
  bool IsBatchChecked() const { return m_bBatchChecked; }
  // Grid 23 in place of grid 5 (whether or not the pane is on screen).
  bool IsBatchGridShown() const { return m_bBatchGridShown; }
  bool IsBatchLayoutDone() const { return m_bBatchLayoutDone; }

  // The paging bar.
  void BuildGroupButtons();
  void DestroyGroupButtons() override;
  void SelectGroupButton(const char* name);
  void CloseGroupWindows();
  void LayoutWithBar();
  void LayoutWithoutBar();
  // WM_SIZE with the client size.
  void OnSize(int width, int height);
  // OnDraw: a shown drop list is hidden.
  void OnDraw();
  // True when the message is consumed.
  bool PreTranslateMessage(const PaneInput& input);
  void OnGroupListButton();
  void OnGroupButton(int id);
  void OnShowBatchGroup(std::unique_ptr<char[]> name);
  // 1167: the window of that group (by name; the groups may have been replaced since) closed.
  void OnVirtualGroupDlgClosed(std::unique_ptr<char[]> name);
  void HideBatchGroupPicker() override;
  const std::vector<GroupButton>& GetGroupButtons() const { return m_groupButtons; }
  const PaneLayout& GetPaneLayout() const { return m_paneLayout; }
  CDropListDlg* GetGroupPickList() const { return m_groupPicker.Get(); }
  bool IsGroupPickListShown() const { return m_groupPicker.IsShown(); }
  const std::vector<std::unique_ptr<CVirtualGroupInfoDlg>>& GetGroupDialogs() const { return m_groupDialogs; }

  // What the widget hands the view: the text width of a caption in the bar's
  // font (GBK, pixels; null: 0), the screen position of the view's client
  // origin, and one call after each change of what the pane shows (the grid,
  // the check box, the bar, the drop list), and as a group window opens and
  // before it goes.
  void SetTextMeasure(std::function<int(const std::string& text, const LogFont& font)> measure) {
    m_measureText = std::move(measure);
  }
  void SetScreenOrigin(std::function<std::pair<int, int>()> origin) { m_screenOrigin = std::move(origin); }
  void SetShownChangedHandler(std::function<void()> handler) { m_shownChanged = std::move(handler); }
  void SetGroupWindowHandlers(std::function<void(CVirtualGroupInfoDlg&)> opened,
                              std::function<void(CVirtualGroupInfoDlg&)> closing) {
    m_groupWindowOpened = std::move(opened);
    m_groupWindowClosing = std::move(closing);
  }
  // The bar's font: Arial, (int)(pixels per inch x 11.5 / 66) high.
  LogFont GroupButtonFont() const;

  // The account risk evaluation of risk degree R; fromNotice clears every
  // margin-call kind with kind "3" even when no warning line is set.
  void EvaluateAccountRisk(VirtualAccount* account, double ratio, bool fromNotice = false);
  void RaiseRisk(int kind, const char* instrumentId, VirtualAccount* account);
  void ClearRisk(int kind, const char* instrumentId, VirtualAccount* account);

  // The risk-value query of an account: 32 zero bytes, the id (at most 12
  // characters) at 0 and '0' at 13.
  static void MakeRiskValueQuery(const char* accountId, QryRiskValueField& query);

  // ---- VirtualAccountViewSettings ----
  // Reads system setting 4, then the risk-degree tooltips follow it.
  void LoadFrozenRiskOption() override;
  // The formulas 风险度 and 市值权益风险度 explain on every row of the account grid.
  void UpdateRiskDegreeTooltips();
  void LoadGroupPageMode() override;
  void LoadMoneyUnit() override;
  void ReloadRows() override;
  // A money push leaves the cells of its accounts' rows to be written when a
  // row is next read (a paint of the rows in view, a sort, an export); off,
  // every pushed row is written at once.
  void SetDeferPushedRows(bool defer) { m_bDeferPushedRows = defer; }
  void SetRiskConfig(int32_t productVolume, int32_t productMargin, int32_t cancelTimes, int32_t totalVolume,
                     int32_t totalMargin, int32_t addMarginRisk, int32_t forceCloseRisk) override;
  int32_t GetProductVolumeTip() const override { return m_tips[0]; }
  int32_t GetProductMarginTip() const override { return m_tips[1]; }
  int32_t GetCancelTimesTip() const override { return m_tips[2]; }
  int32_t GetTotalVolumeTip() const override { return m_tips[3]; }
  int32_t GetTotalMarginTip() const override { return m_tips[4]; }
  int32_t GetAddMarginRiskTip() const override { return m_tips[5]; }
  int32_t GetForceCloseRiskTip() const override { return m_tips[6]; }
  // Table riskconfig, riskID 0 to 6; "<Error>Read Riskconfig fail" when the query fails.
  bool ReadRiskConfig();

  // ---- PositionQueryView ----
  bool IsPositionQueryFinished() const override { return m_bPositionsQueried; }
  void UpdateAllRows() override;

  // ---- ReportPaneStyle ----
  void ApplyStyle(const ListStyle& style) override;
  // Styles the batch grid and stores the layout at once.
  void ApplyBatchStyle(const ListStyle& style) override;

  // ---- DockedView ----
  bool SaveLayout(LayoutWriter& writer) override;
  void AutoFitColumns() override;
  // "操作账户 <time>.csv" with every column; the box when the file is busy.
  void ExportAll(const std::string& folder) override;
  // The box ExportAll shows when its file is busy; null: none is shown.
  void SetPrompt(KelvoPrompt* prompt) { m_pPrompt = prompt; }

  // ---- batch proxy orders (批量第三方报单) ----
  static constexpr const char* kBatchOrderFilter = "*.xlsx;;*.xls;;*.csv";
  static constexpr const char* kComFailedText = "初始化com支持库失败";
  static constexpr const char* kOpenFileFailedText = "打开文件失败!";
  static constexpr const char* kExcelFailedText = "创建Excel服务失败！";
  static constexpr const char* kExcelFailedTitle = "错误提示！";
  static constexpr const char* kTooFewFieldsText = "第%d行参数长度不足![%s]";
  static constexpr const char* kTooManyFieldsText = "第%d行参数长度过多![%s]";
  static constexpr const char* kOrdersSentText = "报单已提交";
  static constexpr const char* kOrdersPartlySentText = "报单已提交%d笔,发送失败%d笔";
  // "VirVew Batch 3rdOrd", the COM check, the previous import dropped (its
  // error list emptied and hidden), then ReadBatchOrderFile.
  void OnBatchThirdOrder() override;
  // Asks for the file, reads it, validates, then shows the errors or sends;
  // false when cancelled, unreadable or stopped by a line's field count.
  bool ReadBatchOrderFile();
  // Rebuilds the error list; false only at a line without ten fields.
  bool ValidateBatchOrderLines();
  // Sends at once without errors; otherwise dialog 237 lists them.
  void ShowBatchOrderErrors();
  // 1164 and the direct call: every line without an error is sent, then the
  // lines are dropped (a second 1164 sends nothing).
  intptr_t OnContinueBatchOrder(intptr_t wParam, intptr_t lParam);
  // The open-file dialog of the import; null: nothing is imported.
  void SetFilePicker(KelvoFilePicker* picker) { m_pFilePicker = picker; }
  // How the pane's widget puts dialog 237 on screen (made once, centred on the main window).
  void SetBatchErrorDlgHandler(std::function<void(CBatchOrderErrorDlg& dialog)> handler) {
    m_showBatchErrorDlg = std::move(handler);
  }
  CBatchOrderErrorDlg* GetBatchErrorDlg() const { return m_pBatchErrorDlg.get(); }
  const std::vector<std::string>& GetBatchOrderLines() const { return m_batchOrderLines; }
  const std::vector<std::unique_ptr<BatchOrderError>>& GetBatchOrderErrors() const { return m_batchOrderErrors; }

 private:
  void BuildPane(int pixelsPerInch) override;
  // The batch grid's rows of one group: its group row (with its members when
  // expanded), or in the paging layout its member rows.
  void AddGroupToBatchView(VirtualBatchAccountGroup* group);
  void InsertMemberRows(int position, VirtualBatchAccountGroup* group);
  // The batch grid emptied: rows and a drag that named one of them.
  void ClearBatchRows();
  void ForgetRemovedBatchDrag();
  // The grid choice of check box 3: the grids, sorting, dragging and bar.
  void ShowBatchGrid(bool show);
  void StoreShowBatch();
  void RefreshGroupWindows();
  // The group rows' sums written again; the accounts' marks stay.
  void RefreshGroupRows();
  void ShownChanged();
  VirtualBatchAccountGroup* FindGroup(const char* name) const;
  // The page of the group of that name (none: nothing changes).
  void ShowGroupPage(const char* name);
  VirtualBatchAccountGroup* FocusedGroup(ReportRow** row);
  void CreateAccountGrid(int pixelsPerInch);
  void CreateBatchGrid(int pixelsPerInch);
  void BindColumns();
  void FillRow(ReportRow* row, VirtualAccount* account);
  // The cells of a row of either grid (the batch grid's for a row of its table).
  void WriteAccountCells(ReportRow* row, VirtualAccount* account, bool batch);
  // The same with the flash colour on the marked cells or not.
  void WriteAccountCells(ReportRow* row, VirtualAccount* account, bool batch, bool flick);
  // The stale account row written as the pushes since it was last written
  // would have written it, flash ends between them included.
  void RefreshAccountRow(ReportRow& row);
  // Every stale account row written now.
  void WriteStaleRows();
  ReportCell* CellOf(ReportRow* row, int column);
  bool IsBatchRow(const ReportRow* row);
  void SetRowTextColor(ReportRow* row, int32_t color);
  bool ArmTimer(uint32_t ms, uint32_t owner);
  // The row flashes until the end armed after the message (or call) that changed it.
  void Flash(ReportRow* row);
  void EndFlash(const std::vector<PaneRow*>& rows);
  // A grid's columns that a flash end colours again.
  struct FlashedColumns;
  // The resting colours of a row's flashed cells.
  void RestFlashColors(ReportRow* row, const VirtualAccount& account, const FlashedColumns& flashed);
  void Acknowledge(uint32_t message);
  int ReadSetting(int id, bool* found = nullptr) const;

  void OnReciveInvestorMoney(std::unique_ptr<InvestorMoneyList> list);
  void OnReciveQryInvestorMoney(std::unique_ptr<InvestorMoneyField> money);
  // The total row of a run of money answers, summed after the last of them.
  void FinishMoneyAnswers();
  void ApplyMoneyPush(VirtualAccount* account, const InvestorMoneyField& money);
  void CheckMarginLimit(VirtualAccount* account);
  void CheckStopProfit(VirtualAccount* account);
  void OnAccountRiskCleared(VirtualAccount* account);
  void OnCancelTimes(std::unique_ptr<CancelTimesField> times, bool pushed);
  // 1046 with a copy of the count to the account-detail view when it shows the account.
  void TellAccountInfoView(VirtualAccount* account, const CancelTimesInfo& info);
  void OnReciveMarketRisk(std::unique_ptr<MarketRiskField> risk);
  void OnReciveQryRiskValue(std::unique_ptr<RiskValueField> value);
  void OnReciveRiskNotice(std::unique_ptr<RiskNoticeField> notice);
  void ShowRiskLines(VirtualAccount* account);
  void OnReciveUserConnectState(std::unique_ptr<RiskNoticeField> notice);
  void OnAccountStatus(std::unique_ptr<AccountStatusField> status);
  void OnAllViewsReady();
  void OnPositionsFinished();
  void OnFrontDisconnected() override;
  void OnAccountTimer(uint32_t owner);

  // The risk engine's answers.
  void OnClearPosData(std::unique_ptr<PositionSnapshot> snapshot, bool hedge);
  // One close request of volume lots of the position's part; false when the
  // wrapper refused it or the connection is down.
  bool SendClose(const PositionInfo& position, int volume, char offset, char hedge);
  bool IsConnected() const;
  void OnStopProfitCloseData(std::unique_ptr<ProductLimitRisk> record);
  // 1096 with a heap notice to the exception-message pane.
  void PostLocalNotice(const std::string& text);
  void OnVirAccMoney(std::unique_ptr<VirAccMoneyRecord> record);
  void WriteOneSideRisk(ReportRow* row, double ratio);
  void OnVirAccRatios(std::unique_ptr<AccountValueMaps> maps);
  void OnVirAccData(std::unique_ptr<AccountValueMaps> maps);
  void OnRiskHappen(std::unique_ptr<char[]> accountId);
  void OnRspQryVirAccountAmount(std::unique_ptr<AccountAmountField> amount);
  void ShowBox(const char* text);
  // Moves the remembered row of a drag to the row at the drop point.
  void DropRow(const ReportNotify& notify, bool batch);
  // Both questions of a clear with No the default; true after two Yes.
  bool ConfirmClear(const char* question);
  // A delete and an insert of one account's row in a transaction of its own.
  bool SaveAccountRow(const char* what, const char* deleteSql, const char* insertSql,
                      const std::vector<KelvoDBParam>& insertParams, const char* accountId);

  VirtualAccountViewContext m_ctx;
  CKelvoReportControl m_wndAccountGrid;
  CKelvoReportControl m_wndBatchGrid;
  ReportPaneGrid m_accountPane;
  ReportPaneGrid m_batchPane;
  CKelvoReportColumn* m_columns[AccountGridColumns::Count] = {};
  CKelvoReportColumn* m_batchColumns[AccountGridColumns::Count] = {};
  int m_nColumnCount = 0;
  int m_nBatchColumnCount = 0;
  int32_t m_tips[7] = {0, 0, 0, 0, 0, 0, 0};
  bool m_bFrozenNotInRisk = false;
  bool m_bAnswerTotalsDue = false;  // a run of money answers changed the total row
  // The flashes of stale account rows, by row number, with the figures whose
  // cells take their colour from a flash end alone, as they were at the last.
  struct RestedFigures {
    double premium = 0;
    double marketValue = 0;
  };
  DeferredRowFlashes<MarkCount, RestedFigures> m_deferredFlash;
  bool m_bDeferPushedRows = true;
  float m_fMoneyUnit = 1.0f;
  bool m_bShowBatch = false;
  bool m_bBatchEnabled = false;
  bool m_bPagingMode = false;
  bool m_bLoaded = false;
  bool m_bPositionsQueried = false;
  bool m_bVirAccDataPending = false;
  bool m_bPaneShown = true;
  int m_nPinnedCount = 0;
  VirtualBatchAccountGroup* m_pCurrentPageGroup = nullptr;
  // The batch grid: check box 3's tick and whether it is enabled, which grid
  // shows, and whether the batch grid's layout is done (false: on the next message).
  bool m_bBatchChecked = false;
  bool m_bBatchGridShown = false;
  bool m_bBatchLayoutDone = true;
  int m_nPixelsPerInch = 96;
  std::vector<GroupButton> m_groupButtons;
  BatchGroupPicker m_groupPicker;
  std::vector<std::unique_ptr<CVirtualGroupInfoDlg>> m_groupDialogs;
  PaneLayout m_paneLayout;
  int m_nClientWidth = 0;
  int m_nClientHeight = 0;
  std::function<int(const std::string&, const LogFont&)> m_measureText;
  std::function<std::pair<int, int>()> m_screenOrigin;
  std::function<void()> m_shownChanged;
  std::function<void(CVirtualGroupInfoDlg&)> m_groupWindowOpened;
  std::function<void(CVirtualGroupInfoDlg&)> m_groupWindowClosing;
  // Stop-profit: accounts whose close request went for the current crossing.
  // The line and mode each was queued at: a change of either starts a new crossing.
  std::map<const VirtualAccount*, std::pair<double, int>> m_stopProfitQueued;
  KelvoPrompt* m_pPrompt = nullptr;
  // The table row and y of each grid's drag start; null: no drag.
  ReportRow* m_pDragRow = nullptr;
  int m_nDragStartY = 0;
  ReportRow* m_pBatchDragRow = nullptr;
  int m_nBatchDragStartY = 0;
  // The account the remark editor was last opened for, by id: the store's
  // accounts are freed at a reconnection.
  std::string m_strRemarkAccount;

  // ---- batch proxy orders ----
  // The data lines of the last file, header excluded, in file order.
  std::vector<std::string> m_batchOrderLines;
  std::vector<std::unique_ptr<BatchOrderError>> m_batchOrderErrors;
  std::unique_ptr<CBatchOrderErrorDlg> m_pBatchErrorDlg;
  KelvoFilePicker* m_pFilePicker = nullptr;
  std::function<void(CBatchOrderErrorDlg&)> m_showBatchErrorDlg;
};
