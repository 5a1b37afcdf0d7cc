#pragma once
// The trade-detail pane "成交明细" (pane 10): the trades of one account, an
// operation account or a fund account, as the risk server answers a trade
// query. The detail grid (list 15) has a row per trade; three fixed-column
// grids sum the same trades per instrument, direction, offset and hedge, per
// exchange order and per price. Radio buttons choose the grid on show, 刷新
// queries the account again. The pane exports the grid on show, writes a file
// per operation account in the export of all panes, and hands its trades,
// grouped by order, to the account-orders view.
//
// The received trades belong to the view, kept with their time keys in one
// vector (latest first once a query is shown); detail rows only point at
// them, so wherever the trades are dropped the rows go too. Answers arrive
// through the cache centre in slot 11 and are acknowledged first.
//
// Without the stored columns of list 15 the pane has no grids: every handler
// still takes, keeps and frees its records, and touches none.
//
// User-interface thread only.
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CKelvoReportControl.h"
#include "ExportRequestMap.h"
#include "LayoutPaneStyle.h"
#include "LogFont.h"
#include "ReportColumnTable.h"
#include "ReportPaneGrid.h"
#include "ReportPaneView.h"
#include "TradeAggregate.h"
#include "TradeDetailSource.h"

class CKelvoReportColumn;
class CTradeCacheCenter;
class ConfigDB;
class InstrumentManager;
class KelvoFilePicker;
class KelvoPrompt;
class Kelvo_Log;
class MainFrameServices;
class MonitorApi;
class ReportRow;
class VirtualAccount;
class VirtualAccountManager;
struct AccountKey;
struct ReportNotify;
struct WndMessage;

// What the view takes from the application; all borrowed, any may be null (tests).
struct TradeDetailViewContext {
  MainFrameServices* frame = nullptr;
  MonitorApi* monitorApi = nullptr;
  CTradeCacheCenter* cacheCenter = nullptr;
  InstrumentManager* instruments = nullptr;
  // The operation accounts whose trades the export of all panes writes.
  VirtualAccountManager* accounts = nullptr;
  ConfigDB* db = nullptr;
  Kelvo_Log* log = nullptr;
  // The local time the export files are named by; null: now.
  std::function<std::tm()> clock;
};

// The four grids with their tables and layouts, made before the style family
// that points at the detail grid's layout.
struct TradeDetailGrids {
  TradeDetailGrids();
  CKelvoReportControl m_detailGrid;
  CKelvoReportControl m_totalsGrid;
  CKelvoReportControl m_orderGrid;
  CKelvoReportControl m_priceGrid;
  ReportPaneGrid m_detailPane;
  ReportPaneGrid m_totalsPane;
  ReportPaneGrid m_orderPane;
  ReportPaneGrid m_pricePane;
};

class CTradeDetailView : public ReportPaneView,
                         private TradeDetailGrids,
                         public LayoutPaneStyle,
                         public TradeDetailSource {
 public:
  static constexpr int kPaneId = 10;
  static constexpr int kListId = 15;
  // Control ids of the grids and of the buttons under them.
  static constexpr int kDetailGridId = 15;
  static constexpr int kTotalsGridId = 17;
  static constexpr int kOrderGridId = 36;
  static constexpr int kPriceGridId = 37;
  static constexpr int kRefreshButtonId = 1;
  static constexpr int kDetailButtonId = 2;
  static constexpr int kTotalsButtonId = 3;
  static constexpr int kOrderButtonId = 4;
  static constexpr int kPriceButtonId = 5;
  // lParam of UM_SelectAccount.
  static constexpr int kOperationAccountKind = 3;
  static constexpr int kFundAccountKind = 4;

  static constexpr int kMenuId = 165;
  static constexpr int kSettingsStartItem = 12;
  enum Command { CmdTextAndColors = 32809, CmdAutoFit = 32814, CmdExportRecords = 32822 };

  static constexpr int32_t kRed = 0x0000FF;
  static constexpr int32_t kGreen = 0x008000;
  static constexpr int32_t kBuyDrawStyle = 4;
  static constexpr int32_t kSellDrawStyle = 6;
  // The time key of the end row: that of 20:00:00, the first of a trading day.
  static constexpr int32_t kEndRowTimeKey = -40000;
  static constexpr const char* kTitle = "成交明细";
  static constexpr const char* kProgressText = "正在查询 ";
  static constexpr const char* kEndText = "查询结束";

  // The detail grid's columns the view fills, found by caption.
  enum DetailColumn {
    Instrument, Direction, Offset, Price, Volume, Hedge, TradeId, OrderSysId, TradeTime, InstrumentName, Amount,
    DetailColumnCount
  };
  static const char* DetailCaption(int column);

  // Registers the view's window; nothing else happens before OnInitialUpdate.
  explicit CTradeDetailView(const TradeDetailViewContext& context);
  ~CTradeDetailView() override;
  CTradeDetailView(const CTradeDetailView&) = delete;
  CTradeDetailView& operator=(const CTradeDetailView&) = delete;

  void OnWndMessage(WndMessage& message) override;

  // ---- the pane's children ----
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  // Where the widget puts its children for a client area of width x height:
  // the grids above a 20-pixel strip of 刷新 and the four radio buttons.
  struct PaneLayout {
    Rect grids;
    Rect refresh;
    Rect radios[4];  // buttons 2 to 5
  };
  PaneLayout OnSize(int width, int height) const;
  // Arial, 11.5 points at the screen's pixels per inch: the radio buttons' font.
  static LogFont ButtonFont(int pixelsPerInch);
  // 刷新 takes the font the frame gives its views' buttons.
  LogFont GetRefreshButtonFont() const;
  bool IsRefreshEnabled() const { return m_bRefreshEnabled; }
  // The grid on show (a control id) and the button checked with it.
  int GetShownGridId() const { return m_nShownGrid; }
  bool IsButtonChecked(int buttonId) const;
  // Radio buttons 2 to 5: the button is checked and its grid shown alone.
  void OnRadioButton(int buttonId);
  // Called whenever 刷新's state or the grid on show changes; null: none.
  void SetControlsHandler(std::function<void()> handler) { m_controlsChanged = std::move(handler); }

  // ---- grids ----
  // The grid of a control id, null for any other id.
  CKelvoReportControl* GetGrid(int gridId);
  ReportTable* GetTable(int gridId);
  ReportPaneLayout& GetDetailLayout() { return m_detailPane.GetLayout(); }
  // Null when list 15 has no column of that caption.
  CKelvoReportColumn* GetDetailColumn(int column) const { return m_columns[column]; }
  // False after a failed read of list 15's columns.
  bool HasGrids() const { return m_bGrids; }

  // ---- the account on show and its queries ----
  const std::string& GetAccountId() const { return m_strAccountId; }
  // Empty for an operation account.
  const std::string& GetBrokerId() const { return m_strBrokerId; }
  bool IsFirstAnswerPending() const { return m_bFirstAnswerPending; }
  // UM_SelectAccount: another account (or the first) empties the pane and
  // ends a running query; the same account keeps its rows. Never queries.
  void OnSelectAccount(const AccountKey& key, int kind);
  // 刷新 (also the account-orders view's): queries the account on show.
  void OnRefresh() override;
  // UM_BeginQryTrade: the operation-account view sent the query; the pane
  // shows it for that account.
  void OnReciveBeginQryTradeDetail(const VirtualAccount& account);
  void OnRspQryTrade(std::unique_ptr<TradeField> trade, int requestId);
  void OnRspQryTradeFinish(int requestId);
  void CollectTradesByOrder(TradesByOrder& trades) override;
  bool IsQuerying() const override { return m_bQuerying; }
  void ClearQuerying() override { m_bQuerying = false; }
  // The trades the view holds (those of the running or last shown query).
  size_t GetTradeCount() const { return m_trades.size(); }
  // A held trade (borrowed), in arrival order until the answer's end sorts them.
  TradeField* GetTrade(size_t index) const { return m_trades[index].trade.get(); }
  // The first step of a shown answer's end: latest first, trades of one time
  // in arrival order.
  void SortTrades();

  // "hh:mm:ss" as a key that orders a trading day from its night session on:
  // hours from 20 count as the evening before (h - 24); any text not of three
  // parts gives 0.
  static int32_t TradeTimeKey(const char* text);
  // The trade's detail row, appended to the detail table; none when its
  // instrument is unknown (it still counts in the summaries).
  void AddTradeRow(TradeField* trade);

  // ---- the three summaries (CTradeDetailViewTotals.cpp) ----
  void AddToTotals(const TradeField& trade);
  void AddToOrderTotals(const TradeField& trade);
  void AddToPriceTotals(const TradeField& trade);
  void FillTotalsGrid();
  void FillOrderTotalsGrid();
  void FillPriceTotalsGrid();
  void ClearTotals();
  void ClearOrderTotals();
  void ClearPriceTotals();
  // "%c_%f" of direction and price, cut to 29 characters.
  static std::string PriceKey(char direction, double price);
  // The lines in the order their grids show them.
  const std::vector<TradeAggregate>& GetTotalsLines() const { return m_totals; }
  const std::map<std::string, TradeAggregate>& GetOrderLines() const { return m_orderTotals; }
  using PriceAggregateMap = std::map<std::string, TradeAggregate>;
  const std::map<std::string, PriceAggregateMap>& GetPriceLines() const { return m_priceTotals; }

  // ---- the export of all panes (CTradeDetailViewExport.cpp) ----
  // Queries every operation account; its files go to the frame's export folder.
  void ExportAll(const std::string& folder) override;
  bool IsExportRequest(int requestId) const { return m_exportRequests.Find(requestId) != nullptr; }
  void AddExportTrade(int requestId, std::unique_ptr<TradeField> trade);
  // The file of one finished export request.
  void WriteExportFile(int requestId, const std::string& accountId);
  // A trade's value under a detail-grid column, empty for an unknown instrument.
  std::string FormatExportValue(const CKelvoReportColumn& column, const TradeField& trade) const;
  size_t GetExportRequestCount() const { return m_exportRequests.GetCount(); }
  // The trades kept for export requests whose files are not written yet.
  size_t GetExportTradeCount() const;

  // ---- menus and the one-grid export ----
  PaneMenuItems ContextMenu(const PaneMenuTarget& target) override;
  void OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) override;
  // The detail grid while 明细 is checked, else the first shown summary grid.
  int GetExportedGridId() const;
  bool ExportRecords(KelvoFilePicker& picker, KelvoPrompt& prompt);

  // ---- style and layout (ReportPaneStyle, DockedView) ----
  // The style of all four grids.
  void ApplyStyle(const ListStyle& style) override;
  bool SaveLayout(LayoutWriter& writer) override;
  // List 15: the detail grid's columns and the style row.
  void WriteLayout(LayoutWriter& writer);
  void AutoFitColumns() override;

 private:
  // A received trade and its TradeTimeKey.
  struct ReceivedTrade {
    int32_t key;
    std::unique_ptr<TradeField> trade;
  };

  void BuildPane(int pixelsPerInch) override;
  bool CreateGrids(int pixelsPerInch);
  void PrepareFixedGrid(ReportPaneGrid& pane, const std::vector<DeclaredColumn>& columns, int pixelsPerInch);
  void WatchGrids();
  void OnGridNotify(CKelvoReportControl& grid, ReportTable* table, const ReportNotify& notify);
  void Acknowledge(uint32_t message);
  void SetTitle(const std::string& title);
  void ControlsChanged();

  // Drops the trades and every row that points at them, and the summaries.
  void DropTrades();
  // Empties the four tables and the three stores.
  void ClearTablesAndStores();
  void RefreshGrids();
  // A detail row with an empty cell for every column; first-cell text only.
  ReportRow* NewDetailRow(const std::string& firstText);
  void StartShownQuery();
  void AddEndRow();
  bool IsShownAccount(const TradeField& trade) const;
  // While the frame exports all panes, an answer to one of the pane's export queries.
  bool IsExportAnswer(int requestId);

  // Summaries.
  void FillSummaryRows(ReportPaneGrid& pane, const std::vector<const TradeAggregate*>& lines);

  // Export of all panes.
  void EndExportRequest(int requestId);
  void FinishExportAll();
  std::tm Now() const;

  TradeDetailViewContext m_ctx;
  CKelvoReportColumn* m_columns[DetailColumnCount] = {};
  bool m_bGrids = false;
  bool m_bRefreshEnabled = false;
  int m_nShownGrid = kDetailGridId;
  std::function<void()> m_controlsChanged;

  bool m_bAccountShown = false;
  std::string m_strAccountId;
  std::string m_strBrokerId;
  bool m_bQuerying = false;
  bool m_bFirstAnswerPending = false;
  std::vector<ReceivedTrade> m_trades;

  // Totals in creation order, found through an index of their keys.
  std::vector<TradeAggregate> m_totals;
  std::unordered_map<std::string, size_t> m_totalsIndex;
  std::map<std::string, TradeAggregate> m_orderTotals;
  std::map<std::string, PriceAggregateMap> m_priceTotals;

  ExportRequestMap m_exportRequests;
  // Per export request, its trades in arrival order.
  std::map<int, std::vector<std::unique_ptr<TradeField>>> m_exportBuckets;
};
