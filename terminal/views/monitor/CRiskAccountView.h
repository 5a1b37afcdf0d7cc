#pragma once
// The accounts-at-risk pane, "出现风险账户": one row per fund account,
// operation account or product group with a raised risk, its risks written
// out, and one row per per-trade floating-profit alert. The account panes
// call it directly, the risk engine posts to its window, the product groups
// raise and clear rule codes. A new account row queues the risk sound and
// flashes the frame when its flash option is on.
//
// The grid is repopulated once per batch: a handled message, a direct call,
// or the batch an account pane opens around a whole push, so a push of
// thousands of accounts does not repopulate once per row. Rows that go
// within a batch leave the table when the batch ends, in one pass.
//
// User-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "AccountRiskReceiver.h"
#include "CKelvoReportControl.h"
#include "ReportPaneGrid.h"
#include "ReportPaneStyle.h"
#include "ReportPaneView.h"
#include "WndHandle.h"

class AccountRiskState;
class AccountRiskStateList;
class ConfigDB;
class Kelvo_Log;
class MainFrameServices;
class RealAccountManager;
class ReportRow;
class VirtualAccountManager;
struct ProfitRatioRiskItem;
struct ReportNotify;
struct WndMessage;

// What the view takes from the application and the frame; all borrowed and
// any may be null in tests. registerRiskWnd names the view's window to the
// risk engine (the data manager's queued registration).
struct RiskAccountViewContext {
  MainFrameServices* frame = nullptr;
  ConfigDB* db = nullptr;
  Kelvo_Log* log = nullptr;
  AccountRiskStateList* states = nullptr;
  VirtualAccountManager* virtualAccounts = nullptr;
  RealAccountManager* realAccounts = nullptr;
  std::function<void(WndHandle)> registerRiskWnd;
};

class CRiskAccountView : public ReportPaneView, public ReportPaneStyle, public AccountRiskReceiver {
 public:
  static constexpr int kListId = 9;
  static constexpr int kGridId = 9;
  static constexpr int kMenuId = 165;
  static constexpr const char* kMenuPopup = "风险";
  static constexpr int kSettingsStartItem = 5;
  enum Command { CmdTextAndColors = 32794, CmdAutoFit = 32834 };
  static const PaneMenuItems& MenuItems();

  explicit CRiskAccountView(const RiskAccountViewContext& context);
  // Unregisters from the frame; the per-trade states go with their rows.
  ~CRiskAccountView() override;
  CRiskAccountView(const CRiskAccountView&) = delete;
  CRiskAccountView& operator=(const CRiskAccountView&) = delete;

  void OnWndMessage(WndMessage& message) override;

  // ---- AccountRiskReceiver ----
  void OnReciveRisk(std::unique_ptr<AccountRiskEvent> event) override;
  void OnReciveRiskCancel(std::unique_ptr<AccountRiskEvent> event) override;
  // Every handler opens a batch of its own too; the outermost EndBatch writes
  // the detail texts of the account rows that changed, drops the rows that
  // went and repopulates the grid once when rows came or went, or redraws it
  // when only texts changed.
  void BeginBatch() override;
  void EndBatch() override;
  // Raises code for the product when state is not 1, clears it when it is.
  void SetProductRuleRisk(const char* name, int code, int state);

  // ---- texts ----
  // The detail text of an account row: as first added, or as rebuilt.
  static std::string BuildDetailText(const AccountRiskState& state, bool rebuild);
  // A product row's rule list; empty when no code has a text.
  static std::string BuildRuleText(const std::vector<int32_t>& codes, bool rebuild);
  // Null for a code without a text.
  static const char* RuleText(int code);
  static std::string ProfitRatioText(const ProfitRatioRiskItem& item);

  // ---- the grid ----
  CKelvoReportControl* GetGrid() { return &m_grid; }
  ReportTable* GetTable() { return m_pane.GetTable(); }
  ReportPaneLayout& GetLayout() { return m_pane.GetLayout(); }
  // The cell texts of the row at a display index ("" past the rows or
  // without the column).
  std::string CellText(int displayIndex, const char* caption);
  void OnGridNotify(const ReportNotify& notify);
  // A click on the row at a display index (-1: outside the rows).
  void OnRowClicked(int displayIndex);
  // "RiskAccVew R Clk" to the user-interface log; the menu to show.
  const PaneMenuItems& OnContextMenu();
  PaneMenuItems ContextMenu(const PaneMenuTarget& target) override;
  void OnCommand(int command);
  void OnCommand(int command, KelvoFilePicker& picker, KelvoPrompt& prompt) override;
  int GetPerTradeRowCount() const { return static_cast<int>(m_perTrade.size()); }
  // How often the grid was repopulated, the initial update included.
  int GetRepopulateCount() const { return m_nRepopulations; }

  // ---- ReportPaneStyle ----
  void GetTextFont(LogFont& font) const override;
  int32_t GetForeColor() const override;
  int32_t GetBackColor() const override;
  int GetColumnCount() const override;
  CKelvoReportColumn* GetColumnAt(int i) const override;
  int GetRowHeight() const override;
  void ApplyStyle(const ListStyle& style) override;
  // The background of every second row.
  int32_t GetAlternateBackColor() const;

  // ---- DockedView ----
  bool SaveLayout(LayoutWriter& writer) override;
  void AutoFitColumns() override;

 private:
  struct PerTradeRow {
    std::unique_ptr<AccountRiskState> state;
    std::string accountId;
    std::string kindWord;
    std::string instrument;
    char direction = 0;
  };

  void BuildPane(int pixelsPerInch) override;
  void ResolveEngineEvent(std::unique_ptr<AccountRiskEvent> event, bool raise);
  void OnAccountRiskNormal(void* account);
  void OnProfitRatioRisk(std::unique_ptr<ProfitRatioRiskItem> item);
  void OnProfitRatioRiskCancel(std::unique_ptr<ProfitRatioRiskItem> item);
  void RequestFlash();
  void PostToView(WndHandle wnd, uint32_t message, void* account, intptr_t lParam);
  void AddRow(AccountRiskState* state, const std::string& detail);
  ReportRow* AppendRow(AccountRiskState* state, const char* word, const std::string& id, const std::string& detail);
  // An account row's detail text (the first text of a new row, the rebuilt
  // text of a changed one) is written once the events move on to another
  // state or the batch ends: the account panes hand over an account's events
  // one after another, so its text is built once per push, or never when its
  // row goes.
  enum OwedText : uint8_t { FirstText = 1, RebuiltText = 2 };
  void OweText(AccountRiskState* state, uint8_t text);
  void WriteOwedText();
  void RemoveAccountRow(AccountRiskState* state);
  void UpdateProductRow(const std::string& name);
  void SetDetailCell(ReportRow* row, const std::string& text);
  // Takes a row out of the shown ones; the table loses it when the batch ends.
  void DropRow(ReportRow* row);
  void Repopulate();
  static const char* AccountIdOf(const AccountRiskState& state);
  void SetAlternateColor();

  RiskAccountViewContext m_ctx;
  CKelvoReportControl m_grid;
  mutable ReportPaneGrid m_pane;  // the layout is read by the const style getters
  CKelvoReportColumn* m_pKindColumn = nullptr;
  CKelvoReportColumn* m_pIdColumn = nullptr;
  CKelvoReportColumn* m_pDetailColumn = nullptr;
  std::unordered_map<ReportRow*, PerTradeRow> m_perTrade;
  int m_nBatchDepth = 0;
  bool m_bRowsChanged = false;
  bool m_bTextsChanged = false;
  // Dropped rows stay in the table, without a bookmark, until the batch ends.
  int m_nDroppedRows = 0;
  AccountRiskState* m_pOwedState = nullptr;  // whose text is owed, with the OwedText bits
  uint8_t m_nOwedText = 0;
  int m_nRepopulations = 0;
};
