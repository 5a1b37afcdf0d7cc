#pragma once
// One external order the risk server reported as a monitor message. The
// exception-message view makes one per external-order row it shows, owns it
// until it goes, and gives its address to the row as the row's bookmark; the
// proxy-order dialog borrows it while it is open and marks it processed.
#include <cstdint>

class ReportRow;

struct ExternalOrderRecord {
  char InstrumentID[31] = {};  // at most 30 characters
  char Direction = 0;          // '0' buy, otherwise sell
  char OffsetFlag = 0;         // '0' open, '1' close, '3' close today, '4' close yesterday
  int32_t Volume = 0;
  double LimitPrice = 0.0;
  uint8_t Processed = 0;       // 1 once a proxy order was sent for it
  ReportRow* Row = nullptr;    // the grid row that shows it; null once the rows were cleared
};
