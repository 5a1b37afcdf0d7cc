#pragma once
// What the session tests share: the base and client libraries started as the
// program starts them, a fresh folder per test holding a program log whose
// lines a test reads back, test windows in the process-wide window registry
// that record what they are sent, and a pump that delivers posted messages
// on the test's thread, waking when something is posted.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KVMonitorRecords.h"
#include "Kelvo_Log.h"
#include "TempFolderTestSupport.h"
#include "WndHandle.h"
#include "WndMessage.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

namespace sessiontest {

// What a test window was sent: the message and, when it came with one of the
// record types the session posts, a copy of the record's bytes.
struct Received {
  uint32_t message = 0;
  intptr_t wParam = 0;
  intptr_t lParam = 0;
  bool hasRecord = false;
  std::string record;
  // The contents of the batch containers and the delivery-volume map.
  std::vector<InvestorMoneyField> money;
  std::vector<AccountGroupMoneyField> groupMoney;
  std::vector<InvestorPositionField> positions;
  std::map<std::string, int32_t> volumes;
  // A pushed limit record: "account|code|option flag" in record, its numbers in push order.
  std::vector<int32_t> limits;
};

class TestWindow : public WndReceiver {
 public:
  // acknowledge: the handler acknowledges to the cache centre first, as the
  // terminal's handlers of that road do.
  explicit TestWindow(bool acknowledge = true);
  void OnWndMessage(WndMessage& message) override;
  WndHandle Handle() const { return m_registration->GetHandle(); }
  // Unregisters: the window has gone.
  void Close() { m_registration.reset(); }
  std::vector<Received> Messages(uint32_t message = 0) const;
  size_t Count(uint32_t message) const { return Messages(message).size(); }

 private:
  bool m_acknowledge;
  std::unique_ptr<WndRegistration> m_registration;
  std::vector<Received> m_received;
};

// Pumps the process-wide message queue until done() or the time is over;
// between pumps it waits for the next post, not for a fixed time.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);
// Polls done() (for what nothing signals, such as a log line); false after timeoutMs.
bool Eventually(const std::function<bool()>& done, int timeoutMs = 10000);

class SessionFolderTest : public TempFolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string LogText() const;
  int LogCount(const std::string& text) const;
  bool WaitForLog(const std::string& text, int count = 1) {
    return Eventually([&] { return LogCount(text) >= count; });
  }

  std::unique_ptr<Kelvo_Log> m_log;
};

}  // namespace sessiontest
