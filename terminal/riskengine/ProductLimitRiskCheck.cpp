/*
 * Keeps one limit record per product and account and compares positions with price lines derived
 * from those records. A quote finds its positions through the services' index, while a recheck
 * walks the stored records and looks up the latest quotes; both end in CheckPosition, which picks
 * the lower or upper limit by direction. With usable prices, a check posts a force level, a
 * warning or a cancel if the view is registered. No earlier level is remembered, so the same
 * result is posted again on the next check.
 */
#include "ProductLimitRiskCheck.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "InstrumentInfo.h"
#include "Kelvo_Log.h"
#include "MarketInfo.h"
#include "PositionInfo.h"
#include "PostWndMessage.h"
#include "ProductLimitRisk.h"
#include "RiskCheckServices.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

namespace {

// Any update type other than these two is treated as an add.
constexpr int kDelete = 1;
constexpr int kModify = 2;

// A price a check can use.
bool Usable(double price) { return price > 0.0000001 && price <= 10000000.0; }

// Stops at the field's size, so a text that fills the whole array without a terminating null is
// still read within its bounds.
std::string TextOf(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Without instrument data the tick is 0, which puts a tick-based line exactly on the limit price.
double TickOf(const PositionInfo& position) {
  return position.Instrument != nullptr ? position.Instrument->PriceTick : 0;
}

}  // namespace

ProductLimitRiskCheck::ProductLimitRiskCheck(VirtualAccountManager& accounts, RiskCheckServices& services,
                                             Kelvo_Log* log)
    : m_accounts(accounts), m_services(services), m_pLog(log) {}

ProductLimitRiskCheck::~ProductLimitRiskCheck() = default;

// Takes ownership of the record. For an unknown account everything but a delete is stored, so a
// modify that arrives first acts as an add. A modify of a known account is copied into the stored
// record, which keeps its address.
void ProductLimitRiskCheck::OnProductLimit(std::unique_ptr<ProductLimitForbidField> record) {
  if (!record) return;
  const std::string product = TextOf(record->ProductID, sizeof record->ProductID);
  const std::string account = TextOf(record->AccountID, sizeof record->AccountID);
  const auto node = m_store.find(product);
  if (node == m_store.end()) {
    // The delete test must come before m_store[product], because that expression would create an
    // empty node for an unknown product.
    if (record->UpdateType != kDelete) m_store[product].emplace(account, std::move(record));
    return;
  }
  const auto stored = node->second.find(account);
  if (stored == node->second.end()) {
    if (record->UpdateType != kDelete) node->second.emplace(account, std::move(record));
    return;
  }
  // A known account: delete or modify; another add leaves the stored record.
  if (record->UpdateType == kDelete)
    node->second.erase(stored);  // the product's node stays, even empty
  else if (record->UpdateType == kModify)
    *stored->second = *record;
}

// Works in three steps: collect the matching positions, sort them, then check them. Nothing is
// posted until the walk over the index is finished.
void ProductLimitRiskCheck::CheckProductLimit(const MarketInfo& quote, const InstrumentInfo& instrument) {
  const auto node = m_store.find(instrument.ProductID);
  if (node == m_store.end() || node->second.empty()) return;
  const DepthMarketData& depth = quote.m_DepthMarketData;
  // The quoted instrument's positions come from the index, not from a walk
  // over every account of the product; they are checked in the order such a
  // walk has: account id, then the account's own order.
  struct Hit {
    // The id and record point into m_store, whose map nodes do not move, and the position is a
    // live one. A Hit is therefore good only within this call, while the store stays unchanged.
    const std::string* accountId;
    int order;
    const PositionInfo* position;
    const ProductLimitForbidField* record;
  };
  std::vector<Hit> hits;
  m_services.ForEachPositionOf(depth.InstrumentID, [&](PositionInfo& position) {
    // ProductNode compares with std::less<>, so a string_view can be looked up without building a
    // string for each position.
    const auto stored = node->second.find(std::string_view(position.AccountID, strnlen(position.AccountID, sizeof position.AccountID)));
    if (stored == node->second.end()) return;
    // The node was chosen by the instrument's product; this also requires the position's own
    // product to agree with the record.
    if (std::strncmp(position.ProductID, stored->second->ProductID, sizeof stored->second->ProductID) != 0) return;
    const VirtualAccount* account = m_accounts.GetVirtualAccount(stored->first.c_str());
    if (account == nullptr) return;
    for (int k = 0; k < account->GetPositionCount(); ++k) {
      // Compares addresses, not ids, so the index belongs to this very object. A position that its
      // account does not list is left unchecked.
      if (account->GetPositionAt(k) != &position) continue;
      hits.push_back({&stored->first, k, &position, stored->second.get()});
      return;
    }
  });
  // Account ids compare as text, the same order as the map's keys: "A10" comes before "A2". Within
  // one account the index decides.
  std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    if (*a.accountId != *b.accountId) return *a.accountId < *b.accountId;
    return a.order < b.order;
  });
  for (const Hit& hit : hits) CheckPosition(depth, *hit.position, *hit.record);
}

// Starts from the records instead of a quote, so one call covers all products. A position without
// a quote is skipped with no message, which leaves the view's row as it was.
void ProductLimitRiskCheck::OnReCheckProductLimit() {
  for (const auto& [product, node] : m_store)
    for (const auto& [accountId, record] : node) {
      VirtualAccount* account = m_accounts.GetVirtualAccount(accountId.c_str());
      if (account == nullptr) continue;
      for (int k = 0; k < account->GetPositionCount(); ++k) {
        const PositionInfo* position = account->GetPositionAt(k);
        // An account may hold positions of several products, and this record applies only to its
        // own.
        if (std::strncmp(position->ProductID, record->ProductID, sizeof record->ProductID) != 0) continue;
        MarketInfo* quote = m_services.GetLatestQuote(position->InstrumentID);
        if (quote == nullptr) continue;
        DepthMarketData latest;
        quote->GetDepthMarketData(&latest);
        CheckPosition(latest, *position, *record);
      }
    }
}

void ProductLimitRiskCheck::CheckPosition(const DepthMarketData& quote, const PositionInfo& position,
                                          const ProductLimitForbidField& record) {
  // Each price must be above 0.0000001 and at most 10000000; NaN fails too, since its comparisons
  // are false. On failure neither a level nor a cancel is posted.
  if (!Usable(quote.LastPrice) || !Usable(quote.PreSettlementPrice) || !Usable(quote.LowerLimitPrice) ||
      !Usable(quote.UpperLimitPrice)) {
    if (m_pLog != nullptr) m_pLog->Trace(1, "<Error> Markinfo is error");
    return;
  }
  // Direction '0' is measured against the lower limit, where a falling price ends; any other
  // direction is measured against the upper one.
  if (position.Direction == '0')
    CheckDownLimitRisk(position, quote, record);
  else
    CheckUpLimitRisk(position, quote, record);
}

// The force line is tested before the warning line, because a price beyond both must report only
// the more severe level.
int ProductLimitRiskCheck::CheckDownLimitRisk(const PositionInfo& position, const DepthMarketData& quote,
                                              const ProductLimitForbidField& record) {
  const double last = quote.LastPrice;
  const double low = quote.LowerLimitPrice;
  const double pre = quote.PreSettlementPrice;
  const double tick = TickOf(position);
  // Type 0 counts ticks from the limit price: low 90, tick 0.5 and limit 4 give 92. Otherwise the
  // limit is a share of the way from settlement to the limit price: pre 100, low 90 and 0.8 also
  // give 92.
  auto line = [&](double limit) { return record.type == 0 ? low + tick * limit : pre - (pre - low) * limit; };
  // A limit of 0 switches its line off. Without that test, type 0 would trigger at the limit price
  // and the other types at the previous settlement price.
  if (record.ForceLowLimit != 0 && last > 0 && last <= line(record.ForceLowLimit)) {
    if (m_pLog != nullptr) {
      if (record.type == 0)
        m_pLog->Trace(3,
                      "<App> <ProductLimit> CheckDownLimitRisk : [instrument:%s][LastPrice:%.2lf]"
                      "[UpperLimitPrice:%.2lf][LowerLimitPrice:%.2lf][ForceLowLimit:%.2lf]",
                      quote.InstrumentID, last, quote.UpperLimitPrice, low, record.ForceLowLimit);
      else
        m_pLog->Trace(3,
                      "<App> <ProductLimit> CheckDownLimitRisk : [instrument:%s][LastPrice:%.2lf]"
                      "[UpperLimitPrice:%.2lf][LowerLimitPrice:%.2lf][fPreSettlePrice:%.2lf][ForceLowLimit:%.2lf]",
                      quote.InstrumentID, last, quote.UpperLimitPrice, low, pre, record.ForceLowLimit);
    }
    PostLevel(position, quote, 2, record.WarnLowLimit, record.ForceLowLimit);
    return 2;
  }
  if (record.WarnLowLimit != 0 && last > 0 && last <= line(record.WarnLowLimit)) {
    PostLevel(position, quote, 1, record.WarnLowLimit, record.ForceLowLimit);
    return 1;
  }
  // Sent on each check that reaches no level, even if the position never had a row in the view.
  PostCancel(position);
  return 0;
}

// Mirror image of the lower check: lines lie below the upper limit, and a price at or above a line
// reaches it.
int ProductLimitRiskCheck::CheckUpLimitRisk(const PositionInfo& position, const DepthMarketData& quote,
                                            const ProductLimitForbidField& record) {
  const double last = quote.LastPrice;
  const double up = quote.UpperLimitPrice;
  const double pre = quote.PreSettlementPrice;
  const double tick = TickOf(position);
  // With type 0, up 110 and tick 0.5, limit 4 gives 108. With another type, pre 100 and 0.8, the
  // line is 100 + 10 * 0.8, again 108.
  auto line = [&](double limit) { return record.type == 0 ? up - tick * limit : pre + (up - pre) * limit; };
  if (record.ForceHighLimit != 0 && last > 0 && last >= line(record.ForceHighLimit)) {
    if (m_pLog != nullptr) {
      if (record.type == 0)
        m_pLog->Trace(3,
                      "<APP> <ProductLimit> CheckUpLimitRisk : [instrument:%s][LastPrice:%.2lf]"
                      "[UpperLimitPrice:%.2lf][LowerLimitPrice:%.2lf][ForceHighLimit:%.2lf]",
                      quote.InstrumentID, last, up, quote.LowerLimitPrice, record.ForceHighLimit);
      else
        m_pLog->Trace(3,
                      "<App><ProductLimit> CheckUpLimitRisk : [instrument:%s][LastPrice:%.2lf]"
                      "[UpperLimitPrice:%.2lf][LowerLimitPrice:%.2lf][fPreSettlePrice:%.2lf][ForceHighLimit:%.2lf]",
                      quote.InstrumentID, last, up, quote.LowerLimitPrice, pre, record.ForceHighLimit);
    }
    PostLevel(position, quote, 2, record.WarnHighLimit, record.ForceHighLimit);
    return 2;
  }
  // With type 0, up 110, tick 0.5, warning limit 10 and force limit 4, the lines are 105 and 108.
  // A last price of 106 returns 1, 108 has already returned 2 above, and 104 falls through to the
  // cancel.
  if (record.WarnHighLimit != 0 && last > 0 && last >= line(record.WarnHighLimit)) {
    PostLevel(position, quote, 1, record.WarnHighLimit, record.ForceHighLimit);
    return 1;
  }
  PostCancel(position);
  return 0;
}

// Both limits travel in the row whichever line was reached, so the view can show them side by
// side.
void ProductLimitRiskCheck::PostLevel(const PositionInfo& position, const DepthMarketData& quote, int level,
                                      double warnLimit, double forceLimit) {
  const WndHandle wnd = m_services.GetProductLimitWnd();
  if (wnd == 0) return;
  auto row = std::make_unique<ProductLimitRiskItem>();
  row->AccountID = position.AccountID;
  // The instrument's own ids are preferred; the position's fields serve when it has no instrument
  // data.
  row->InstrumentID = position.Instrument != nullptr ? position.Instrument->InstrumentID : position.InstrumentID;
  row->ProductID = position.Instrument != nullptr ? position.Instrument->ProductID : position.ProductID;
  row->Direction = position.Direction;
  row->LastPrice = quote.LastPrice;
  row->UpperLimitPrice = quote.UpperLimitPrice;
  row->LowerLimitPrice = quote.LowerLimitPrice;
  row->Level = level;
  row->WarnLimit = warnLimit;
  row->ForceLimit = forceLimit;
  row->Volume = position.Volume;
  auto risk = std::make_unique<ProductLimitRisk>();
  risk->RiskRow = std::move(row);
  // Only the force level carries the position, as a separate object, so the receiver does not
  // depend on the live one.
  if (level == 2) {
    risk->Position = std::make_unique<PositionInfo>();
    risk->Position->CopyFrom(position);
  }
  // A failed post leaves the record, its row and copy here, which frees them.
  PostWndMessage(wnd, UM_ProductLimitRisk, risk, level == 2 ? 0 : 1);
}

// Account, instrument and direction are all that is filled in; there is no row or position copy to
// go with a cancel.
void ProductLimitRiskCheck::PostCancel(const PositionInfo& position) {
  const WndHandle wnd = m_services.GetProductLimitWnd();
  if (wnd == 0) return;
  auto risk = std::make_unique<ProductLimitRisk>();
  risk->AccountID = position.AccountID;
  risk->InstrumentID = position.InstrumentID;
  risk->Direction = position.Direction;
  PostWndMessage(wnd, UM_ProductLimitRiskCancel, risk);
}
