#pragma once
// The market view, pane "行情": the end of the quote path on the
// user-interface thread and the place that decides what is subscribed. It
// keeps one row per relevant instrument (pushed positions, the risk engine's
// and the fund-account view's instruments, the account the detail view
// shows), subscribes them through Md once the market-data login succeeded and
// keeps them waiting until then, and handles each quote the throttle
// releases: the row, the instrument's prices and greeks, the position views,
// and the acknowledgement that lets the next quote go.
//
// The grid shows one virtual-mode table row per row that has a grid record;
// only rows in the visible range are painted when their quote arrives, the
// others when they scroll into view or on the one-second refresh timer.
//
// User-interface thread only (the feeds' connected flags it reads are
// single bytes written by their threads).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CScrollReportControl.h"
#include "DepthMarketData.h"
#include "ListStyle.h"
#include "MarketGridColumns.h"
#include "MarketPriceSource.h"
#include "MarketRow.h"
#include "ReportCsvExport.h"
#include "ReportPaneGrid.h"
#include "ReportPaneView.h"

class CKelvoReportColumn;
class CTradeCacheCenter;
class ConfigDB;
class ConfigObject;
class InstrumentInfo;
class InstrumentManager;
class InvestorPositionMap;
class KelvoFilePicker;
class KelvoPrompt;
class Kelvo_Log;
class Kelvo_String;
class MainFrameServices;
class MarketInfo;
class MarketWndRegistrar;
class Md;
class MonitorApi;
class PublicData;
class ReportRow;
class StockIndexQuotes;
class WndTimers;
struct ReportNotify;
struct WndMessage;

// What the view takes from the application and the frame; all borrowed.
// monitorApi, cacheCenter, riskEngine and config may be null (tests).
struct MarketViewContext {
  MainFrameServices* frame = nullptr;
  MarketWndRegistrar* riskEngine = nullptr;
  ConfigDB* db = nullptr;
  PublicData* publicData = nullptr;
  Kelvo_Log* log = nullptr;
  Md* md = nullptr;
  MonitorApi* monitorApi = nullptr;
  InstrumentManager* instruments = nullptr;
  CTradeCacheCenter* cacheCenter = nullptr;
  ConfigObject* config = nullptr;
  WndTimers* timers = nullptr;
};

class CMarketInfoView : public ReportPaneView, public MarketPriceSource {
 public:
  static constexpr int kListId = 12;
  static constexpr int kGridId = 12;
  static constexpr int kRefreshTimer = 1;
  static constexpr int kRefreshMs = 1000;
  // Ids per subscription request of one feed at a login.
  static constexpr int kSubscribeBatch = 500;
  static constexpr int kMenuId = 165;
  static constexpr int kMenuPopup = 6;
  static constexpr int kSettingsStartItem = 8;
  enum Command { CmdTextAndColors = 32803, CmdAutoFit = 32826, CmdExportRecords = 32888 };
  // The context menu of the grid: menu 165, its popup 6 ("行情").
  static const PaneMenuItems& MenuItems();

  // Registers the view's window; nothing else happens before OnInitialUpdate.
  explicit CMarketInfoView(const MarketViewContext& context);
  // Clears Md's market window (when the window goes), then frees every row.
  ~CMarketInfoView() override;
  CMarketInfoView(const CMarketInfoView&) = delete;
  CMarketInfoView& operator=(const CMarketInfoView&) = delete;

  void OnWndMessage(WndMessage& message) override;

  // ---- for other windows ----
  // Null for a null id or one without a row.
  MarketRow* GetMarketRow(const char* instrumentId);
  // The row's last price into lastPrice when the row exists; true only once
  // the row has had a quote (position values need a real price).
  bool GetLastPrice(const char* instrumentId, double& lastPrice) const override;
  // Makes an instrument relevant with its twin and its underlying.
  void AddInstrument(const char* instrumentId);
  // The operation-account view's position query ended (1065).
  void RepopulateGrid();

  // ---- the grid ----
  CScrollReportControl* GetGrid() { return &m_grid; }
  ReportTable* GetTable() { return m_pane.GetTable(); }
  ReportPaneLayout& GetLayout() { return m_pane.GetLayout(); }
  // The widget's height in pixels, 0 while there is none.
  void SetGridHeightSource(std::function<int()> height) { m_gridHeight = std::move(height); }
  // Where the rows begin in the widget: the left edge and the top under the
  // header. Without it the header is taken as one row high at the left edge.
  struct RowsOrigin {
    int left = 0;
    int top = 0;
  };
  void SetRowsOriginSource(std::function<RowsOrigin()> origin) { m_rowsOrigin = std::move(origin); }
  void PaintRow(ReportRow* record);
  void UpdateVisibleRange();
  void RefreshVisibleRows();
  int GetFirstVisible() const { return m_nFirstVisible; }
  int GetLastVisible() const { return m_nLastVisible; }
  bool IsRefreshTimerArmed() const { return m_bTimerArmed; }
  // The bound column of a table column (MarketGridColumns::Column), or null.
  CKelvoReportColumn* GetBoundColumn(int column) const;
  // "MkVew R Clk" to the user-interface log; the menu to show.
  const PaneMenuItems& OnContextMenu();
  PaneMenuItems ContextMenu(const PaneMenuTarget& target) override;
  // A command of the context menu; the pickers serve the export.
  void OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) override;
  // Export of this grid: every row painted first, visible columns, commas removed.
  bool ExportRecords(KelvoFilePicker& picker, KelvoPrompt& prompt);
  static CsvExportRules ExportRules();

  // ---- the list-style page ----
  int GetColumnCount() const;
  CKelvoReportColumn* GetColumnAt(int index) const;
  void GetTextFont(LogFont& font) const;
  int32_t GetForeColor() const;
  int32_t GetBackColor() const;
  void ApplyStyle(int32_t foreColor, int32_t backColor, const LogFont& font, int rowHeight);

  // ---- the main frame (DockedView) ----
  bool SaveLayout(LayoutWriter& writer) override;
  void AutoFitColumns() override;
  void ExportAll(const std::string& folder) override;

  // ---- state, for the checker and tests ----
  bool IsLoggedIn() const { return m_bLoggedIn; }
  const std::vector<std::string>& GetWaitingList() const { return m_waitingList; }
  const std::vector<std::string>& GetForwardedList() const { return m_forwardedList; }
  size_t GetRowCount() const { return m_rows.size(); }
  // Options with a row, by underlying id.
  const std::map<std::string, std::map<std::string, InstrumentInfo*>>& GetOptionIndex() const {
    return m_optionIndex;
  }

 private:
  // The initial update: names the view to the frame and the risk engine,
  // starts Md with this window and builds the grid. pixelsPerInch sizes the
  // caption font.
  void BuildPane(int pixelsPerInch) override;
  MarketRow* FindOrAddRow(const char* instrumentId);
  void SubscribeInstrument(InstrumentInfo* instrument);
  void SubscribeRelated(InstrumentInfo* instrument);
  void AddGridRecord(MarketRow* row);
  void RemoveAllRecords();
  void UpdateRow(const DepthMarketData& quote);
  void PaintAllRows();
  // The record's index when it lies in the visible range, else -1.
  int VisibleIndexOf(const ReportRow* record);
  int FeedKindOf(const InstrumentInfo* instrument) const;
  void Subscribe(const std::vector<std::string>& ids, int feedKind);
  void Acknowledge(uint32_t message);

  void OnRtnInvestorPosition(std::unique_ptr<InvestorPositionMap> positions);
  void OnMdFrontDisconnected();
  void OnMdLoginSuccess();
  void OnRtnMarketData(std::unique_ptr<MarketInfo> info);
  void OnReciveRegMDInstrument(std::unique_ptr<Kelvo_String> text, intptr_t count);
  void OnTimer(int id);
  void OnGridNotify(const ReportNotify& notify);
  void SortBy(CKelvoReportColumn* column);

  void BuildGrid(int pixelsPerInch);
  void BindColumns();
  std::string ExportText();

  MarketViewContext m_ctx;
  std::unique_ptr<StockIndexQuotes> m_stockQuotes;
  bool m_bInitialised = false;

  // The row map, by instrument id.
  std::map<std::string, std::unique_ptr<MarketRow>> m_rows;
  std::vector<std::string> m_waitingList;
  std::vector<std::string> m_forwardedList;
  std::map<std::string, std::map<std::string, InstrumentInfo*>> m_optionIndex;
  bool m_bLoggedIn = false;

  CScrollReportControl m_grid;
  ReportPaneGrid m_pane;
  // 合约 text -> its table row, so a record is found without a walk.
  std::unordered_map<std::string, ReportRow*> m_recordIndex;
  CKelvoReportColumn* m_bindings[MarketGridColumns::Count] = {};
  int m_nFirstVisible = -1;
  int m_nLastVisible = -1;
  bool m_bTimerArmed = false;
  std::function<int()> m_gridHeight;
  std::function<RowsOrigin()> m_rowsOrigin;
};
