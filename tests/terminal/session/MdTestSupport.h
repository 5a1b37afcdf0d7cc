#pragma once
// What the market-data tests share: a fresh working and installation folder
// with the program log (ModelFolderTest), windows in the process-wide
// registry that keep what they are sent, a pump that waits for posts, and a
// data manager queue that records every call with its copied data (the
// session tests' own pump and recording queue).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CommonHelpers.h"
#include "DepthMarketData.h"
#include "MarketInfo.h"
#include "MdApiRecords.h"
#include "ModelTestSupport.h"
#include "RecordingDataManagerQueue.h"
#include "SessionTestSupport.h"
#include "WndMessage.h"
#include "WndMessageLog.h"
#include "WndMessageQueue.h"
#include "WndReceiver.h"
#include "WndRegistration.h"
#include "WndSystem.h"

namespace mdtest {

// One message a test window was sent, with a copy of its record when it came
// with one of the market-data records.
struct Delivered {
  uint32_t message = 0;
  intptr_t lParam = 0;
  DepthMarketData quote{};  // 1083
  MdRspUserLoginField login{};  // 1081
  MdRspInfoField error{};  // 1082
  bool hasRecord = false;
};

class MdTestWindow : public WndReceiver {
 public:
  MdTestWindow() : m_registration(std::make_unique<WndRegistration>(this)) {}
  WndHandle Handle() const { return m_registration ? m_registration->GetHandle() : 0; }
  void Close() { m_registration.reset(); }
  // Runs for each 1083 after it is kept (the market view's acknowledgement).
  std::function<void(const DepthMarketData&)> onQuote;

  void OnWndMessage(WndMessage& message) override {
    Delivered delivered;
    delivered.message = message.message;
    delivered.lParam = message.lParam;
    if (auto info = message.record.Take<MarketInfo>()) {
      info->GetDepthMarketData(&delivered.quote);
      delivered.hasRecord = true;
    } else if (auto login = message.record.Take<MdRspUserLoginField>()) {
      delivered.login = *login;
      delivered.hasRecord = true;
    } else if (auto error = message.record.Take<MdRspInfoField>()) {
      delivered.error = *error;
      delivered.hasRecord = true;
    }
    m_delivered.push_back(delivered);
    if (message.message == 1083 && onQuote) onQuote(delivered.quote);
  }
  std::vector<Delivered> Messages(uint32_t message = 0) const {
    std::vector<Delivered> out;
    for (const auto& delivered : m_delivered)
      if (message == 0 || delivered.message == message) out.push_back(delivered);
    return out;
  }
  size_t Count(uint32_t message) const { return Messages(message).size(); }

 private:
  std::unique_ptr<WndRegistration> m_registration;
  std::vector<Delivered> m_delivered;
};

// The session tests' pump (its wake-up is set once for the whole program) and poll.
using sessiontest::Eventually;
using sessiontest::PumpUntil;
using sessiontest::RecordingDataManagerQueue;

inline DepthMarketData Quote(const char* instrumentId, double lastPrice) {
  DepthMarketData quote{};
  std::strncpy(quote.InstrumentID, instrumentId, sizeof quote.InstrumentID - 1);
  quote.LastPrice = lastPrice;
  return quote;
}

// The folder, the log as the terminal's, a window pump drained at the end.
class MdFolderTest : public ModelFolderTest {
 protected:
  void SetUp() override {
    m_programFolder = OsLayer::ProgramFolder();
    ModelFolderTest::SetUp();
    SetTerminalLog(m_log.get());
    SetWndMessageLog(m_log.get());
  }
  void TearDown() override {
    WndSystem::Queue().Clear();
    SetWndMessageLog(nullptr);
    SetTerminalLog(nullptr);
    ModelFolderTest::TearDown();
    // The installation folder the whole program's tests run with.
    OsLayer::SetProgramFolder(m_programFolder.c_str());
  }
  bool WaitForLog(const std::string& text, int count = 1) {
    return Eventually([&] { return LogCount(text) >= count; });
  }

 private:
  std::string m_programFolder;
};

}  // namespace mdtest
