#pragma once
// The fund-account pane "资金账户": one row per fund account of the store with
// its money, risk degree and state, and beside it the batch-group grid with
// the same columns per user group. Both grids take their columns and style
// from list 6; the account grid's layout is the one stored.
//
// Rows are built once, when the grids are made; afterwards only their cells
// change. The view is a timer client: its timers fire on the base library's
// timer thread and only post UM_AccountTimer to the view's window, where the
// user-interface thread handles them.
//
// User-interface thread only, except OnTimer.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AccountPaneParts.h"
#include "DeferredRowFlashes.h"
#include "CKelvoReportControl.h"
#include "FundGridColumns.h"
#include "FundPositionInstruments.h"
#include "Kelvo_Timer.h"
#include "ReportCsvExport.h"
#include "LayoutPaneStyle.h"
#include "BatchGroupPaneInput.h"
#include "BatchGroupPicker.h"
#include "LogFont.h"
#include "MarketQuoteReceiver.h"
#include "RealAccountPositionMoves.h"
#include "RealAccountViewSettings.h"
#include "ReportPaneGrid.h"
#include "ReportPaneView.h"
#include "WndHandle.h"

class AccountDetailView;
class AccountRiskStateList;
class BatchAccountGroup;
class CDropListDlg;
class CFloatInstrumentSelDlg;
class CPosSyncSelectDlg;
class CRealGroupInfoDlg;
class CRemarkEditDlg;
class VirtualAccount;
class CTradeCacheCenter;
class CKelvoReportColumn;
class CKelvoReportRecordItem;
class ConfigDB;
class InstrumentManager;
class KelvoFilePicker;
class KelvoPrompt;
class InvestorMoneyList;
class InvestorPositionMap;
class PositionInfo;
class PositionSnapshot;
class Kelvo_Log;
class MainFrameServices;
class MonitorApi;
class PublicData;
class RealAccount;
class RealAccountManager;
class ReportCell;
class ReportRow;
class SystemConfigManager;
class VirtualAccountManager;
struct AccountStatusField;
struct CancelTimesField;
struct RealBrokerInfoField;
struct TradeField;
struct DepthMarketData;
struct InvestorMoneyField;
struct InvestorPositionField;
struct RiskNoticeField;
struct ReportNotify;
struct RemarkEditBuffer;
struct WndMessage;

// What the view takes from the application; all borrowed, any may be null
// (tests). toEngine hands a copy of an account to the risk engine.
struct RealAccountViewContext {
  MainFrameServices* frame = nullptr;
  RealAccountManager* accounts = nullptr;
  ConfigDB* db = nullptr;
  SystemConfigManager* systemConfig = nullptr;
  PublicData* publicData = nullptr;
  Kelvo_Log* log = nullptr;
  MonitorApi* monitorApi = nullptr;
  InstrumentManager* instruments = nullptr;
  CTradeCacheCenter* cacheCenter = nullptr;
  std::function<void(const RealAccount&)> toEngine;
  // The accounts-at-risk list: whether an account's record holds kind 0.
  AccountRiskStateList* riskStates = nullptr;
  // The frame's account search pop-up (its text is the account to find) and
  // how to hide it.
  CFloatInstrumentSelDlg* findPopup = nullptr;
  std::function<void()> hideFindPopup;
  // Key "WAY" of section "PROFIT" of config.ini.
  int profitWay = 0;
  // The position-sync chooser (dialog 256) and the operation-account store it
  // lists; runPosSyncDlg runs the model the view set up: 1 after OK.
  VirtualAccountManager* operationAccounts = nullptr;
  std::function<int(CPosSyncSelectDlg& dialog)> runPosSyncDlg;
  // The login's force-close and order rights ('0' = granted).
  bool forceCloseRight = true;
  bool orderRight = true;
  // The data manager's copies of an operation account's positions (type 49),
  // answered with 1196 to wnd carrying cookie; null asks nothing.
  std::function<void(WndHandle wnd, const char* accountId, void* cookie)> requestAccountPositions;
  // Runs the remark editor modally over its model; null runs nothing.
  std::function<int(CRemarkEditDlg& dialog)> runRemarkEditDlg;
};

// The two grids with their tables and layouts, made before the style family
// that points at the layouts (and after the pane's row registry).
struct RealAccountGrids {
  RealAccountGrids();
  CKelvoReportControl m_accountGrid;
  CKelvoReportControl m_batchGrid;
  ReportPaneGrid m_accountPane;
  ReportPaneGrid m_batchPane;
};

class CRealAccountView : public ReportPaneView,
                         private RealAccountGrids,
                         public LayoutPaneStyle,
                         public RealAccountViewSettings,
                         public MarketQuoteReceiver,
                         public RealAccountPositionMoves,
                         public FundPositionInstruments,
                         public Kelvo_Timer {
 public:
  static constexpr int kListId = 6;
  static constexpr int kAccountGridId = 6;
  static constexpr int kBatchGridId = 25;
  static constexpr int kCheckButtonId = 3;
  // Timer owners; a flash end carries a flash id (never 4 or 8).
  static constexpr uint32_t kFirstRefreshOwner = 4;
  static constexpr uint32_t kFirstRefreshMs = 5000;
  static constexpr uint32_t kMarketRefreshOwner = 8;
  static constexpr uint32_t kMarketRefreshMs = 600;
  static constexpr uint32_t kFlashMs = 200;
  // Row kinds of the bookmark.
  enum RowKind { GroupRow = 0, AccountRow = 1 };
  // Colours of the cells.
  static constexpr int32_t kRed = 0x0000FF;
  static constexpr int32_t kGreen = 0x00C800;
  static constexpr int32_t kConnectedGreen = AccountPaneParts::kConnectedGreen;
  static constexpr int32_t kGrey = AccountPaneParts::kGrey;
  static constexpr int32_t kRiskLevel2 = 0x4D7CE5;
  static constexpr int32_t kRiskLevel1 = 0x14C7DE;
  static constexpr int32_t kGroupBack = AccountPaneParts::kGroupBack;

  static constexpr int kMenuId = 165;
  static constexpr int kSettingsStartItem = 3;
  enum Command {
    CmdTextAndColors = 32793,
    CmdAutoFit = 32816,
    CmdExportRecords = 32817,
    CmdBatchAutoFit = 32861,
    CmdBatchTextAndColors = 32862,
    CmdBatchExportRecords = 32863,
  };

  // Registers the view's window; nothing else happens before OnInitialUpdate.
  explicit CRealAccountView(const RealAccountViewContext& context);
  // Stops the timers first, so no OnTimer reads a member being freed.
  ~CRealAccountView() override;
  CRealAccountView(const CRealAccountView&) = delete;
  CRealAccountView& operator=(const CRealAccountView&) = delete;

  void OnWndMessage(WndMessage& message) override;
  void OnTimer(uint32_t id, uint32_t fireCount, uint32_t owner, uint32_t attr, uint32_t seq,
               const char* data) override;

  // Where the widget puts its children for a client area of width x height.
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  struct PaneLayout {
    Rect accountGrid;
    Rect batchGrid;
    Rect checkButton;
  };
  // WM_SIZE with the client size: the grids above the check button (the
  // batch grid below the tabs while they exist); a shown picker is hidden.
  const PaneLayout& OnSize(int width, int height);
  const PaneLayout& GetPaneLayout() const { return m_paneLayout; }

  // ---- the grids ----
  CKelvoReportControl* GetAccountGrid() { return &m_accountGrid; }
  CKelvoReportControl* GetBatchGrid() { return &m_batchGrid; }
  ReportTable* GetAccountTable() { return m_accountPane.GetTable(); }
  ReportTable* GetBatchTable() { return m_batchPane.GetTable(); }
  ReportPaneLayout& GetAccountLayout() { return m_accountPane.GetLayout(); }
  ReportPaneLayout& GetBatchLayout() { return m_batchPane.GetLayout(); }
  // The column slot of a caption (FundGridColumns::Column), null when list 6
  // lacks it.
  CKelvoReportColumn* GetSlot(int column) const { return m_slots[column]; }
  CKelvoReportColumn* GetBatchSlot(int column) const { return m_batchSlots[column]; }
  CKelvoReportColumn* FindColumn(const char* caption) const;
  // Whether the batch-group grid is shown in place of the account grid (the
  // check button's tick).
  bool IsBatchShown() const { return m_bBatchChecked; }
  // The state setting 11 is written from (at each toggle and when the frame closes).
  bool IsBatchRemembered() const { return m_bBatchShown; }
  // Enabled exactly while a batch group exists.
  bool IsCheckButtonEnabled() const { return m_bCheckEnabled; }
  int GetPinnedCount() const { return m_nPinnedCount; }
  bool IsGroupPageMode() const { return m_bGroupPageMode; }

  // ---- rows and cells ----
  void AddAccountRow(RealAccount* account);
  void UpdateMoneyCells(RealAccount* account);
  // The same with the flash colour on the marked cells or not.
  void UpdateMoneyCells(RealAccount* account, bool flash);
  void AddBatchGroupRows(BatchAccountGroup* group);
  void FillBatchAccountRow(ReportRow* row, RealAccount* account);
  void FillBatchGroupRow(ReportRow* row, const AccountPaneParts::AccountSums& sums);
  void RefreshBatchRowsOfAccount(RealAccount* account);
  void RefreshBatchGrid();
  void SetRowTextColor(int32_t color, ReportRow* row);

  // ---- keeping the rows current ----
  // The owners of the armed flash ends, oldest first (tests fire them).
  std::vector<uint32_t> GetFlashOwners() { return GetFlashEnds().GetOwners(); }
  int GetMoneyAnswers() const { return m_nMoneyAnswers; }
  // A money push leaves the cells of its accounts' rows to be written when a
  // row is next read (a paint of the rows in view, a sort, an export); off,
  // every pushed row is written at once.
  void SetDeferPushedRows(bool defer) { m_bDeferPushedRows = defer; }
  bool IsFirstRefreshDone() const { return m_bFirstRefreshDone; }

  // ---- positions and quotes ----
  void UpdateMarketValueCell(RealAccount* account);
  // Stores the one-sided margin over equity in the account as well.
  void UpdateSingleSideRiskCell(RealAccount* account);
  // The one-sided margin over equity stored in the account, no cell written.
  static void StoreSingleSideRisk(RealAccount& account);
  void UpdateAllMarketValueCells();
  // Each quote the market view shows (borrowed for the call).
  void OnReciveMarket(const MarketInfo& quote) override;
  void OnReciveMarket(const DepthMarketData& quote);
  // The position and open profit of a position at a last price.
  static void UpdatePositionProfit(PositionInfo& position, double lastPrice);
  // Appends the instruments held by any fund account, or by those whose first
  // product group has the name; an id already in the vector is not added.
  void GetAllPositionInstruments(std::vector<std::string>& instruments) const override;
  void GetGroupPositionInstruments(const char* groupName, std::vector<std::string>& instruments) const override;
  // Whether the query of every fund account's positions has ended once.
  bool IsPositionsLoaded() const override { return m_bPositionsLoaded; }
  bool IsMarketRefreshPending() const { return m_bMarketRefreshPending; }

  // ---- the footers ----
  void UpdateAccountTotals();
  void UpdateBatchTotals();
  // The total row's risk degree: formula 0 is equity over exposure, any
  // other exposure over equity (99999 without equity).
  static double TotalRiskDegree(double margin, double frozenMargin, double deliveryMargin, double equity,
                                bool excludeFrozen, int formula);
  // The kind of a row of either table and its object.
  static RowKind KindOf(const ReportRow* row);
  static RealAccount* AccountOf(const ReportRow* row);

  // ---- the list-style page (ReportPaneStyle, account form) ----
  void ApplyStyle(const ListStyle& style) override;
  void ApplyBatchStyle(const ListStyle& style) override;
  // Writes list 6 in one transaction; false when a statement failed.
  bool WriteLayout();

  // ---- the settings pages (their batch-group part comes later) ----
  void LoadFrozenRiskOption() override;
  void LoadGroupPageMode() override;
  void LoadRiskDegreeFormula() override;
  void ReloadRows() override;
  bool IsExcludeFrozen() const { return m_bExcludeFrozen; }
  int GetRiskFormula() const { return m_nRiskFormula; }
  bool IsServerProfit() const { return m_bServerProfit; }

  // ---- selection ----
  // lParam of 1069 and 1090: a fund account.
  static constexpr int kFundAccountKind = 4;
  // A click on a data row of either grid, or the account grid's focused row.
  void OnGridNotify(const ReportNotify& notify, bool batch);
  // 1069 to the account-detail view, then a new AccountKey each to the
  // position-detail, account-order and trade-detail views.
  void SelectAccount(RealAccount* account);

  // ---- menus and export ----
  enum ActionCommand { CmdEditRemark = 32894, CmdNearDelivery = 32903, CmdPosSync = 32904 };
  static constexpr const char* kOpenForbidQuestion = "确定将资金账户%s 修改为 不允许开仓？";
  static constexpr const char* kOpenAllowQuestion = "确定将资金账户%s 修改为 允许开仓？";
  static constexpr const char* kSaveFailedText = "保存失败";
  static constexpr const char* kNoAccountText = "没有该账户监控信息！";
  static constexpr const char* kDisconnectedText = "与服务器连接断开";
  static constexpr const char* kNoOrderRightText = "你的权限不能报单";
  static constexpr const char* kShortfallQuestion = "操作账户%s ,部分合约持仓不足,是否继续以操作账户持仓量进行移仓操作";
  // Menu A ("RealVew R Clk" to the user-interface log): 备注编辑 and 合约持仓同步
  // greyed unless a data row was hit; the account commands left out on a group platform.
  PaneMenuItems OnContextMenu(bool onDataRow = true);
  // Menu B: none unless the click hit a row other than the total; 展开 and
  // 展开所有 greyed in page mode, ticked as their states say.
  PaneMenuItems OnBatchContextMenu(bool onDataRow);
  PaneMenuItems ContextMenu(const PaneMenuTarget& target) override;
  // ---- position sync ----
  // Command 32904: dialog 256 for the focused fund account; the answer is logged.
  void OnPosSync(KelvoPrompt& prompt);
  void OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) override;
  // The rows of a grid as the exports write them.
  CsvExportRules ExportRules(bool allColumns, bool accountGrid) const;
  static std::string ExportAllPath(const std::string& folder);
  // 批量监控设置: the batch-group settings dialog over the fund accounts, modal.
  void RunBatchGroupSettingsDialog();

  // ---- open permission, remarks and position moves ----
  // The box the status question and the moves show; null: none is shown and
  // nothing is asked (nothing sent).
  void SetPrompt(KelvoPrompt* prompt) { m_pPrompt = prompt; }
  // A click on the 状态 cell with the force-close right: the question, then
  // the new status to the server. False when the click is no such click.
  bool OnStatusClick(RealAccount* account);
  // 备注编辑 and 1181.
  void OnEditRemark();
  void OnRemarkEdited(std::unique_ptr<RemarkEditBuffer> buffer);
  // The account's row of table RealAccountremark in a transaction of its
  // own; a failing statement rolls it back, is logged and shows kSaveFailedText.
  bool SaveRealRemarkToDB(RealAccount* account);
  RealAccount* GetFocusedAccount();
  // RealAccountPositionMoves: the fund account given, else the focused one.
  void MovePositionsIn(VirtualAccount* operation, RealAccount* fund) override;
  void MovePositionsOut(VirtualAccount* operation, RealAccount* fund) override;
  // 1196: the operation account's positions for the move out.
  void OnRspAccountPositions(std::unique_ptr<PositionSnapshot> snapshot);

  // ---- the main frame (DockedView) ----
  bool SaveLayout(LayoutWriter& writer) override;
  void AutoFitColumns() override;
  // The account grid with every column, into "资金账户 <time>.csv".
  void ExportAll(const std::string& folder) override;

  // ---- batch groups, page tabs and the pinned order ----
  enum GroupCommand {
    CmdShowBatch = 3, CmdBatchSettings = 32870, CmdBatchMenuSettings = 32858, CmdExpand = 32859,
    CmdExpandAll = 32860
  };
  static constexpr int kPickerButton = 100;
  static constexpr int kFirstTab = 1000;
  static constexpr int kLastTab = 2000;
  static constexpr int kTabHeight = 23;
  static constexpr int kBottomHeight = 20;
  static constexpr int32_t kFooterDivider = 0x969696;
  // The picker button (id 100, no caption) or a group's tab (1000 + n).
  struct PageTab {
    int id = 0;
    std::string caption;  // GBK; empty on the picker button
    Rect rect;            // its place; a selected tab is drawn 2 pixels higher
    bool selected = false;
    Rect Placed() const { return {rect.x, rect.y - (selected ? 2 : 0), rect.width, rect.height}; }
  };
  // What the message pre-filter is handed.
  using PaneInput = BatchGroupPaneInput;
  // Check button 3: "RealVew show Batch", then the grid it names; setting 11 follows.
  void OnCheckButton();
  // 展开 / 展开所有 (the focused row of the batch grid) and their menu ticks.
  void OnExpand();
  void OnExpandAll();
  bool IsExpandChecked() const;
  bool IsExpandAllChecked() const;
  void ExpandGroup(int groupRowIndex);
  void CollapseGroup(int groupRowIndex);
  void BuildPageTabs();
  void DestroyPageTabs();
  void SelectTab(const char* name);
  // Commands 1000 to 2000 and button 100.
  void OnTabClick(int id);
  void OnPickerButton();
  // 1166: a picked name (freed here).
  void OnShowBatchGroup(std::unique_ptr<char[]> name);
  // True when the message is consumed.
  bool PreTranslateMessage(const PaneInput& input);
  // 1168: the dialog of the group of that name closed.
  void OnRealGroupDlgClosed(std::unique_ptr<char[]> name);
  void ReloadBatchGroups() override;
  void HideBatchGroupPicker() override;
  // OnDraw: a shown picker is hidden.
  void OnDraw();
  // Every open group dialog shows its group anew.
  void RefreshGroupDialogs();
  // The pinned accounts of the account grid in display order (panel 6).
  bool SaveAccountSort(LayoutWriter& writer);
  BatchAccountGroup* GetPageGroup() const { return m_pPageGroup; }
  const std::vector<PageTab>& GetPageTabs() const { return m_pageTabs; }
  CDropListDlg* GetPicker() const { return m_picker.Get(); }
  bool IsPickerShown() const { return m_picker.IsShown(); }
  const std::vector<std::unique_ptr<CRealGroupInfoDlg>>& GetGroupDialogs() const { return m_groupDialogs; }
  bool IsLayoutDone() const { return m_bLayoutDone; }
  bool IsDragging(bool batch) const { return (batch ? m_pBatchDragRow : m_pDragRow) != nullptr; }
  // The tabs' font: Arial, (int)(pixels per inch x 11.5 / 66) high.
  LogFont TabFont() const;
  // What the widget hands the view: the text width of a caption in the tabs'
  // font (GBK; null: 0), the screen position of the view's client origin, a
  // call after each change of what the pane shows, and calls as a group
  // dialog opens and before it is destroyed.
  void SetTextMeasure(std::function<int(const std::string& text, const LogFont& font)> measure) {
    m_measureText = std::move(measure);
  }
  void SetScreenOrigin(std::function<std::pair<int, int>()> origin) { m_screenOrigin = std::move(origin); }
  void SetShownChangedHandler(std::function<void()> handler) { m_shownChanged = std::move(handler); }
  void SetGroupDialogHandlers(std::function<void(CRealGroupInfoDlg&)> opened,
                              std::function<void(CRealGroupInfoDlg&)> closing) {
    m_groupDialogOpened = std::move(opened);
    m_groupDialogClosing = std::move(closing);
  }

 private:
  // Builds both grids. pixelsPerInch sizes the header font.
  void BuildPane(int pixelsPerInch) override;
  void CreateAccountGrid(int pixelsPerInch);
  void CreateBatchGrid(int pixelsPerInch);
  bool ReadGridColumns(ReportPaneLayout& layout, int pixelsPerInch);
  void FillSlots(ReportPaneLayout& layout, CKelvoReportColumn** slots, bool batch);
  void StartFirstRefresh();
  void WriteRiskTooltips();
  PaneRow* NewRow(void* object, RowKind kind);
  void EndFlash(const std::vector<PaneRow*>& rows);
  // The resting colours of a row's flashed cells.
  void RestFlashColors(ReportRow* row, CKelvoReportColumn* const* slots);
  // The flash colour on the cells of the marked money columns.
  void FlashMarkedCells(ReportRow* row, const uint8_t* marks);
  // A pushed account's row left stale; its flash is remembered.
  void DeferMoneyCells(PaneRow* row, const uint8_t* pushMarks);
  // The stale account row written as the pushes since it was last written
  // would have written it, flash ends between them included.
  void RefreshAccountRow(ReportRow& row);
  void Acknowledge(uint32_t message);
  void OnRtnInvestorMoney(const InvestorMoneyList& list);
  void OnRspQryInvestorMoney(const InvestorMoneyField& money);
  void CountMoneyAnswer();
  // The total row of a run of money answers, summed after the last of them.
  void FinishMoneyAnswers();
  // Step 5 of a push: the risk colour and the kind-0 event of one account.
  void CheckPushedRisk(RealAccount& account);
  void SetRowBack(ReportRow* row, int32_t color);
  void RaiseRisk(RealAccount& account, bool cancel);
  void PostMoneyChanged(RealAccount* account);
  void OnAccountRiskNotice(const RiskNoticeField& notice);
  void OnFrontDisconnected() override;
  void WriteConnectCell(RealAccount& account);
  void OnAccountStatus(const AccountStatusField& status);
  void OnTimerMessage(uint32_t owner);
  void OnCancelTimes(const CancelTimesField& times);
  void OnRtnSubTrade(const TradeField& trade);
  void OnRspQryRealBrokerInfo(const RealBrokerInfoField& broker);
  // Positions (CRealAccountViewPositions.cpp).
  void OnRtnInvestorPosition(InvestorPositionMap& batch);
  void ApplyPushedRecord(RealAccount& account, InvestorPositionField& record, int& level);
  void OnRspQryRealPositions(WndMessage& message);
  // False when the record was dropped.
  bool ApplyQueriedRecord(InvestorPositionField& record);
  void OnPositionsAnswered(RealAccount& account);
  void OnRspQryRealPositionsFinish();
  void SubscribePushes();
  // A new position from a record, valued, in the account and the totals.
  PositionInfo* AddNewPosition(RealAccount& account, const InvestorPositionField& record);
  void ValuePosition(RealAccount& account, PositionInfo& position);
  // The account-detail view, when it shows this account; a product group.
  AccountDetailView* DetailShowing(const RealAccount& account) const;
  bool DetailShowsGroup() const;
  void PostPositionCopy(WndHandle wnd, uint32_t message, const PositionInfo& position, intptr_t lParam = 0);
  void PostToDetail(const RealAccount& account, uint32_t message, const PositionInfo& position);
  void PostToTotalPositions(intptr_t level);
  void RecalcGroup(RealAccount& account, const char* instrumentId);
  // Connection: an account back before the query of all positions.
  void QueryAccountAgain(RealAccount& account);
  bool HasRiskKind0(const RealAccount& account) const;
  void RefreshBatch();
  // Cells more than one routine writes; building is AddAccountRow's form.
  void WriteRiskDegreeCell(ReportRow* row, const RealAccount& account);
  void WriteDepositCells(ReportRow* row, const RealAccount& account);
  void WriteProfitPercentCell(ReportRow* row, const RealAccount& account, bool colour);
  void WriteShareCells(ReportRow* row, const RealAccount& account, bool building);
  void WriteMarketEquityRiskCell(ReportCell* cell, const RealAccount& account, bool withKey);
  int32_t TextColor() const;
  int ReadSystemValue(int id, int absent) const;

  // Batch groups (CRealAccountViewGroups.cpp) and the pinned order (CRealAccountViewPins.cpp).
  void ApplyBatchShown(bool shown);
  void StoreBatchShown();
  void LayoutWithoutTabs();
  void LayoutBelowTabs();
  void ClearBatchRows();
  void FillPageGroup(BatchAccountGroup* group);
  void ShowGroupPage(const char* name);
  void CloseGroupDialogs();
  BatchAccountGroup* FindGroup(const char* name) const;
  void ShownChanged();
  void OnPinClick(RealAccount* account);
  // The three checks of a move; false (after the box) when one fails.
  bool CanMove(VirtualAccount* operation);
  void SendMoveOrder(const char* operationId, const PositionInfo& fund, char direction, char offset, char hedge,
                     int volume);
  void ShowBox(const char* text, const char* caption = "");
  void OnBeginDrag(const ReportNotify& notify, bool batch);
  void OnDrop(const ReportNotify& notify, bool batch);

  RealAccountViewContext m_ctx;
  CKelvoReportColumn* m_slots[FundGridColumns::Count] = {};
  CKelvoReportColumn* m_batchSlots[FundGridColumns::Count] = {};

  int m_nMoneyAnswers = 0;
  // The flash of a stale account row, by row number: the money marks that
  // flash, and whether a flash ended since the row was last written.
  static constexpr int kMoneyMarks = 9;  // RealAccount::MoneyColumnCount
  DeferredRowFlashes<kMoneyMarks> m_deferredFlash;
  bool m_bDeferPushedRows = true;
  bool m_bAnswerTotalsDue = false;
  bool m_bFirstRefreshDone = false;
  bool m_bExcludeFrozen = false;
  int m_nRiskFormula = 1;
  bool m_bGroupPageMode = false;
  bool m_bBatchShown = false;
  bool m_bServerProfit = true;
  bool m_bMarketRefreshPending = false;
  bool m_bPositionsLoaded = false;
  int m_nPinnedCount = 0;
  BatchAccountGroup* m_pPageGroup = nullptr;
  KelvoPrompt* m_pPrompt = nullptr;
  // The account the remark editor was opened for (id, broker).
  std::string m_strRemarkAccount;
  std::string m_strRemarkBroker;
  bool m_bCheckEnabled = false;
  bool m_bBatchChecked = false;
  bool m_bLayoutDone = false;
  int m_nPixelsPerInch = 96;
  int m_nClientWidth = 0;
  int m_nClientHeight = 0;
  PaneLayout m_paneLayout;
  std::vector<PageTab> m_pageTabs;
  BatchGroupPicker m_picker;
  std::vector<std::unique_ptr<CRealGroupInfoDlg>> m_groupDialogs;
  ReportRow* m_pDragRow = nullptr;
  ReportRow* m_pBatchDragRow = nullptr;
  int m_nDragStartY = 0;
  int m_nBatchDragStartY = 0;
  std::function<int(const std::string&, const LogFont&)> m_measureText;
  std::function<std::pair<int, int>()> m_screenOrigin;
  std::function<void()> m_shownChanged;
  std::function<void(CRealGroupInfoDlg&)> m_groupDialogOpened;
  std::function<void(CRealGroupInfoDlg&)> m_groupDialogClosing;
};
