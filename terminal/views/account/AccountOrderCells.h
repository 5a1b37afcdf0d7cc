#pragma once
// What the account-orders pane writes for an order or an exercise order: the
// texts and colours of its codes, the keys of its times, its average fill
// price from the trade-detail pane's trades, and the forced-cancel request
// made from it. Texts are GBK.
#include <cstdint>
#include <string>

#include "KVMonitorTradingRecords.h"
#include "TradeDetailSource.h"

class Kelvo_Log;

namespace AccountOrderCells {

constexpr int32_t kBuyColor = 0x0000FF;
constexpr int32_t kSellColor = 0x008000;
constexpr int kBuyStyle = 4;
constexpr int kSellStyle = 6;

struct StatusLook {
  const char* text;
  int32_t color;
};
// The 报单状态 text and colour of an order status.
StatusLook StatusOf(char status);
// Whether a status counts as still queued: '3', '1' and 'a' (全撤, the untraded copies).
bool IsQueuedStatus(char status);

// '0' 开仓, '1' 平仓, '2' 强平, '3' 平今, '4' 平昨, '5' 强减, '6' 本地强平, other 未知.
const char* OffsetText(char offset);
// The grid's 开平: a swap order "开平" when its first flag opens, else "平开";
// any other order the text of its first flag.
const char* GridOffsetText(const OrderField& order);
// The order file's 开平: swaps as in the grid; an open or a close whose
// second flag opens or closes names both legs ("开开", "开平", "平开", "平平");
// otherwise 开仓, 平仓, 强平, 平今, 平昨, and 未知 for anything else.
const char* FileOffsetText(const OrderField& order);
// The grids' 投保: '1' 投机, '2' 套利, anything else 套保.
const char* GridHedgeText(char hedge);
// The files' 投保: '1' 投机, '2' 套利, '3' 套保, other 未知.
const char* FileHedgeText(char hedge);
// The files' 买卖 and 方向: '0' 买, '1' 卖, other 未知.
const char* FileDirectionText(char direction);
// '1' 执行, '2' 放弃, other 未知.
const char* ActionTypeText(char type);
// The exercise result's text; otherText for a code without one.
const char* ExecResultText(char result, const char* otherText);

// Keys of an "hh:mm:ss" text split at ':'. Hours from 20 on lose 24, so the
// night session sorts before the day it trades for. The row key orders the
// queues and the exercise list and is 1 without exactly three parts; the
// time columns sort by the cell key, which such a text does not have.
int RowKey(const std::string& time);
bool CellTimeKey(const std::string& time, int& key);
// 最后更新时间: UpdateTime, or InsertTime while it is empty.
std::string ShownUpdateTime(const OrderField& order);

// Trades of the order's direction add price × volume and their volume,
// trades of the other direction take their price × volume off the sum; the
// sum over the volume. An order without trades in the map gives 0; one whose
// trades are all of the other direction 0 too, logged.
double AverageFillPrice(const OrderField& order, const TradesByOrder& trades, Kelvo_Log* log);

// The forced cancel of an order: a zeroed record with the order's ids and
// texts (cut to their fields), its own request id and ActionFlag 'F'.
InputOrderActionField ForceCancelAction(const OrderField& order);

}  // namespace AccountOrderCells
