#pragma once
// A scripted risk server on loopback for tests and the demo: it accepts
// connections, frames what clients send, answers the requests it has been
// given answers for, replies to heartbeats, and sends pushes (plain or raw
// deflate compressed) when told. It can also be told to misbehave: stay silent
// on heartbeats, reply with a stale sequence number, send raw bytes (a bad
// version, an oversized or a short body) and close its connections.
//
// It uses plain sockets and its own thread, nothing of the client library.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KVMonitorAccountRecords.h"
#include "KelvoPduHeader.h"

namespace riskpeer {

struct Frame {
  KelvoPduHeader header{};
  std::string body;
};

// The bytes of one message: header fields and body.
std::string Encode(uint32_t messageId, const std::string& body, uint32_t requestId = 0, uint8_t isLast = 0,
                   uint32_t version = KelvoPdu::VersionMonitor);
std::string Encode(const Frame& frame);
// Raw deflate (no zlib header or trailer) of data.
std::string Deflate(const std::string& data);
// The bytes of a record.
template <class T>
std::string Bytes(const T& record) {
  return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}
// The answers to a request: one message per record (the request's id with the
// answer bit), echoing its request id, is-last on the last; without records
// one empty record of emptySize bytes with is-last.
std::vector<Frame> AnswerFrames(const Frame& request, const std::vector<std::string>& records, uint32_t emptySize);
// An 88-byte error block.
std::string ErrorBlock(int32_t errorId, const char* message);

class ScriptedRiskServer {
 public:
  // What to send back for one request; empty for nothing.
  using Responder = std::function<std::vector<Frame>(const Frame& request)>;

  ScriptedRiskServer();
  ~ScriptedRiskServer();
  ScriptedRiskServer(const ScriptedRiskServer&) = delete;
  ScriptedRiskServer& operator=(const ScriptedRiskServer&) = delete;

  // Listens on host:port (0: a free port). False when it cannot.
  bool Start(uint16_t port = 0, const char* host = "127.0.0.1");
  void Stop();
  uint16_t Port() const { return m_port; }

  // Answers to requests with message id requestId.
  void OnRequest(uint32_t messageId, Responder responder);
  // Answers requests with message id messageId as AnswerFrames does.
  void AnswerRecords(uint32_t messageId, std::vector<std::string> records, uint32_t emptySize);
  // The answers to requests with that message id for which which() is true
  // are kept back (the request is still received) until ReleaseHeld sends
  // them, in the order they were kept, and ends every hold.
  using HoldTest = std::function<bool(const Frame& request)>;
  void HoldAnswers(uint32_t messageId, HoldTest which);
  // The number of answers sent; those of a closed connection were dropped
  // when it closed.
  size_t ReleaseHeld();
  size_t HeldCount();
  // The next answer to a request with that message id is cut after its first
  // frames messages, and the connection that asked hangs up: the client reads
  // what was sent, then the end of the stream, as when a link drops in the
  // middle of an answer. Once; later requests are answered in full.
  void HangUpAfter(uint32_t messageId, size_t frames);
  // Heartbeat replies: on (default) or off; a positive lag answers with a
  // sequence number that many below the heartbeat's.
  void SetHeartbeatReplies(bool on, uint32_t lag = 0);
  // Whether heartbeats are kept among the received frames (default yes). A
  // server left running for hours turns it off, or it grows by every one.
  void SetKeepHeartbeats(bool keep);

  // To every connected client. False when no client is connected or a send fails.
  bool Send(uint32_t messageId, const std::string& body, uint32_t requestId = 0, uint8_t isLast = 0,
            uint32_t version = KelvoPdu::VersionMonitor);
  bool SendRaw(const std::string& bytes);
  // A compressed push of the concatenated records.
  bool SendCompressed(uint32_t messageId, const std::string& records);
  // The pushes of a changed risk plan and of an operation account's changed
  // net-value bands (account-type byte 1).
  bool PushRiskPlanUpdate(int32_t planId, const char* planName);
  bool PushNetValue2RiskPlanUpdate(const char* accountId);
  // Group money: one plain push (0x40040008) per record, or all records in
  // one compressed push (0x40040013).
  bool PushGroupMoney(const std::vector<AccountGroupMoneyField>& records, bool compressed);
  // Closes every client connection (the listener stays).
  void CloseClients();

  // Called on the server's thread with every message received but
  // heartbeats, before it is answered: what it writes is written before the
  // client can see an answer or a push that the message brought.
  using Watcher = std::function<void(const Frame& received)>;
  void WatchReceived(Watcher watcher);

  // What clients sent, in order (heartbeats included unless turned off).
  std::vector<Frame> Received();
  size_t Count(uint32_t messageId);
  // Waits until at least n messages with this id arrived; the nth (from 1) is put in out.
  bool WaitFor(uint32_t messageId, size_t n, int timeoutMs, Frame* out = nullptr);
  void ClearReceived();
  // Heartbeats received, kept or not; waits until at least n arrived.
  size_t HeartbeatsReceived();
  bool WaitForHeartbeats(size_t n, int timeoutMs);
  int Connections();
  int AcceptedTotal();
  bool WaitForConnections(int n, int timeoutMs);
  bool WaitForAccepted(int total, int timeoutMs);

 private:
  struct Client {
    int fd = -1;
    std::string input;
  };
  void Run();
  void Receive(Client& client);
  void Handle(int fd, const Frame& frame);
  bool SendTo(int fd, const std::string& bytes);
  void Wake();

  std::mutex m_lock;
  std::condition_variable m_changed;
  std::mutex m_sendLock;  // one writer at a time, whole messages; taken after m_lock
  std::thread m_thread;
  int m_listener = -1;
  int m_wake[2] = {-1, -1};
  uint16_t m_port = 0;
  bool m_running = false;
  // Changed only by the server's thread (accept, close, erase), under m_lock,
  // which that thread alone may skip to read it; a descriptor is closed with
  // m_sendLock held too, so a sender holding m_sendLock writes only to
  // descriptors still in the list. Stop closes what is left.
  std::vector<Client> m_clients;
  std::vector<int> m_closeRequests;
  bool m_closeAll = false;
  int m_accepted = 0;
  std::vector<Frame> m_received;
  std::map<uint32_t, Responder> m_responders;
  Watcher m_watcher;
  std::map<uint32_t, HoldTest> m_holds;
  std::vector<std::pair<int, std::string>> m_held;  // descriptor, the answer's bytes
  std::map<uint32_t, size_t> m_hangUps;              // message id, frames sent before the hang-up
  bool m_heartbeatReplies = true;
  uint32_t m_heartbeatLag = 0;
  bool m_keepHeartbeats = true;
  size_t m_heartbeats = 0;
};

}  // namespace riskpeer
