#pragma once
// The close requests (message 0x40008) a scripted risk server received, as
// the fields the server read, each checked to be the 88-byte record with
// nothing but zeros between its fields.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "CloseRequestFields.h"
#include "KVMonitorRecords.h"
#include "ScriptedRiskServer.h"

namespace operationtest {

constexpr uint32_t kMsgClosePosition = 0x40008;

struct ReceivedClose {
  std::string instrument;
  char direction;
  int volume;
  char offset;
  char hedge;
  double price = 0;
  std::string account = "v1";
  bool operator==(const ReceivedClose&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const ReceivedClose& c) {
  return out << c.account << ' ' << c.instrument << ' ' << c.direction << ' ' << c.volume << ' ' << c.offset << ' '
             << c.hedge << ' ' << c.price;
}

inline std::vector<ReceivedClose> ReceivedCloses(riskpeer::ScriptedRiskServer& server) {
  std::vector<ReceivedClose> out;
  for (const riskpeer::Frame& frame : server.Received()) {
    if (frame.header.messageId != kMsgClosePosition) continue;
    ClosePositionField close;
    EXPECT_EQ(frame.body.size(), sizeof close);
    if (frame.body.size() != sizeof close) continue;
    std::memcpy(&close, frame.body.data(), sizeof close);
    EXPECT_TRUE(HasOnlyItsFields(close)) << close.InstrumentID;
    EXPECT_STREQ(close.SecondAccountID, "") << close.InstrumentID;
    out.push_back({close.InstrumentID, close.Direction, close.Volume, close.CombOffsetFlag, close.HedgeFlag, close.Price,
                   close.AccountID});
  }
  return out;
}

}  // namespace operationtest
