#pragma once
// What the operation-account and fund-account panes show alike: the total
// row "合 计:" under a grid, the sums of accounts' money that the total rows
// and the batch-group rows show, the group rows' cells, the connection and
// open-permission cells, the cancel counts the account-detail view hears of,
// and the tooltips that explain the risk degrees. Where the two panes differ
// the caller says how (the parameters below); the formats of the amounts are
// each pane's own.
//
// User-interface thread only.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CancelTimesInfo.h"

class CKelvoReportColumn;
class CKelvoReportControl;
class CKelvoReportRecordItem;
class MainFrameServices;
class RealAccount;
class ReportCell;
class ReportPaneGrid;
class ReportPaneLayout;
class ReportRow;
class ReportTable;
class VirtualAccount;
struct ReportNotify;

namespace AccountPaneParts {

constexpr int32_t kRed = 0x0000FF;
constexpr int32_t kConnectedGreen = 0x007C00;
constexpr int32_t kGrey = 0x7F7F7F;
constexpr int32_t kGroupBack = 0xFDC2AE;
constexpr const char* kTotalCaption = "合 计:";

// ---- the total row ----
// A footer record of itemCount empty items (at least one) under the grid,
// kTotalCaption under accountColumn (when the grid has it); shown. A total
// row that scrolls with the rows (pinned false) has the divider style 1.
void AddTotalRow(CKelvoReportControl& grid, CKelvoReportColumn* accountColumn, int itemCount, bool scrolls);
// The total row's item under a column; null without a total row, for a null
// column, or for a hidden one when visibleOnly.
CKelvoReportRecordItem* TotalItem(const CKelvoReportControl& grid, const CKelvoReportColumn* column,
                                  bool visibleOnly = false);

// ---- sums of money ----
// The sums over accounts in the order added. Each account kind adds what its
// pane shows; a field the kind lacks stays 0.
struct AccountSums {
  double beginBalance = 0, margin = 0, positionProfit = 0, equity = 0, commission = 0, closeProfit = 0;
  double available = 0, withdrawable = 0, frozenMargin = 0, frozenCommission = 0, deposit = 0, withdraw = 0;
  double premium = 0, marketValueEquity = 0, historyMax = 0;
  // Position plus close profit, summed per account.
  double totalProfit = 0;
  // Fund accounts: deposits less withdrawals, market value, mortgage, delivery
  // margin, available mortgage, the net-value base, shares, the profit ratios
  // and each account's drawdown from its high (accounts without a high add 0).
  double depositWithdraw = 0, marketValue = 0, mortgage = 0, deliveryMargin = 0, availableMortgage = 0;
  double netValueBase = 0, shares = 0, profitRatio = 0, drawdown = 0;
  // Operation accounts: trade profit, net deposit, priority fund, net position
  // cost, exposure and close profit by trade (shares as above).
  double tradeProfit = 0, netDeposit = 0, priorityFund = 0, netPositionCost = 0, exposure = 0, closeByTrade = 0;

  void Add(const RealAccount& account);
  void Add(const VirtualAccount& account);
  template <typename Accounts>
  void AddAll(const Accounts& accounts) {
    for (const auto* account : accounts)
      if (account != nullptr) Add(*account);
  }
};

// ---- batch-group rows ----
// The cells of a group row: one per column of the layout, on the group
// colour, bold.
void AddGroupRowCells(ReportRow* row, const ReportPaneLayout& layout);

// ---- connection and open permission ----
// State '0' "已连接" in green, '1' "已断开", anything else "未知", both red.
void WriteConnectState(ReportCell* cell, char state);
// The open permission as the cell's key and icon (3 allowed for '0', 4
// forbidden otherwise); true when opening is allowed.
bool WriteOpenStatus(ReportCell* cell, char status);

// ---- cancel counts ----
// StoreCancelTimes (below): the account's count of instrument set to times,
// added when the account had none; added tells which.
// The account-detail view's window gets a copy of the count (1046) when it
// shows the account; nothing otherwise.
void TellCancelTimes(MainFrameServices* frame, bool detailShowsAccount, const CancelTimesInfo& info);

// ---- risk-degree tooltips ----
struct RiskTooltips {
  const char* riskDegree;
  const char* marketValueRisk;
};
// Every row shows the texts on the two columns (either may be null).
void ShowRiskTooltips(ReportPaneGrid& pane, CKelvoReportColumn* riskDegree, CKelvoReportColumn* marketValueRisk,
                      const RiskTooltips& texts);

// ---- definitions ----
template <typename Account>
CancelTimesInfo* StoreCancelTimes(Account& account, const char* accountId, const char* instrument, int times,
                                  bool& added) {
  CancelTimesInfo* info = account.FindCancelTimes(instrument);
  added = info == nullptr;
  if (info != nullptr) {
    info->SetCancelTimes(times);
    return info;
  }
  info = new CancelTimesInfo(instrument, times);
  std::strncpy(info->AccountID, accountId, sizeof info->AccountID - 1);
  account.AddCancelTimes(info);
  return info;
}

// The drop of a row dragged from startY: the row under the drop point moved
// half a row toward the start takes the dragged row's place, and the drag
// ends. A row no longer in the table ends the drag; a drop outside every row
// keeps it.
void DropDraggedRow(ReportPaneGrid& pane, CKelvoReportControl& grid, ReportRow*& dragged, int startY,
                    const ReportNotify& notify);

// ---- repaints after a money push ----
// Repaints the total row and those of the pushed rows that are on screen
// (table holds the grid's rows in display order); the whole grid when its
// widget cannot tell which rows are on screen.
void RedrawPushedRows(CKelvoReportControl& grid, const ReportTable& table, const std::vector<const ReportRow*>& pushed);

}  // namespace AccountPaneParts
