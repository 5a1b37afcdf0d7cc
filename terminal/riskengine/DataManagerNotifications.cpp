// The views' registrations and what the data manager posts to them. Every
// record posted is a new heap object that the receiving window frees; one
// that could not be posted is freed here.
#include <cstdio>
#include <cstring>

#include "AccountRiskEvent.h"
#include "DataManager.h"
#include "PositionInfo.h"
#include "PostWndMessage.h"
#include "ProductPosUpdate.h"
#include "VirAccMoneyRecord.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessageIds.h"

namespace {
// Kinds of the market-risk replay.
constexpr int kRiskUpLimit = 6;    // short holders of an instrument at its upper limit
constexpr int kRiskDownLimit = 7;  // long holders of an instrument at its lower limit
constexpr int kAccountTypeOperation = 2;
// Used both to allocate the id buffer for the account view and to bound the id in the money
// record, so an id is cut to 49 characters plus the terminator.
constexpr size_t kAccountIdBufferSize = 50;

// The copy is independent of the engine's position, which may change or vanish before the window
// reads its message.
std::unique_ptr<PositionInfo> CopyOf(const PositionInfo& position) {
  auto copy = std::make_unique<PositionInfo>();
  copy->CopyFrom(position);
  return copy;
}

std::unique_ptr<AccountRiskEvent> RiskEventOf(int kind, const char* code, const VirtualAccount* account) {
  auto event = std::make_unique<AccountRiskEvent>();
  // Clearing the whole record makes every unset field zero, so this type must stay plain data: a
  // member with a constructor, such as a string, would be overwritten.
  std::memset(event.get(), 0, sizeof(*event));
  event->Kind = kind;
  event->AccountType = kAccountTypeOperation;
  std::snprintf(event->InstrumentID, sizeof(event->InstrumentID), "%s", code ? code : "");
  // Without an account the id stays the empty text left by the clearing above.
  if (account) std::snprintf(event->AccountID, sizeof(event->AccountID), "%s", account->accountId.c_str());
  return event;
}
}  // namespace

// False means the message did not go out, and that includes a window that was not registered.
// Callers can therefore post without testing the handle first.
bool DataManager::PostTo(WndHandle wnd, uint32_t message, intptr_t lParam) {
  if (wnd == 0) return false;
  return PostWndMessage(wnd, message, 0, lParam);
}

// Registrations: a later one replaces the window, 0 clears it.

void DataManager::SetVirWnd(AdmMsg& message) {
  VirPlanWnd = message.ReplyWnd;
  // The cast gives the format the unsigned int it expects; a handle wider than that is logged by
  // its low 32 bits.
  LogApp("SetVirWnd", "0x%08x", static_cast<unsigned>(VirPlanWnd));
}
void DataManager::SetAccInfoWnd(AdmMsg& message) { AccInfoWnd = message.ReplyWnd; }
void DataManager::SetVirAccWnd(AdmMsg& message) { VirAccWnd = message.ReplyWnd; }
void DataManager::SetTotalWnd(AdmMsg& message) { TotalPosWnd = message.ReplyWnd; }
void DataManager::SetVirPosWnd(AdmMsg& message) { VirPosWnd = message.ReplyWnd; }
void DataManager::SetRealPosWnd(AdmMsg& message) { RealPosWnd = message.ReplyWnd; }
void DataManager::SetRiskWnd(AdmMsg& message) { RiskWnd = message.ReplyWnd; }
void DataManager::SetMkWnd(AdmMsg& message) { MarketWnd = message.ReplyWnd; }
void DataManager::SetProductLimitWnd(AdmMsg& message) { ProductLimitWnd = message.ReplyWnd; }

// The account-information view.

void DataManager::PostShownPositionChanged(const PositionInfo& position) {
  // Tested before copying, so that no position is copied for a view that is not there.
  if (AccInfoWnd == 0) return;
  auto copy = CopyOf(position);
  PostTo(AccInfoWnd, UM_PositionChanged, copy);
}

void DataManager::PostShownPositionRemoved(const PositionInfo& position) {
  if (AccInfoWnd == 0) return;
  auto copy = CopyOf(position);
  PostTo(AccInfoWnd, UM_PositionRemoved, copy);
}

// The position-selection view.

void DataManager::PostPositionRemoved(const PositionInfo& position, intptr_t kind) {
  if (TotalPosWnd == 0) return;
  auto copy = CopyOf(position);
  // The kind travels beside the copy and is not looked at here; its meaning is between the caller
  // and the view.
  PostTo(TotalPosWnd, UM_PositionRemoved, copy, kind);
}

void DataManager::PostPositionAppended() { PostTo(TotalPosWnd, UM_PosSelPositionJoined); }

// The position is deliberately unnamed: the view is told that something changed, but not what.
void DataManager::PostPositionChanged(const PositionInfo&) { PostTo(TotalPosWnd, UM_PositionChanged); }

// The position summaries and the operation-account view.

void DataManager::PostVirPosChanged(intptr_t lParam) { PostTo(VirPosWnd, UM_PositionChanged, lParam); }

void DataManager::PostVirPositionsFinished() { PostTo(VirAccWnd, UM_RspQryRealPositionsFinish); }

void DataManager::PostVirAccMoney(const VirtualAccount& account) {
  if (VirAccWnd == 0) return;
  const double longMargin = account.GetLongMargin();
  const double shortMargin = account.GetShortMargin();
  // Becomes the absolute gap between long and short margin. A gap of up to 0.0001 stays 0, so
  // rounding noise does not show as a difference.
  double difference = 0;
  if (longMargin - shortMargin > 0.0001)
    difference = longMargin - shortMargin;
  else if (shortMargin - longMargin > 0.0001)
    difference = shortMargin - longMargin;
  auto record = std::make_unique<VirAccMoneyRecord>();
  std::memset(record.get(), 0, sizeof(*record));
  std::snprintf(record->AccountID, kAccountIdBufferSize, "%s", account.accountId.c_str());
  record->NetOpenValue = account.netPositionCost;
  // Long 300 and short 100 give a gap of 200; with a DanimicProfit of 1000 the ratio is 0.2. A
  // DanimicProfit at or below 0.000001 cannot serve as divisor and yields 1.0, even when the gap
  // is 0.
  record->MarginRatio = account.DanimicProfit > 0.000001 ? difference / account.DanimicProfit : 1.0;
  PostTo(VirAccWnd, UM_VirAccMoney, record);
}

void DataManager::PostMarketInstrument(const char* instrumentId) {
  if (MarketWnd == 0) return;
  // A null id is posted as an empty string, so the receiver gets a valid object either way.
  auto text = std::make_unique<Kelvo_String>(instrumentId ? instrumentId : "");
  PostTo(MarketWnd, UM_MarketText, text);
}

bool DataManager::PostTotalRealPosRow(uint32_t message, std::unique_ptr<ProductPosUpdate>& row) {
  return PostTo(RealPosWnd, message, row);
}
bool DataManager::PostTotalRealPosMessage(uint32_t message) { return PostTo(RealPosWnd, message); }
bool DataManager::PostTotalVirPosRow(uint32_t message, std::unique_ptr<ProductPosUpdate>& row) {
  return PostTo(VirPosWnd, message, row);
}
bool DataManager::PostTotalVirPosMessage(uint32_t message) { return PostTo(VirPosWnd, message); }

// Account risks.

void DataManager::PostRiskHappen(int kind, const char* code, const VirtualAccount& account) {
  if (VirAccWnd != 0) {
    std::unique_ptr<char[]> accountId(new char[kAccountIdBufferSize]());
    std::snprintf(accountId.get(), kAccountIdBufferSize, "%s", account.accountId.c_str());
    PostTo(VirAccWnd, UM_RiskHappen, accountId);
  }
  if (RiskWnd != 0) {
    auto event = RiskEventOf(kind, code, &account);
    PostTo(RiskWnd, UM_RiskHappen, event);
  }
}

// Goes to the risk view alone; the account view is not told of a cancel. The account may be null,
// which leaves the event without an account id.
void DataManager::PostRiskCancel(int kind, const char* code, const VirtualAccount* account) {
  if (RiskWnd == 0) return;
  auto event = RiskEventOf(kind, code, account);
  PostTo(RiskWnd, UM_RiskCancel, event);
}

void DataManager::ReplayMarketRisks(const std::vector<MarketRiskRecord>& records) {
  for (const MarketRiskRecord& record : records) {
    const char* instrumentId = record.InstrumentID.c_str();
    switch (record.MarketRiskType) {
      case '0':
      case '1': {
        // Without an account store there are no holders to look for; the cancels below do not need
        // it and are still posted.
        if (!VirAccounts) break;
        const bool upLimit = record.MarketRiskType == '0';
        for (const auto& [id, account] : VirAccounts->GetAccounts()) {
          const bool holds = upLimit ? account->HasShortPosition(instrumentId) : account->HasLongPosition(instrumentId);
          // For a record of type '0', an account short in the instrument gets an event of kind 6;
          // for type '1', a long holder gets kind 7. Accounts without a matching position get
          // nothing.
          if (holds) PostRiskHappen(upLimit ? kRiskUpLimit : kRiskDownLimit, instrumentId, *account);
        }
        break;
      }
      case '3':
        // Ends what type '0' raised. One event with the instrument and no account stands for all
        // holders, so the positions are not searched again.
        PostRiskCancel(kRiskUpLimit, instrumentId, nullptr);
        break;
      case '4':
        PostRiskCancel(kRiskDownLimit, instrumentId, nullptr);
        break;
      // Other types, '2' among them, post nothing and the replay goes on with the next record.
      default:
        break;
    }
  }
}
