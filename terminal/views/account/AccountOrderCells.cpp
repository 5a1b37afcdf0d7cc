/*
 * Turns the one-character codes, times and trades of an order into what the grids and the order
 * file show, and builds the forced-cancel request. The functions keep no state: each result
 * depends on the arguments alone, and the code texts are string literals, so callers need not free
 * them. Grid and file variants stand side by side because they treat some codes differently. Time
 * keys come from CellTimeKey, which RowKey wraps with a fallback.
 */
#include "AccountOrderCells.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "CommonHelpers.h"
#include "Kelvo_Log.h"
#include "RecordText.h"

namespace AccountOrderCells {

// Colours are 0x00BBGGRR, so 0x0000FF is red and 0xFF0000 is blue. A code outside the list gets
// its own text rather than 未知, which belongs to 'a'.
StatusLook StatusOf(char status) {
  switch (status) {
    case '0': return {"全部成交", 0x008000};
    case '1': return {"部分成交还在队列中", 0x808000};
    case '2': return {"部分成交不在队列中", 0x408040};
    case '3': return {"未成交还在队列中", 0xFF0000};
    case '4': return {"未成交不在队列中", 0x804040};
    case '5': return {"撤单", 0x008080};
    case 'a': return {"未知", 0x0000FF};
    case 'b': return {"尚未触发", 0x0000FF};
    case 'c': return {"已触发", 0x0000FF};
    case 'd': return {"已提交", 0x0000FF};
    default: return {"非法状态", 0x0000FF};
  }
}

bool IsQueuedStatus(char status) { return status == '3' || status == '1' || status == 'a'; }

const char* OffsetText(char offset) {
  switch (offset) {
    case '0': return "开仓";
    case '1': return "平仓";
    case '2': return "强平";
    case '3': return "平今";
    case '4': return "平昨";
    case '5': return "强减";
    case '6': return "本地强平";
    default: return "未知";
  }
}

const char* GridOffsetText(const OrderField& order) {
  const char first = order.CombOffsetFlag[0];
  if (order.IsSwapOrder != 0) return first == '0' ? "开平" : "平开";
  return OffsetText(first);
}

const char* FileOffsetText(const OrderField& order) {
  const char first = order.CombOffsetFlag[0];
  const char second = order.CombOffsetFlag[1];
  if (order.IsSwapOrder != 0) return first == '0' ? "开平" : "平开";
  // The second flag matters just for an open or a close: flags "01" give 开平, "10" give 平开, and '0'
  // followed by anything but '0' or '1' gives plain 开仓.
  const bool twoLegs = second == '0' || second == '1';
  switch (first) {
    case '0': return !twoLegs ? "开仓" : second == '0' ? "开开" : "开平";
    case '1': return !twoLegs ? "平仓" : second == '0' ? "平开" : "平平";
    case '2': return "强平";
    case '3': return "平今";
    case '4': return "平昨";
    default: return "未知";
  }
}

const char* GridHedgeText(char hedge) {
  if (hedge == '1') return "投机";
  if (hedge == '2') return "套利";
  return "套保";
}

const char* FileHedgeText(char hedge) {
  switch (hedge) {
    case '1': return "投机";
    case '2': return "套利";
    case '3': return "套保";
    default: return "未知";
  }
}

const char* FileDirectionText(char direction) {
  if (direction == '0') return "买";
  if (direction == '1') return "卖";
  return "未知";
}

const char* ActionTypeText(char type) {
  if (type == '1') return "执行";
  if (type == '2') return "放弃";
  return "未知";
}

const char* ExecResultText(char result, const char* otherText) {
  switch (result) {
    case 'n': return "没有执行";
    case 'c': return "已经取消";
    case '0': return "执行成功";
    case '1': return "期权持仓不够";
    case '2': return "资金不够";
    case '3': return "会员不存在";
    case '4': return "客户不存在";
    case '6': return "合约不存在";
    case '7': return "没有执行权限";
    case '8': return "不合理的数量";
    case '9': return "没有足够的历史成交";
    case 'a': return "未知";
    default: return otherText;
  }
}

// Leaves key untouched when it returns false, which RowKey relies on for its default.
bool CellTimeKey(const std::string& text, int& key) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  size_t start = 0;
  for (;;) {
    const size_t colon = text.find(':', start);
    // Parts past the third are counted but not stored, so a longer text fails the count check
    // without writing outside the array. At the last part colon is npos and substr stops at the
    // end of the text.
    if (count < 3) parts[count] = std::atoi(text.substr(start, colon - start).c_str());
    ++count;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (count != 3) return false;
  // "21:05:09" gives -3 * 10000 + 509 = -29491, "00:00:00" gives 0 and "09:00:00" gives 90000, so
  // an evening runs through midnight into the day in rising order.
  const int hours = parts[0] >= 20 ? parts[0] - 24 : parts[0];
  key = hours * 10000 + parts[1] * 100 + parts[2];
  return true;
}

int RowKey(const std::string& time) {
  int key = 1;
  return CellTimeKey(time, key) ? key : 1;
}

std::string ShownUpdateTime(const OrderField& order) {
  return RecordText(order.UpdateTime[0] != '\0' ? order.UpdateTime : order.InsertTime);
}

double AverageFillPrice(const OrderField& order, const TradesByOrder& trades, Kelvo_Log* log) {
  const auto found = trades.find(RecordText(order.OrderSysID));
  // An order without trades is ordinary and returns quietly; the trace below is for trades that
  // add no volume.
  if (found == trades.end()) return 0;
  double sum = 0;
  int volume = 0;
  for (const TradeField& trade : found->second) {
    if (trade.Direction == order.Direction) {
      sum += trade.Price * trade.Volume;
      volume += trade.Volume;
    } else {
      sum -= trade.Price * trade.Volume;
    }
  }
  // Volume counts the order's own direction, so it can be zero although trades exist; this check
  // keeps the division below from running on zero.
  if (volume < 1) {
    if (log != nullptr) log->Trace(1, "<error> wrong num ,is 0");
    return 0;
  }
  return sum / volume;
}

InputOrderActionField ForceCancelAction(const OrderField& order) {
  InputOrderActionField action;
  // Fields not set below go out as zero instead of stack contents.
  std::memset(&action, 0, sizeof action);
  CopyText(action.BrokerID, order.BrokerID, sizeof order.BrokerID);
  CopyText(action.InvestorID, order.InvestorID, sizeof order.InvestorID);
  CopyText(action.OrderRef, order.OrderRef, sizeof order.OrderRef);
  action.RequestID = order.RequestID;
  action.FrontID = order.FrontID;
  action.SessionID = order.SessionID;
  CopyText(action.ExchangeID, order.ExchangeID, sizeof order.ExchangeID);
  CopyText(action.OrderSysID, order.OrderSysID, sizeof order.OrderSysID);
  action.ActionFlag = 'F';
  CopyText(action.UserID, order.UserID, sizeof order.UserID);
  CopyText(action.InstrumentID, order.InstrumentID, sizeof order.InstrumentID);
  return action;
}

}  // namespace AccountOrderCells
