#pragma once
// The product-group pane "产品": one row per product group of the fund
// accounts' group links (资金账户分组 on a fund-account-group platform) with
// the group's money, net values, exposures and their ratios to the total net
// value. The view owns the groups, their plan store and the pool registry;
// the server's group money pushes (1117) and the member accounts' money
// changes (1115) keep the rows current, and quotes and account changes reach
// the groups' rule checks from here.
//
// The groups and rows are made once, when the grid is built; afterwards only
// their cells change. User-interface thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportControl.h"
#include "GroupFrame.h"
#include "GroupRiskPlanManager.h"
#include "LayoutPaneStyle.h"
#include "MarketQuoteReceiver.h"
#include "PoolManager.h"
#include "ProductGroupPools.h"
#include "RealGroupPositionRules.h"
#include "RealGroupViewSettings.h"
#include "ReportPaneGrid.h"
#include "ReportPaneView.h"

class CKelvoReportColumn;
class CTradeCacheCenter;
class ConfigDB;
class ConfigObject;
class InstrumentManager;
class InvestorMoneyList;
class Kelvo_Log;
class MainFrameServices;
class MonitorApi;
class PublicData;
class RealAccount;
class RealAccountManager;
class RealGroup;
class ReportCell;
class ReportRow;
class SystemConfigManager;
struct AccountGroupMoneyField;
struct DepthMarketData;
struct WndMessage;

// What the view takes from the application; all borrowed, any may be null
// (tests). config gives the [TIME] close windows of the groups.
struct RealGroupViewContext {
  MainFrameServices* frame = nullptr;
  RealAccountManager* accounts = nullptr;
  ConfigDB* db = nullptr;
  SystemConfigManager* systemConfig = nullptr;
  PublicData* publicData = nullptr;
  Kelvo_Log* log = nullptr;
  MonitorApi* monitorApi = nullptr;
  InstrumentManager* instruments = nullptr;
  CTradeCacheCenter* cacheCenter = nullptr;
  const ConfigObject* config = nullptr;
};

// The grid with its table and layout, made before the style family that
// points at the layout.
struct RealGroupGrid {
  RealGroupGrid();
  CKelvoReportControl m_grid;
  ReportPaneGrid m_pane;
};

class CRealGroupView : public ReportPaneView,
                       private RealGroupGrid,
                       public LayoutPaneStyle,
                       public RealGroupViewSettings,
                       public MarketQuoteReceiver,
                       public RealGroupPositionRules,
                       public GroupViewHost,
                       public ProductGroupPools {
 public:
  static constexpr int kListId = 16;
  static constexpr int kGridId = 16;
  static constexpr int kPanelId = 16;
  // Icons of the image list.
  static constexpr int kIconSelected = 3;
  static constexpr int kIconNotSelected = 4;
  static constexpr int kIconPinned = 10;
  static constexpr int kIconNotPinned = 11;
  static constexpr int kDefaultRowHeight = 30;
  static constexpr int kMenuId = 165;
  static constexpr int kSettingsStartItem = 13;
  enum Command { CmdTextAndColors = 32812, CmdAutoFit = 32813, CmdExportRecords = 32823 };

  // The columns the view knows, found by caption in list 16.
  enum Column {
    Select, Pin, Name, Equity, Margin, PositionValue, TotalNet, Shares, UnitNet, ExposureValue, AbsExposureValue,
    ExposureMargin, PositionValueRatio, MarginRatio, ExposureValueRatio, AbsExposureValueRatio, ExposureMarginRatio,
    MarginWithFrozenRatio, AbsExposureMargin, Drawdown, Premium, MarketValueEquity, Alias, MarketEquityRisk,
    TotalAsset, LongValue, ShortValue, PreUnitNet, PreTotalNet, ColumnCount
  };
  struct ColumnInfo {
    const char* caption;
    bool left;                 // left-aligned text, else right
    bool headerUntouched;      // the header keeps its alignment
    bool headerLeft;           // a left-aligned header (with left)
    bool groupPlatformHidden;  // hidden on a fund-account-group platform
  };
  static const ColumnInfo& InfoOf(int column);

  explicit CRealGroupView(const RealGroupViewContext& context);
  // Deletes the groups; the pools are no longer the application's.
  ~CRealGroupView() override;
  CRealGroupView(const CRealGroupView&) = delete;
  CRealGroupView& operator=(const CRealGroupView&) = delete;

  void OnWndMessage(WndMessage& message) override;

  // ---- the grid ----
  CKelvoReportControl* GetGrid() { return &m_grid; }
  ReportTable* GetTable() { return m_pane.GetTable(); }
  ReportPaneLayout& GetLayout() { return m_pane.GetLayout(); }
  // A column's handle (Column), null when list 16 lacks it.
  CKelvoReportColumn* GetSlot(int column) const { return m_slots[column]; }
  // The first column of the grid with exactly this caption, or null.
  CKelvoReportColumn* FindColumn(const char* caption) const;
  int GetPinnedCount() const { return m_nPinnedCount; }
  int GetDefaultRowHeight() const { return m_nDefaultRowHeight; }
  double GetAmountDivisor() const { return m_dAmountDivisor; }
  bool IsRiskDegreeWithoutFrozen() const { return m_bRiskDegreeWithoutFrozen; }

  // ---- the groups ----
  const std::map<std::string, std::unique_ptr<RealGroup>>& GetGroups() const { return m_groups; }
  RealGroup* FindGroup(const char* name) const;
  static ReportRow* RowOf(const RealGroup* group);
  static RealGroup* GroupOf(const ReportRow* row);
  void AddGroupRow(RealGroup* group);

  // ---- keeping the rows current ----
  // 1117: the records of a group money push, in order.
  void OnReciveGroupMoney(const InvestorMoneyList& list);
  // 1115: the groups of the account re-summed and their money cells rewritten.
  void OnRealAccountMoneyChanged(RealAccount* account);
  void UpdateGroupMoneyCells(RealGroup* group);

  // ---- quotes and recomputes ----
  void OnReciveMarket(const MarketInfo& quote) override;
  void OnReciveMarket(const DepthMarketData& quote);
  // Every group with shares runs its plan checks of the quote, each in a check pass.
  void CheckAllGroupPlans(const char* instrumentId, const char* productId, const char* timeText,
                          const DepthMarketData& quote);
  void RecheckOptionPremiumForAccount(RealAccount* account) override;
  void RecheckPositionMarginForAccount(RealAccount* account) override;
  void RecalcGroupExposureMargin(const char* groupName, const char* instrumentId) override;
  void RecalcGroupPositionVolume(const char* groupName, const char* instrumentId) override;
  void RecalcGroupPositionValue(const char* groupName, const char* instrumentId) override;
  void RecalcGroupExposureCount(const char* groupName, const char* instrumentId) override;
  void RecalcGroupFluctuationVolume(const char* groupName, const char* instrumentId) override;
  void RecalcGroupFluctuationValue(const char* groupName, const char* instrumentId) override;
  void RecalcAllGroupsForInstruments();
  void RecalcAllGroupsForAccount(const char* groupName);
  // Whether quotes and refreshes run in check passes (on unless a comparison turns them off).
  void SetCheckPasses(bool on) { m_bCheckPasses = on; }

  // ---- settings ----
  void LoadRiskDegreeOption() override;
  void LoadAmountUnit() override;
  void RescaleAmountColumns() override;
  void ApplyRiskDegreeTooltips();

  // ---- GroupViewHost and ProductGroupPools ----
  GroupRiskPlanManager* GetPlanStore() const override { return &m_planStore; }
  ProductGroupPools* GetPools() const override { return const_cast<CRealGroupView*>(this); }
  // Stays true: the plans are not downloaded here yet.
  bool IsLoadingPlans() const override { return true; }
  void PostSpecialLineRiskPlan(const char* groupName, int32_t lineId, const char* lineText,
                               WndHandle planView) override;
  void PostAllRiskPlanRule(const RiskPlan& plan, const char* groupName, int32_t planId, const char* planName,
                           WndHandle planView) override;
  PoolInfo* GetPool(int poolId) const override { return m_pools.GetPool(poolId); }
  PoolInfo* FindPoolByName(const char* name) const override { return m_pools.FindPoolByName(name); }
  PoolManager& GetPoolManager() { return m_pools; }

  // ---- the style family and the frame ----
  void ApplyStyle(const ListStyle& style) override;
  // List 16 in one transaction; false when a statement failed.
  bool WriteLayout();
  bool SaveLayout(LayoutWriter& writer) override;
  void AutoFitColumns() override;
  // The pane writes no file of its own here; its part of the export of all panes is done at once.
  void ExportAll(const std::string& folder) override;
  PaneMenuItems ContextMenu(const PaneMenuTarget& target) override;
  void OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) override;

 private:
  void BuildPane(int pixelsPerInch) override;
  void CreateGrid(int pixelsPerInch);
  void FillSlots();
  void CreateGroups();
  void PlaceRows();
  GroupFrame* GetGroupFrame() const;
  void Acknowledge(uint32_t message);
  int ReadSystemValue(int id, int absent) const;
  // One record of a push.
  void ApplyGroupMoney(const AccountGroupMoneyField& record, const char* timeText);
  void WritePushedCells(ReportRow* row, RealGroup& group, const AccountGroupMoneyField& record, bool carriesAB);
  bool IsShown(int column) const;
  ReportCell* CellOf(ReportRow* row, int column) const;
  // amount ÷ divisor with the unit suffix.
  std::string UnitAmount(double amount) const;
  std::string UnitSuffix() const;
  // 动态权益, 保证金 and the two margin ratios (the frozen one in frozenFormat), while shown.
  void WriteMoneyCells(ReportRow* row, const RealGroup& group, const char* frozenFormat, bool tooltips);
  // A new row's form (building) or a push's, against the market-value equity given.
  void WriteRiskDegreeCell(ReportRow* row, const RealGroup& group, double marketValueEquity, bool building);
  // A push's ratio of amount to totalNet while the column is shown.
  void WriteRatioCell(ReportRow* row, int column, double amount, double totalNet);
  // Sort keys: the value, or the value x 100, cut to a whole number.
  static double SortValue(double value);
  static double SortTimes100(double value);
  template <typename Recompute>
  void RecalcGroup(const char* groupName, bool onlyWithShares, Recompute recompute);
  template <typename Check>
  void ForGroupsOf(const RealAccount* account, Check check);
  // Rule types 1, 9, 2, 6, (30,) 32 for each instrument, in one check pass.
  void RecalcInstruments(RealGroup& group, const std::vector<std::string>& instruments, bool withAdverseVolume);

  RealGroupViewContext m_ctx;
  mutable GroupRiskPlanManager m_planStore;
  PoolManager m_pools;
  std::map<std::string, std::unique_ptr<RealGroup>> m_groups;
  std::map<std::string, int32_t> m_groupIds;  // filled by the band queries
  CKelvoReportColumn* m_slots[ColumnCount] = {};
  double m_dAmountDivisor = 1.0;
  bool m_bRiskDegreeWithoutFrozen = false;
  int m_nPinnedCount = 0;
  RealGroup* m_pRightClicked = nullptr;
  int m_nRowHeight = 0;
  int m_nDefaultRowHeight = kDefaultRowHeight;
  bool m_bCheckPasses = true;
};
