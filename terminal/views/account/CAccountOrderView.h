#pragma once
// The account-orders pane "所有报单" (pane 6): the orders and the exercise
// orders of one account, an operation account or a fund account (then with
// its broker id), as the risk server answers the pane's queries, kept current
// from the pushed orders. The orders grid takes its columns and style from
// list 11; the exercise grid has fixed columns and list 11's style. Above
// them the status filter, 刷新, the forced cancels 强撤 and 全撤 (or
// "无撤单权限" without the force-close right) and the check box 所有行权,
// which shows the exercise grid instead of the orders grid.
//
// The trade-detail pane feeds it: a refresh first refreshes that pane, each
// finished orders query takes its trades by order, and each of its shown
// trade queries asks for the average prices again. The pane also answers the
// operation-account pane's 查询报单 (ShowAccountOrders) and the local-orders
// pane's look-up of a force-cancelled order (FindOrder), and takes part in
// the export of all panes with one orders file per account and one exercise
// file per operation account.
//
// User-interface thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "AccountOrderColumns.h"
#include "AccountOrderQueries.h"
#include "AccountOrderQueue.h"
#include "AveragePriceView.h"
#include "CKelvoReportControl.h"
#include "ExportRequestMap.h"
#include "KVMonitorTradingRecords.h"
#include "LayoutPaneStyle.h"
#include "LogFont.h"
#include "ReportPaneGrid.h"
#include "ReportPaneView.h"
#include "TradeDetailSource.h"

class CKelvoReportColumn;
class CKelvoReportRecord;
class CTradeCacheCenter;
class ConfigDB;
class InstrumentInfo;
class InstrumentManager;
class KelvoFilePicker;
class KelvoPrompt;
class Kelvo_Log;
class MainFrameServices;
class MonitorApi;
class RealAccountManager;
class ReportRow;
class VirtualAccountManager;
struct ReportNotify;
struct WndMessage;

// What the view takes from the application; all borrowed, any may be null
// (tests).
struct AccountOrderViewContext {
  MainFrameServices* frame = nullptr;
  MonitorApi* monitorApi = nullptr;
  InstrumentManager* instruments = nullptr;
  ConfigDB* db = nullptr;
  Kelvo_Log* log = nullptr;
  CTradeCacheCenter* cacheCenter = nullptr;
  // The accounts the export of all panes asks about.
  VirtualAccountManager* operationAccounts = nullptr;
  RealAccountManager* fundAccounts = nullptr;
  // The login's force-close right ('0' = granted): 强撤 and 全撤 exist only with it.
  bool forceCloseRight = true;
  // The questions and notices of the pane (the widget's, once it exists).
  KelvoPrompt* prompt = nullptr;
};

// The two grids with their tables and layouts, made before the style family
// that points at the orders grid's layout.
struct AccountOrderGrids {
  AccountOrderGrids();
  CKelvoReportControl m_ordersGrid;
  CKelvoReportControl m_execGrid;
  ReportPaneGrid m_ordersPane;
  ReportPaneGrid m_execPane;
};

class CAccountOrderView : public ReportPaneView,
                          private AccountOrderGrids,
                          public LayoutPaneStyle,
                          public AveragePriceView,
                          public AccountOrderQueries {
 public:
  static constexpr int kPaneId = 6;
  static constexpr int kListId = 11;
  static constexpr int kOrdersGridId = 11;
  static constexpr int kExecGridId = 24;
  static constexpr int kSettingsStartItem = 7;
  static constexpr int32_t kFooterColor = 0x969696;
  enum Command { CmdTextAndColors = 32804, CmdAutoFit = 32829, CmdExportRecords = 32830 };
  // The status list's items, in order.
  enum StatusFilter { FilterAll = 0, FilterFilled = 1, FilterUntraded = 2, FilterCancelled = 3, FilterCount };
  static const char* StatusFilterText(int filter);

  static constexpr const char* kTitle = "所有报单";
  static constexpr const char* kDisconnectedText = "与服务器连接断开";
  static constexpr const char* kNoRightText = "你的权限不能强撤";
  static constexpr const char* kNotCancellableText = "该报单已撤单或已完全成交，不能撤单！";
  static constexpr const char* kNotCancellableCaption = "提示";
  static constexpr const char* kCancelQuestion = "是否强撤选中报单？";
  static constexpr const char* kFundExecText = "资金账户暂不支持显示行权单";

  // Registers the view's window; the grids come at OnInitialUpdate.
  explicit CAccountOrderView(const AccountOrderViewContext& context);
  ~CAccountOrderView() override;
  CAccountOrderView(const CAccountOrderView&) = delete;
  CAccountOrderView& operator=(const CAccountOrderView&) = delete;

  void OnWndMessage(WndMessage& message) override;
  // The questions and notices from now on (null: none are shown, every
  // question answered no).
  void SetPrompt(KelvoPrompt* prompt) { m_pPrompt = prompt; }

  // ---- the controls ----
  // Where the widget puts its children for a client area of width x height.
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  struct PaneLayout {
    Rect statusLabel, statusList, refresh, forceCancel, execCheck, allCancel, noRightLabel, grids;
  };
  static PaneLayout OnSize(int width, int height);
  // The labels', the list's and the check box's font; the buttons take the
  // frame's once the view is initialised.
  const LogFont& GetControlFont() const { return m_controlFont; }
  const LogFont& GetButtonFont() const { return m_buttonFont; }
  // 强撤 and 全撤 shown and enabled, "无撤单权限" hidden; the opposite without the right.
  bool HasForceCloseRight() const { return m_ctx.forceCloseRight; }
  int GetStatusFilter() const { return m_nStatusFilter; }
  void SetStatusFilter(int filter);
  // 所有行权 checked: the exercise grid is shown instead of the orders grid.
  bool IsExecChecked() const { return m_bExecChecked; }

  // 刷新 (command 1).
  void OnRefresh();
  // 强撤 (command 2): the selected row's order.
  void OnForceCancel();
  // 全撤 (command 4): every queued order of the account, without a question.
  void OnAllCancel();
  // 所有行权 (command 5): toggles the check box and the grid shown.
  void OnExecCheck();

  // ---- the grids ----
  CKelvoReportControl* GetOrdersGrid() { return &m_ordersGrid; }
  CKelvoReportControl* GetExecGrid() { return &m_execGrid; }
  ReportTable* GetOrdersTable() { return m_ordersPane.GetTable(); }
  ReportTable* GetExecTable() { return m_execPane.GetTable(); }
  ReportPaneLayout& GetOrdersLayout() { return m_ordersPane.GetLayout(); }
  // The column of a caption of list 11 (AccountOrderColumns::Column), null when the list lacks it.
  CKelvoReportColumn* GetSlot(int column) const { return m_slots[column]; }
  CKelvoReportColumn* GetExecSlot(int column) const { return m_execSlots[column]; }
  // The order a row of the orders table shows (borrowed), or null.
  static OrderField* OrderOf(const ReportRow* row);
  // The total rows, null before their first use.
  CKelvoReportRecord* GetTotalRecord() const;
  CKelvoReportRecord* GetExecTotalRecord() const;
  // The row 强撤 acts on, null when none is selected.
  ReportRow* GetSelectedRow() const { return m_pSelectedRow; }

  // ---- the account and its queries ----
  const std::string& GetAccountId() const { return m_strAccountId; }
  const std::string& GetBrokerId() const { return m_strBrokerId; }
  int GetOrdersRequestId() const { return m_nOrdersRequestId; }
  int GetUntradedRequestId() const { return m_nUntradedRequestId; }
  int GetExecRequestId() const { return m_nExecRequestId; }
  unsigned long GetOrderCount() { return m_orders.GetCount(); }
  unsigned long GetUntradedCount() { return m_untraded.GetCount(); }
  size_t GetExecCount() const { return m_execOrders.size(); }
  // A pushed order (the frame's 1056; the record stays the caller's).
  void OnRtnOrder(const OrderField& order) override;
  // The steps of a finished orders answer (outside the untraded filter), in
  // the order its handler takes them, before the total row.
  // The orders latest first.
  void SortOrders() {
    m_shownRows.queue = nullptr;
    m_orders.SortLatestFirst();
  }
  // The untraded queue made anew from the queued orders; the table is
  // emptied first, as its rows may point into that queue.
  void CopyUntradedOrders();
  // The trade-detail pane's trades by order, for the average prices.
  void RefillTrades();
  // The orders table anew from the queue of the status filter.
  void RebuildByFilter();

  // ---- AveragePriceView, AccountOrderQueries ----
  void RefreshAveragePrices(const std::string& accountId, const std::string& brokerId) override;
  // An operation account's orders: asked for at once, the pane's own 1074 to follow.
  void ShowAccountOrders(const std::string& accountId) override;
  // The copy of a force-cancelled order with both ids exactly, or null.
  const OrderField* FindOrder(const std::string& orderSysId, const std::string& exchangeId) const override;
  size_t GetCancelCopyCount() const { return m_cancelCopies.size(); }

  // ---- menus and export ----
  PaneMenuItems ContextMenu(const PaneMenuTarget& target) override;
  void OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) override;
  // The order file's and the exercise file's text.
  std::string OrderFileText(const std::vector<std::unique_ptr<OrderField>>& orders) const;
  std::string ExecFileText(const std::vector<std::unique_ptr<ExecOrderField>>& orders) const;

  // ---- the list-style page (ReportPaneStyle on the orders grid) ----
  void ApplyStyle(const ListStyle& style) override;

  // ---- the main frame (DockedView) ----
  bool SaveLayout(LayoutWriter& writer) override;
  // The grid on show.
  void AutoFitColumns() override;
  void ExportAll(const std::string& folder) override;
  void ClearQuerying() override { m_bQuerying = false; }
  bool IsQuerying() const override { return m_bQuerying; }

 private:
  struct OrderCollection {
    std::string accountId;
    std::vector<std::unique_ptr<OrderField>> orders;
  };
  struct ExecCollection {
    std::string accountId;
    std::vector<std::unique_ptr<ExecOrderField>> orders;
  };
  struct ExecEntry {
    int key;
    std::unique_ptr<ExecOrderField> order;
  };

  void BuildPane(int pixelsPerInch) override;
  bool CreateOrdersGrid(int pixelsPerInch);
  void CreateExecGrid(int pixelsPerInch);
  void SetPaneTitle(const std::string& title) const;
  void OnOrdersNotify(const ReportNotify& notify);
  void OnExecNotify(const ReportNotify& notify);
  void SortByHeader(ReportPaneGrid& pane, CKelvoReportColumn* column);

  // Queries and answers (CAccountOrderViewQueries.cpp).
  // 刷新 without its log line: the trade pane first, then the queries of the filter.
  void Refresh();
  void OnSelectAccount(WndMessage& message);
  void OnQueryAccountOrders(WndMessage& message);
  void OnRspQryOrder(WndMessage& message);
  void OnRspQryOrderFinish(WndMessage& message);
  void OnRspQryUnTradeOrder(WndMessage& message);
  void OnRspQryUnTradeOrderFinish(WndMessage& message);
  void OnRspQryExecOrder(WndMessage& message);
  void OnRspQryExecOrderFinish(WndMessage& message);
  // The export's request of an answer, when an export of all panes runs; null otherwise.
  const std::string* ExportRequestOf(int requestId) const;
  bool HasAccount() const { return m_bAccountChosen; }
  // An answer row of the shown account goes into the queue; others are freed.
  void QueueAnswer(AccountOrderQueue& queue, std::unique_ptr<OrderField> order);
  void ClearAnswerTable();
  void FreeExecOrders() { m_execOrders.clear(); }
  // Empties both queues and the exercise list (the table first: its rows point into them).
  void ClearOrders();

  // Rows (CAccountOrderViewRows.cpp).
  // The orders table anew from the queue (those with a status of filter, or all).
  void RebuildFrom(AccountOrderQueue& queue, const char* statuses = nullptr);
  // Whether the orders table is still what RebuildFrom made of the whole queue.
  bool IsWholeQueueShown(const AccountOrderQueue& queue) const;
  // A row of the queue shown whole, made or deleted with its share of the sums.
  void AddShownRow(OrderField* order);
  void RemoveShownRow(const OrderField& order);
  // The order's row, appended; null for an order of an unknown instrument.
  ReportRow* AddOrderRow(OrderField* order);
  void WriteAverageCells(ReportRow* row, const OrderField& order, const InstrumentInfo& instrument);
  void AddExecRow(const ExecOrderField& order);
  CKelvoReportRecord* EnsureTotalRecord();
  // 查询结束 or 合计: with the volume sums.
  void UpdateTotalRow();
  void WriteTotalRow(long long traded, long long original, long long untraded);
  void ClearTotalRow();
  void ShowExecTotalRow();
  void ShowOrders();

  // Force cancel (CAccountOrderViewCancel.cpp).
  void OnDoubleClick(const ReportNotify& notify);
  bool IsConnected() const;
  // The copy kept for FindOrder.
  const OrderField& KeepCancelCopy(const OrderField& order);
  void SendCancel(const OrderField& order);
  void Inform(const char* text, const char* caption = "") const;
  bool Ask(const char* text) const;

  // The export of all panes (CAccountOrderViewExport.cpp).
  void OnExportRow(int requestId, std::unique_ptr<OrderField> order);
  void OnExportExecRow(int requestId, std::unique_ptr<ExecOrderField> order);
  // Writes the request's file, adds its progress line and forgets it.
  void OnExportFinish(int requestId, bool exec);
  // The pane's part done: the frame's mark, then the end line.
  void FinishExportAll();

  AccountOrderViewContext m_ctx;
  KelvoPrompt* m_pPrompt;
  CKelvoReportColumn* m_slots[AccountOrderColumns::Count] = {};
  CKelvoReportColumn* m_execSlots[AccountOrderColumns::ExecCount] = {};
  bool m_bColumnsRead = false;
  LogFont m_controlFont;
  LogFont m_buttonFont;

  bool m_bAccountChosen = false;
  std::string m_strAccountId;
  std::string m_strBrokerId;
  int m_nOrdersRequestId = 0;
  int m_nUntradedRequestId = 0;
  int m_nExecRequestId = 0;
  bool m_bQuerying = false;
  bool m_bClearOnFirstAnswer = false;
  int m_nStatusFilter = FilterAll;
  bool m_bExecChecked = false;
  ReportRow* m_pSelectedRow = nullptr;

  AccountOrderQueue m_orders;
  AccountOrderQueue m_untraded;
  // The orders table as RebuildFrom made it of a whole queue, kept up while
  // pushes change single rows: the queue (null once the table, that queue or
  // the trades may differ from a rebuild), the instruments it was made under,
  // each order's row and the rows' volume sums.
  struct WholeQueueRows {
    const AccountOrderQueue* queue = nullptr;
    uint64_t instrumentGeneration = 0;
    std::unordered_map<const OrderField*, ReportRow*> rowOf;
    long long traded = 0, original = 0, untraded = 0;
  };
  WholeQueueRows m_shownRows;
  // Latest first.
  std::vector<ExecEntry> m_execOrders;
  TradesByOrder m_trades;
  // Every order a force cancel was started for, kept for FindOrder.
  std::vector<std::unique_ptr<OrderField>> m_cancelCopies;

  std::string m_strExportFolder;
  ExportRequestMap m_exportRequests;
  std::map<int, OrderCollection> m_exportOrders;
  std::map<int, ExecCollection> m_exportExecOrders;
};
