#pragma once
// The forced close of a position's lots as the panes send it with
// MonitorApi::ReqClosePosition, and which exchanges have yesterday's and
// today's lots closed apart. Texts are GBK.
#include "KVMonitorTradingRecords.h"

class PositionInfo;

// "SHFE" or "INE": a close names yesterday's ('4') or today's ('3') lots.
// The close requests compare the id exactly; the force-close dialog ignores case.
bool SplitsCloses(const char* exchangeId);
bool SplitsClosesIgnoringCase(const char* exchangeId);

// Zero-filled: the position's account and instrument, the opposite side,
// volume lots at no price, the offset and the hedge flag ('1' speculation,
// '3' hedge). brokerId is a fund account's, "" for an operation account.
ClosePositionField PositionCloseRequest(const PositionInfo& position, const char* brokerId, int volume, char offset,
                                        char hedgeFlag);
