#pragma once
// A recording callback object, a kernel-debug-log capture and a fixture with a
// log-upload client connected to a scripted log server on loopback. Waiting is
// done on condition variables.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CKelvoLogClientApi.h"
#include "Kelvo_KernelDebug.h"
#include "LogServerPeer.h"

namespace logtest {

constexpr int kWaitMs = 10000;

struct ReleaseApi {
  void operator()(CKelvoLogClientApi* api) const { api->Release(); }
};
using ApiPtr = std::unique_ptr<CKelvoLogClientApi, ReleaseApi>;

inline ApiPtr CreateApi() { return ApiPtr(CKelvoLogClientApi::CreateFtdcLogApi("", false)); }

inline std::string FrontOf(int port, const char* host = "127.0.0.1") {
  return std::string("tcp://") + host + ":" + std::to_string(port);
}

// One server message (is-last set); the header announces the body's length
// unless told another.
inline std::string Packet(uint32_t messageId, uint32_t requestId, uint32_t tick, const std::string& body,
                          int64_t announcedLength = -1) {
  KelvoPduHeader header{};
  header.version = 0xFE44;
  header.messageId = messageId;
  header.bodyLength = static_cast<uint32_t>(announcedLength >= 0 ? announcedLength : static_cast<int64_t>(body.size()));
  header.requestId = requestId;
  header.tick = tick;
  header.isLast = 1;
  return std::string(reinterpret_cast<const char*>(&header), sizeof header) + body;
}

// A login answer with its error block, ErrorID = requestId.
inline std::string LoginAnswer(uint32_t requestId) {
  std::string body(148, 'L');
  RspInfoField info{};
  info.ErrorID = static_cast<int32_t>(requestId);
  body.append(reinterpret_cast<const char*>(&info), sizeof info);
  return Packet(0x00060001, requestId, 0, body);
}

// Every callback, in order, with copies of the lent records.
class RecordingSpi final : public CKelvoLogClientSpi {
 public:
  enum Kind { Connected, Disconnected, Login, Logout };
  struct Event {
    Kind kind = Connected;
    int reason = 0;  // of Disconnected
    int requestId = 0;
    bool isLast = false;
    bool hasInfo = false;
    RspInfoField info{};
    std::string record;  // the answer record's bytes
  };

  // Run inside OnFrontDisconnected, after recording.
  std::function<void(int reason)> m_onDisconnected;

  void OnFrontConnected() override { Record(Event{}); }
  void OnFrontDisconnected(int nReason) override {
    Event event;
    event.kind = Disconnected;
    event.reason = nReason;
    Record(event);
    if (m_onDisconnected) m_onDisconnected(nReason);
  }
  void OnRspUserLogin(const LogRspUserLoginField* pRspUserLogin, const RspInfoField* pRspInfo, int nRequestID,
                      bool bIsLast) override {
    Record(Answer(Login, pRspUserLogin, sizeof *pRspUserLogin, pRspInfo, nRequestID, bIsLast));
  }
  void OnRspUserLogout(const LogUserLogoutField* pUserLogout, const RspInfoField* pRspInfo, int nRequestID,
                       bool bIsLast) override {
    Record(Answer(Logout, pUserLogout, sizeof *pUserLogout, pRspInfo, nRequestID, bIsLast));
  }

  // The events of kind once there are n (or after ms).
  std::vector<Event> WaitFor(Kind kind, size_t n, int ms = kWaitMs) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return OfKindLocked(kind).size() >= n; });
    return OfKindLocked(kind);
  }
  std::vector<Event> OfKind(Kind kind) {
    std::lock_guard<std::mutex> guard(m_lock);
    return OfKindLocked(kind);
  }
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_events;
  }

 private:
  static Event Answer(Kind kind, const void* record, size_t size, const RspInfoField* info, int requestId,
                      bool isLast) {
    Event event;
    event.kind = kind;
    event.requestId = requestId;
    event.isLast = isLast;
    event.hasInfo = info != nullptr;
    if (info != nullptr) event.info = *info;
    if (record != nullptr) event.record.assign(static_cast<const char*>(record), size);
    return event;
  }
  void Record(const Event& event) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.push_back(event);
    m_changed.notify_all();
  }
  std::vector<Event> OfKindLocked(Kind kind) const {
    std::vector<Event> out;
    for (const Event& e : m_events) {
      if (e.kind == kind) out.push_back(e);
    }
    return out;
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Event> m_events;
};

// Every line of the base library's kernel debug log while the capture lives.
class LogCapture {
 public:
  LogCapture() {
    {
      std::lock_guard<std::mutex> guard(InstanceLock());
      Instance() = this;
    }
    SetKelvo_KernelDebugLogFunction(&LogCapture::Hook);
  }
  ~LogCapture() {
    ResetKelvo_KernelDebugLogFunction();
    // A thread may be inside the hook right now: it finishes before this goes.
    std::lock_guard<std::mutex> guard(InstanceLock());
    Instance() = nullptr;
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lines;
  }
  int Count(const std::string& text) {
    std::lock_guard<std::mutex> guard(m_lock);
    int n = 0;
    for (const std::string& line : m_lines) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
  }

 private:
  static LogCapture*& Instance() {
    static LogCapture* instance = nullptr;
    return instance;
  }
  static std::mutex& InstanceLock() {
    static std::mutex lock;
    return lock;
  }
  static void Hook(int, const char* format, va_list args) {
    char text[1024];
    vsnprintf(text, sizeof text, format, args);
    std::lock_guard<std::mutex> instance(InstanceLock());
    LogCapture* self = Instance();
    if (self == nullptr) return;
    std::lock_guard<std::mutex> guard(self->m_lock);
    self->m_lines.emplace_back(text);
  }

  std::mutex m_lock;
  std::vector<std::string> m_lines;
};

// A client connected to a scripted log server. Members go in reverse: the
// client is released before its callbacks and the server.
class ConnectedClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_api = CreateApi();
    ASSERT_NE(m_api, nullptr);
    m_api->RegisterSpi(&m_spi);
    m_api->RegisterFront(FrontOf(m_server.Port()).c_str());
    ASSERT_EQ(m_api->Init(), 0);
    ASSERT_EQ(m_spi.WaitFor(RecordingSpi::Connected, 1).size(), 1u);
    ASSERT_TRUE(m_server.WaitForOpenConnections(1));
  }

  // Logs in with a zeroed record and waits for the answer.
  void LogIn(int requestId = 1) {
    LogReqUserLoginField login{};
    const size_t before = m_spi.OfKind(RecordingSpi::Login).size();
    ASSERT_GT(m_api->ReqUserLogin(&login, requestId), 0);
    ASSERT_EQ(m_spi.WaitFor(RecordingSpi::Login, before + 1).size(), before + 1);
  }

  LogServerPeer m_server;
  RecordingSpi m_spi;
  ApiPtr m_api;
};

}  // namespace logtest
