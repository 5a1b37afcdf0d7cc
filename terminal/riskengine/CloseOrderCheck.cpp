/*
 * Checks a close request in a fixed order: account, position, frozen volume, connection. The first
 * failed check posts its text to the asking window and ends the request. A request that passes
 * gets its offset flag from OffsetFor just before it is sent, using the position found on the way.
 */
#include "CloseOrderCheck.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "InstrumentInfo.h"
#include "Kelvo_String.h"
#include "PositionInfo.h"
#include "PostWndMessage.h"
#include "RiskCheckServices.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

namespace {

constexpr char kClose = '1';
constexpr char kCloseToday = '3';
constexpr char kCloseYesterday = '4';
constexpr char kSpeculation = '1';
constexpr char kHedge = '3';

// The exchanges whose closes name today's or yesterday's volume.
bool SplitsCloses(const char* exchangeId) {
  return strcasecmp(exchangeId, "SHFE") == 0 || strcasecmp(exchangeId, "INE") == 0;
}

// Stops at the field's size, so a text that fills the whole array without a terminator is still
// read within bounds.
std::string TextOf(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

}  // namespace

CloseOrderCheck::CloseOrderCheck(VirtualAccountManager& accounts, RiskCheckServices& services)
    : m_accounts(accounts), m_services(services) {}

char CloseOrderCheck::OffsetFor(const ClosePositionField& order, const PositionInfo& position) {
  // Only a plain close is refined. Other flags, positions without instrument data and other
  // exchanges keep the flag they came with.
  if (order.CombOffsetFlag != kClose || position.Instrument == nullptr ||
      !SplitsCloses(position.Instrument->ExchangeID))
    return order.CombOffsetFlag;
  // SpecVolume 5 with TodayVolume 3 leaves 2 older lots, so a speculation close gets '4'; with 3
  // and 3 nothing is left and it gets '3'.
  const bool specYesterday = position.SpecVolume - position.TodayVolume > 0;
  const bool hedgeYesterday = position.HedgeVolume - position.HedgeTodayVolume > 0;
  // The part being closed decides: speculation for flag '1', hedge for '3'.
  bool yesterday;
  if (order.HedgeFlag == kSpeculation)
    yesterday = specYesterday;
  else if (order.HedgeFlag == kHedge)
    yesterday = hedgeYesterday;
  else
    yesterday = specYesterday || hedgeYesterday;
  return yesterday ? kCloseYesterday : kCloseToday;
}

void CloseOrderCheck::Refuse(WndHandle replyWnd, const char* text) {
  auto message = std::make_unique<Kelvo_String>(text);
  PostWndMessage(replyWnd, UM_CloseOrderRefused, message);
}

void CloseOrderCheck::OnCloseOrder(std::unique_ptr<ClosePositionField> order, int mode, WndHandle replyWnd) {
  if (!order) return;
  VirtualAccount* account = m_accounts.GetVirtualAccount(TextOf(order->AccountID, sizeof order->AccountID).c_str());
  if (account == nullptr) return Refuse(replyWnd, "未找到账户");
  // A sell closes the long position, anything else the short one.
  const char side = order->Direction == '1' ? '0' : '1';
  const PositionInfo* position =
      account->FindPosition(TextOf(order->InstrumentID, sizeof order->InstrumentID).c_str(), side);
  if (position == nullptr) return Refuse(replyWnd, "请检查持仓");
  // Frozen lots refuse a request only in the part that its hedge flag names; a request with
  // another flag passes this step.
  if (mode == kCheckFrozen) {
    if (order->HedgeFlag == kSpeculation && position->FrozenVolume > 0)
      return Refuse(replyWnd, "投机持仓存在冻结,请先将投机持仓挂单撤单,再进行平仓");
    if (order->HedgeFlag == kHedge && position->HedgeFrozenVolume > 0)
      return Refuse(replyWnd, "套保持仓存在冻结,请先将套保持仓挂单撤单,再进行平仓");
  }
  order->CombOffsetFlag = OffsetFor(*order, *position);
  // A request the wrapper cannot send is refused, not lost.
  if (!m_services.IsLoggedIn()) return Refuse(replyWnd, "与服务器连接断开");
  const int requestId = m_services.GetRequestID();
  // A nonzero result means the request was not sent, and the user sees the same text as for a lost
  // connection.
  if (m_services.ReqClosePosition(order.get(), requestId) != 0) return Refuse(replyWnd, "与服务器连接断开");
}
