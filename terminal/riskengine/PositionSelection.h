#pragma once
// The positions shown across all accounts: the position-selection view's
// filtered, sorted and paged list over both account stores, its exports, the
// operation and fund accounts' position summaries, and the upkeep of the
// instrument summary of operation-account positions while positions arrive.
// Selection answers go to the registered position-selection view, summary
// rows to the registered operation-account position summary, other answers
// to the window that asked. Data manager thread.
#include <cstdint>
#include <memory>
#include <string>

#include "WndHandle.h"

class InstrumentManager;
class PositionFilter;
class PositionInfo;
class PositionList;
class PositionSummary;
class RealAccountManager;
class RiskCheckServices;
class VirtualAccount;
class VirtualAccountManager;

class PositionSelection {
 public:
  // At most this many rows are visible after a selection.
  static constexpr int kFirstPage = 100;

  // All borrowed; instruments (the shared instrument store) may be null.
  PositionSelection(VirtualAccountManager& virtualAccounts, RealAccountManager& realAccounts, PositionList& list,
                    PositionSummary& summary, InstrumentManager* instruments, RiskCheckServices& services);
  PositionSelection(const PositionSelection&) = delete;
  PositionSelection& operator=(const PositionSelection&) = delete;

  // Types 37 and 61: the operation accounts' summary by instrument or product (1191, 1192).
  void OnReqAllVirPos(WndHandle replyWnd, bool keep);
  void OnReqAllVirPosByProduct(WndHandle replyWnd, bool keep);
  // Type 39: a new selection (1195 with the count).
  void OnReqSelectPos(std::unique_ptr<PositionFilter> filter);
  // Type 50: the rows from first to last (1220).
  void OnReqPosSelRows(int32_t first, int32_t last);
  // Types 54 and 55: every listed position, with the asker's cookie or text (1221, 1222).
  void OnReqPosSelExport(void* cookie);
  void OnReqPosSelExportAll(const char* text);
  // Type 56: the list sorted anew (1195 with the count, lParam 1).
  void OnSetSelectPosFilter(std::unique_ptr<PositionFilter> filter);
  // Types 62 and 63: the fund accounts' product summary dropped, or built (1193).
  void OnRefreshRealPosByProduct(WndHandle replyWnd);
  void OnReqRealPosByProduct(WndHandle replyWnd, bool keep);
  // Types 64 and 65: the changed rows of the operation accounts' summary (1236, 1237).
  void OnReqVirPosProductRefresh(WndHandle wnd);
  void OnReqVirPosInstrumentRefresh(WndHandle wnd);
  // Type 69: one fund account's positions leave the list and the store
  // before they are queried again.
  void OnDropAccountSelectedPos(const char* accountId);

  // The instrument summary's upkeep: 1197 added, 1201 changed, 1199 removed,
  // each only while the summary pane is registered.
  void AddSummaryPosition(const PositionInfo& position, const VirtualAccount& account);
  void UpdateSummaryPosition(const PositionInfo& position);
  void RemoveSummaryPosition(const PositionInfo& position);
  void AddSummaryPositionQuietly(const PositionInfo& position, const VirtualAccount& account);

 private:
  double LastPriceOf(const char* instrumentId);
  void PostSelectionCount(intptr_t lParam);

  VirtualAccountManager& m_virtualAccounts;
  RealAccountManager& m_realAccounts;
  PositionList& m_list;
  PositionSummary& m_summary;
  InstrumentManager* m_instruments;
  RiskCheckServices& m_services;
};
