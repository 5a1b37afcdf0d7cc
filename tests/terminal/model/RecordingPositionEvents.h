/*
 * Doubles as the engine behind the account store, so a test can compare the store's reports, their
 * order and their effect on real models. Row events update the instrument summary and then log a
 * line, while most other notifications only log or count. Prices come from the quotes map alone,
 * and a missing quote is valued at 0. Posts to the total-position dialog can be made to fail
 * through two flags, and rows it accepts are kept in a list. Position index changes go to a log of
 * their own, which TakeCalls does not empty.
 */
#pragma once
// The risk engine as the operation-account store sees it: quotes set by the
// test, a real position list and instrument summary, and every call recorded
// in order as one line: the message number the engine posts with its payload,
// or the name of a re-check or index change.
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DepthMarketData.h"
#include "PositionInfo.h"
#include "PositionList.h"
#include "PositionSummary.h"
#include "ProductPosUpdate.h"
#include "VirtualAccount.h"
#include "VirtualPositionEvents.h"
#include "WndMessageIds.h"

class RecordingPositionEvents : public VirtualPositionEvents {
 public:
  RecordingPositionEvents() {
    // Sets up the list with the text for "all" as its account and rows 0 to 99 as the visible
    // range, so each test starts from a configured list.
    PositionFilter filter;
    filter.accountKind = 0;
    filter.account = "全部";
    list.SetFilter(filter);
    list.SetVisibleRange(0, 99);
  }

  // The pointer leads into the map. It stays valid while other quotes are added, and a later
  // SetQuote for the same id changes the record behind it.
  const DepthMarketData* GetMarketInfo(const char* instrumentId) const override {
    auto it = quotes.find(instrumentId);
    return it != quotes.end() ? &it->second : nullptr;
  }
  // Both valuation calls leave the position untouched and share one counter. They stay out of the
  // call log, so expected sequences need not mention them.
  void UpdatePositionMarketValue(PositionInfo&) override { ++valuations; }
  void UpdatePositionValues(PositionInfo&) override { ++valuations; }

  // Compares the whole id exactly; while shownAccount is empty, no account with a non-empty id
  // counts as shown.
  bool IsShownAccount(const char* accountId) const override { return shownAccount == accountId; }
  void PostShownPositionChanged(const PositionInfo& p) override { Record(UM_PositionChanged, "shown " + KeyOf(p)); }
  void PostShownPositionRemoved(const PositionInfo& p) override { Record(UM_PositionRemoved, "shown " + KeyOf(p)); }

  PositionList& GetPositionList() override { return list; }
  // The number is the same one PostShownPositionRemoved logs. The word "pane" and the lParam after
  // "l" tell the two lines apart.
  void PostPositionAdded(const PositionInfo& p, intptr_t lParam) override {
    Record(UM_PositionRemoved, "pane " + KeyOf(p) + " l" + std::to_string(lParam));
  }
  void PostPositionChanged(const PositionInfo&) override { Record(UM_PositionChanged, "pane"); }
  void PostPositionsCleared() override { Record(UM_PosSelPositionJoined, "pane"); }
  void PostVirPosChanged(intptr_t lParam) override { Record(UM_PositionChanged, "pane l" + std::to_string(lParam)); }

  // Null lets a test take the path without a summary. The row methods below do not look at the
  // flag and work on the member in either case.
  PositionSummary* GetInstrumentSummary() override { return hasInstrumentSummary ? &instrumentSummary : nullptr; }
  void AddInstrumentRow(const PositionInfo& p, const VirtualAccount& account) override {
    // The line is logged even when the position has no instrument record and the summary therefore
    // stays as it was.
    AddInstrumentSummaryPosition(p, account);
    Record(UM_VirPosInstrumentAdd, KeyOf(p));
  }
  void RemoveInstrumentRow(const PositionInfo& p) override {
    instrumentSummary.RemoveInstrumentPosition(p, LastPrice(p.InstrumentID));
    Record(UM_VirPosInstrumentDeleted, KeyOf(p));
  }
  void RefreshInstrumentRow(const PositionInfo& p) override {
    instrumentSummary.ChangeInstrumentPosition(p, LastPrice(p.InstrumentID));
    Record(UM_VirPosInstrumentChanged, KeyOf(p));
  }
  void AddInstrumentSummaryPosition(const PositionInfo& p, const VirtualAccount& account) override {
    // A position without an instrument record is left out of the summary. For the others the
    // margin handed on is the sum of the ordinary and the hedge margin, so 300 and 20 arrive as
    // 320.
    if (p.Instrument == nullptr) return;
    instrumentSummary.AddInstrumentPosition(p.AccountID, account.investorName.c_str(), p.InstrumentID, p.Instrument,
                                            p.Direction, p.Volume, LastPrice(p.InstrumentID), p.Margin + p.HedgeMargin);
  }

  // The text is built during the call, so the entry stays readable after the position has been
  // freed.
  void AddPositionIndex(PositionInfo* p) override { indexed.push_back("+" + KeyOf(*p)); }
  void RemovePositionIndex(PositionInfo* p) override { indexed.push_back("-" + KeyOf(*p)); }

  void EndProfitRatioAlerts(const VirtualAccount& account, const char* instrumentId, char direction) override {
    // Direction '0' of rb2405 in V01 gives "end-ratio V01 rb2405+0".
    Note("end-ratio " + std::string(account.accountId.c_str()) + " " + instrumentId + "+" + direction);
  }
  void CheckAccountPositionVolume(const char* accountId, const InstrumentInfo& instrument) override {
    Note("check-volume " + std::string(accountId) + " " + instrument.InstrumentID);
  }
  void CheckAccountPositionValue(const char* accountId, const char* instrumentId) override {
    Note("check-value " + std::string(accountId) + " " + instrumentId);
  }
  void RefreshAccountRisk(VirtualAccount& account) override { Note("risk " + std::string(account.accountId.c_str())); }
  void UpdateNetPositionCost(VirtualAccount& account) override {
    Note("cost " + std::string(account.accountId.c_str()));
  }
  void PostVirAccMoney(const VirtualAccount& account) override {
    Record(UM_VirAccMoney, account.accountId.c_str());
  }
  int GetTotalVolumeNoticePercent() const override { return noticePercent; }
  // Raising and clearing build the same text, so the two lines for one alert differ only in the
  // message number.
  void RaiseAccountAlert(int kind, const char* code, const VirtualAccount& account) override {
    Record(UM_RiskHappen, AlertText(kind, code, account));
  }
  void ClearAccountAlert(int kind, const char* code, const VirtualAccount& account) override {
    Record(UM_RiskCancel, AlertText(kind, code, account));
  }
  void PostVirPosQueryFinished() override { Record(UM_RspQryRealPositionsFinish, ""); }
  void CheckLimitPriceAlerts() override { Note("limit-price"); }

  bool IsTotalVirPosWindowRegistered() const override { return dialogRegistered; }
  // Ownership moves only on success. A refused row stays with the caller, adds no line and raises
  // failedPosts. RowText has to run before the move, because the move leaves the caller's pointer
  // null.
  bool PostTotalVirPosRow(uint32_t message, std::unique_ptr<ProductPosUpdate>& row) override {
    if (!dialogRegistered || rowPostsFail) {
      ++failedPosts;
      return false;
    }
    Record(message, RowText(*row));
    taken.push_back(std::move(row));
    return true;
  }
  // Does not consult rowPostsFail, so a test can refuse rows while plain messages still get
  // through.
  bool PostTotalVirPosMessage(uint32_t message) override {
    if (!dialogRegistered) {
      ++failedPosts;
      return false;
    }
    Record(message, "");
    return true;
  }

  // An id too long for the record is cut there, but the map key keeps it whole, so look-ups use
  // the full id.
  void SetQuote(const char* instrumentId, double lastPrice) {
    DepthMarketData q{};
    std::snprintf(q.InstrumentID, sizeof q.InstrumentID, "%s", instrumentId);
    q.LastPrice = lastPrice;
    quotes[instrumentId] = q;
  }
  // The calls since the last take.
  std::vector<std::string> TakeCalls() {
    // The swap empties the log, so a second take with no calls in between returns nothing.
    std::vector<std::string> lines;
    lines.swap(calls);
    return lines;
  }

  // "product/instrument+side P<product lots> I<instrument lots> M<product margin>/<instrument margin>
  // V<product value>/<instrument value>" and the product name when the row has one.
  static std::string RowText(const ProductPosUpdate& r) {
    // The line also holds N<net lots> before the margins. Amounts are printed without decimals, so
    // 1234.4 appears as 1234.
    char text[256];
    std::snprintf(text, sizeof text, "%s/%s+%c P%d I%d N%d M%.0f/%.0f V%.0f/%.0f%s%s", r.ProductID.c_str(),
                  r.InstrumentID.c_str(), r.Direction, r.ProductVolume, r.InstrumentVolume, r.NetVolume,
                  r.ProductMargin, r.InstrumentMargin, r.ProductMarketValue, r.InstrumentMarketValue,
                  r.ProductName.length() > 0 ? " " : "", r.ProductName.c_str());
    return text;
  }
  // Two lots of rb2405 with direction '0' in V01 give "V01/rb2405+0 v2".
  static std::string KeyOf(const PositionInfo& p) {
    return std::string(p.AccountID) + "/" + p.InstrumentID + "+" + p.Direction + " v" + std::to_string(p.Volume);
  }

  PositionList list;
  PositionSummary instrumentSummary;
  bool hasInstrumentSummary = true;
  std::map<std::string, DepthMarketData> quotes;
  std::string shownAccount;
  int noticePercent = 80;
  bool dialogRegistered = true;
  bool rowPostsFail = false;
  int failedPosts = 0;
  int valuations = 0;
  std::vector<std::string> calls;
  std::vector<std::string> indexed;
  std::vector<std::unique_ptr<ProductPosUpdate>> taken;  // rows the dialog took

 private:
  // A missing quote and a quoted price of 0 give the same result here.
  double LastPrice(const char* instrumentId) const {
    const DepthMarketData* q = GetMarketInfo(instrumentId);
    return q != nullptr ? q->LastPrice : 0;
  }
  static std::string AlertText(int kind, const char* code, const VirtualAccount& account) {
    return "kind" + std::to_string(kind) + " [" + code + "] " + account.accountId.c_str();
  }
  // An empty payload leaves the bare number without a trailing blank.
  void Record(uint32_t message, const std::string& payload) {
    calls.push_back(std::to_string(message) + (payload.empty() ? "" : " " + payload));
  }
  void Note(const std::string& line) { calls.push_back(line); }
};
