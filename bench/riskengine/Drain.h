#pragma once
// The views' windows of the risk-engine benchmarks: every message counted and freed.
#include <cstdint>

#include "WndMessage.h"
#include "WndReceiver.h"

namespace riskbench {

class Drain : public WndReceiver {
 public:
  void OnWndMessage(WndMessage& message) override {
    ++count;
    message.record.Reset();
  }
  int64_t count = 0;
};

}  // namespace riskbench
