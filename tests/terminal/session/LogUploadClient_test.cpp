// The log-upload client against the scripted log server on loopback: login
// with the password setting on every connection, refusals, uploads in pieces,
// what is not sent, and a front address that cannot be used.
#include "LogUploadClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "LogServerPeer.h"
#include "LogUploadWorker.h"
#include "SessionObjects.h"
#include "ConfigTestSupport.h"

namespace {

constexpr char kPassword[] = "135790";
constexpr int kWaitMs = 10000;

class RecordingWorker : public LogUploadWorker {
 public:
  void NotifyLoggedIn() override {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_notices;
    m_changed.notify_all();
  }
  int WaitForNotices(int n) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait_for(guard, std::chrono::milliseconds(kWaitMs), [&] { return m_notices >= n; });
    return m_notices;
  }
  int Notices() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_notices;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  int m_notices = 0;
};

// An owner that holds the socket thread inside NotifyLoggedIn until opened.
class GatedWorker : public LogUploadWorker {
 public:
  void NotifyLoggedIn() override {
    std::unique_lock<std::mutex> guard(m_lock);
    m_entered = true;
    m_changed.notify_all();
    m_changed.wait_for(guard, std::chrono::milliseconds(kWaitMs), [&] { return m_open; });
    m_left = true;
  }
  bool WaitUntilEntered() {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(kWaitMs), [&] { return m_entered; });
  }
  void Open() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_open = true;
    m_changed.notify_all();
  }
  // Whether the callback had returned; recorded once.
  void MarkReleased() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_released = true;
    m_leftBeforeRelease = m_left;
    m_changed.notify_all();
  }
  bool WaitUntilReleased(int ms) {
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(ms), [&] { return m_released; });
  }
  bool LeftBeforeRelease() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_leftBeforeRelease;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_entered = false;
  bool m_open = false;
  bool m_left = false;
  bool m_released = false;
  bool m_leftBeforeRelease = false;
};

// The client with each answer and disconnection recorded after the client
// has handled it, with the logged-in flag as it then stood.
class ObservedClient : public LogUploadClient {
 public:
  using LogUploadClient::LogUploadClient;
  // The owner is told of a login before the answer is recorded here, so a
  // test may be done while the socket thread still records: the library
  // object goes first, which waits for that callback. The base's destructor
  // would release it only after these members are gone.
  ~ObservedClient() override { Release(); }
  struct Seen {
    bool login;  // else a disconnection
    bool loggedIn;
  };
  void OnRspUserLogin(const LogRspUserLoginField* record, const RspInfoField* info, int id, bool isLast) override {
    LogUploadClient::OnRspUserLogin(record, info, id, isLast);
    Record({true, IsLoggedIn()});
  }
  void OnFrontDisconnected(int reason) override {
    LogUploadClient::OnFrontDisconnected(reason);
    Record({false, IsLoggedIn()});
  }
  std::vector<Seen> WaitFor(size_t n) {
    std::unique_lock<std::mutex> guard(m_lock);
    m_changed.wait_for(guard, std::chrono::milliseconds(kWaitMs), [&] { return m_seen.size() >= n; });
    return m_seen;
  }

 private:
  void Record(const Seen& seen) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_seen.push_back(seen);
    m_changed.notify_all();
  }
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Seen> m_seen;
};

std::string TextAt(const std::string& body, size_t at, size_t size) {
  const std::string field = body.substr(at, size);
  return field.substr(0, field.find('\0'));
}

int32_t Int32At(const std::string& body, size_t at) {
  int32_t value = 0;
  std::memcpy(&value, body.data() + at, sizeof value);
  return value;
}

std::string Pattern(size_t size, int seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed)) % 251);
  return bytes;
}

class LogUploadClientTest : public ConfigFolderTest {
 protected:
  void SetUp() override {
    ConfigFolderTest::SetUp();
    ASSERT_TRUE(m_server.Start());
    m_config = std::make_unique<ConfigObject>(nullptr, &m_prompt);
    m_config->m_nLogPort = m_server.Port();
    m_config->m_strLogPassword = kPassword;
    SetAppConfigObject(m_config.get());
    LogLoginScript script;
    script.expectedUser = "QoraClient";
    script.expectedPassword = kPassword;
    m_server.SetLoginScript(script);
  }
  void TearDown() override {
    m_client.reset();
    SetAppConfigObject(nullptr);
    ConfigFolderTest::TearDown();
  }
  ObservedClient& Client() {
    if (!m_client) m_client = std::make_unique<ObservedClient>(&m_worker);
    return *m_client;
  }
  // Connected and logged in, the owner told.
  void LogIn() {
    Client().Connect();
    ASSERT_EQ(m_worker.WaitForNotices(1), 1);
    ASSERT_TRUE(Client().IsLoggedIn());
  }
  std::vector<LogServerMessage> Uploads(size_t n) {
    return m_server.WaitForMessagesWithId(LogServerPeer::kMsgUploadLog, n);
  }

  LogServerPeer m_server;
  RecordingWorker m_worker;
  std::unique_ptr<ObservedClient> m_client;
};

TEST_F(LogUploadClientTest, LogsInWithThePasswordSettingAndTellsTheOwnerOnce) {
  LogIn();
  const std::vector<LogServerMessage> logins = m_server.WaitForMessagesWithId(LogServerPeer::kMsgUserLogin, 1);
  ASSERT_EQ(logins.size(), 1u);
  const std::string& body = logins[0].body;
  ASSERT_EQ(body.size(), 188u);
  EXPECT_EQ(TextAt(body, 20, 16), "QoraClient");
  EXPECT_EQ(TextAt(body, 36, 41), kPassword);
  EXPECT_EQ(body.substr(0, 20), std::string(20, '\0'));
  EXPECT_EQ(body.substr(131), std::string(57, '\0'));
  EXPECT_EQ(logins[0].header.requestId, 0u);
  EXPECT_EQ(m_worker.Notices(), 1);

  Client().Release();
  m_log->FFlush();
  const std::string front = "<debug>Log-[tcp://127.0.0.1:" + std::to_string(m_server.Port()) + "]";
  for (const std::string& line : {front, std::string("Log-OnFrontConnected"), std::string("Log-ReqUserLogin"),
                                 std::string("Log-OnRspUserLogin"), std::string("Log-Login success"),
                                 std::string("Log-Release")}) {
    EXPECT_EQ(LogCount(line), 1) << line;
  }
  EXPECT_EQ(LogText().find(kPassword), std::string::npos);
}

TEST_F(LogUploadClientTest, RefusedOrUnfinishedAnswersLeaveItLoggedOut) {
  struct Case {
    const char* name;
    const char* password;
    bool isLast;
  };
  for (const Case c : {Case{"wrong password", "000000", true}, Case{"answer not marked last", kPassword, false}}) {
    SCOPED_TRACE(c.name);
    LogLoginScript script;
    script.expectedUser = "QoraClient";
    script.expectedPassword = kPassword;
    script.isLast = c.isLast;
    m_server.SetLoginScript(script);
    m_config->m_strLogPassword = c.password;
    m_client.reset();
    const std::vector<ObservedClient::Seen> seen = [&] {
      Client().Connect();
      return Client().WaitFor(1);
    }();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen[0].login);
    EXPECT_FALSE(seen[0].loggedIn);
    EXPECT_FALSE(Client().IsLoggedIn());
    Client().Release();
  }
  m_log->FFlush();
  EXPECT_EQ(LogCount("Log-Login failed"), 2);
  EXPECT_EQ(LogCount("Log-Login success"), 0);
  EXPECT_EQ(m_worker.Notices(), 0);
  EXPECT_EQ(LogText().find("000000"), std::string::npos);
  EXPECT_EQ(LogText().find(kPassword), std::string::npos);
}

TEST_F(LogUploadClientTest, ADroppedConnectionLogsOutAndTheNextOneLogsInAgain) {
  LogIn();
  m_server.DropConnection();
  const std::vector<ObservedClient::Seen> seen = Client().WaitFor(2);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_FALSE(seen[1].login);
  EXPECT_FALSE(seen[1].loggedIn);
  // The library connects again after its pause; the client logs in again.
  ASSERT_EQ(m_worker.WaitForNotices(2), 2);
  EXPECT_TRUE(Client().IsLoggedIn());
  const std::vector<LogServerMessage> logins = m_server.WaitForMessagesWithId(LogServerPeer::kMsgUserLogin, 2);
  ASSERT_EQ(logins.size(), 2u);
  EXPECT_EQ(logins[1].connection, 2);
  EXPECT_EQ(logins[1].header.requestId, 1u);
  EXPECT_EQ(TextAt(logins[1].body, 36, 41), kPassword);
}

// An owner, or a subclass's members, may go once Release has returned: a
// callback that was running then has finished. Here the answer is still to be
// recorded by the subclass when its destruction begins.
TEST_F(LogUploadClientTest, DestroyingTheClientWaitsForTheCallbackUnderWay) {
  GatedWorker worker;
  auto client = std::make_unique<ObservedClient>(&worker);
  client->Connect();
  ASSERT_TRUE(worker.WaitUntilEntered());
  std::thread destroyer([&] {
    client.reset();
    worker.MarkReleased();
  });
  // The destruction may not end while the socket thread is in the owner; the
  // wait only bounds how long the test looks.
  EXPECT_FALSE(worker.WaitUntilReleased(300));
  worker.Open();
  destroyer.join();
  EXPECT_TRUE(worker.LeftBeforeRelease());
}

TEST_F(LogUploadClientTest, FilesArriveWholeInPiecesOf850Bytes) {
  LogIn();
  struct Case {
    size_t size;
    std::vector<int32_t> lengths;
  };
  const std::vector<Case> cases = {{850, {850}}, {851, {850, 1}}, {1700, {850, 850}}};
  size_t sent = 0;
  uint32_t nextId = 1;  // the login took 0
  int seed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string name = "log_" + std::to_string(c.size) + ".zip";
    const std::string bytes = Pattern(c.size, ++seed);
    Write(name, bytes);
    ASSERT_TRUE(Client().UploadFile(At(name).c_str(), name.c_str()));
    std::string received;
    ASSERT_TRUE(m_server.WaitForFile(name, received));
    EXPECT_EQ(received, bytes);
    const std::vector<LogServerMessage> uploads = Uploads(sent + c.lengths.size());
    ASSERT_EQ(uploads.size(), sent + c.lengths.size());
    for (size_t i = 0; i < c.lengths.size(); ++i) {
      const LogServerMessage& piece = uploads[sent + i];
      EXPECT_EQ(TextAt(piece.body, 0, 100), name);
      EXPECT_EQ(Int32At(piece.body, 100), c.lengths[i]);
      EXPECT_EQ(Int32At(piece.body, 104), static_cast<int32_t>(i));
      EXPECT_EQ(piece.body.size(), 112u + static_cast<size_t>(c.lengths[i]));
      EXPECT_EQ(piece.header.isLast, i + 1 == c.lengths.size() ? 1 : 0);
      EXPECT_EQ(piece.header.requestId, nextId++);
    }
    sent += c.lengths.size();
  }
  EXPECT_EQ(m_server.RefusedUploads(), 0);
}

TEST_F(LogUploadClientTest, LongNamesAreCutAndUnreadableFilesSendNothing) {
  LogIn();
  Write("empty.zip", "");
  EXPECT_FALSE(Client().UploadFile(At("missing.zip").c_str(), "missing.zip"));
  EXPECT_TRUE(Client().UploadFile(At("empty.zip").c_str(), "empty.zip"));
  MakeFolder("folder.zip");
  EXPECT_FALSE(Client().UploadFile(At("folder.zip").c_str(), "folder.zip"));

  const std::string longName = std::string(116, 'n') + ".zip";
  Write("long.zip", "abc");
  ASSERT_TRUE(Client().UploadFile(At("long.zip").c_str(), longName.c_str()));
  std::string received;
  ASSERT_TRUE(m_server.WaitForFile(longName.substr(0, 99), received));
  EXPECT_EQ(received, "abc");
  // Only the last file reached the server, and with the first id after the login.
  const std::vector<LogServerMessage> uploads = Uploads(1);
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].header.requestId, 1u);
}

TEST_F(LogUploadClientTest, AnAddressWithAColonConnectsNowhere) {
  m_config->m_strLogAddr = "127.0.0.1:1";
  Client().Connect();
  Client().Connect();  // the first library object goes first
  m_log->FFlush();
  EXPECT_EQ(LogCount("<error> address is wrong"), 2);
  EXPECT_EQ(LogCount("The log api has already created, release it first."), 1);
  EXPECT_EQ(LogCount("<debug>Log-["), 0);
  // Nothing may arrive; the wait only bounds how long the test looks.
  EXPECT_EQ(m_server.WaitForConnections(1, 300), 0);
  EXPECT_FALSE(Client().IsLoggedIn());
  EXPECT_FALSE(Client().UploadFile(At("missing").c_str(), "x"));
}

}  // namespace
