#pragma once
// The connection of a log-upload client: frames what the server sends
// (PduFramer: bodies over the 1,000-byte buffer are read and dropped, a length
// over the frame cap ends the connection), answers its heartbeats and reports
// connection events to the client's callbacks. Framing and callbacks run on
// the socket engine's threads, one call at a time for the connection; the
// retry after a protocol fault runs on the timer thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "KelvoPduHeader.h"
#include "Kelvo_TcpClientHandler.h"
#include "Kelvo_Timer.h"
#include "PduFramer.h"

class KVLogClient;

class LogTcpHandler final : public Kelvo_TcpClientHandler, private PduFramer::Sink {
 public:
  static constexpr uint32_t kBodyBufferSize = 1000;
  // A longer announced body cannot be a message: the connection ends.
  static constexpr uint32_t kMaxBodyLength = 16u * 1024u * 1024u;
  // The engine tries the same front again after this many ms; so does the
  // handler itself after a protocol fault, after which the engine does not.
  static constexpr int kRetryDelayMs = 3000;
  static constexpr int kReasonDisconnected = 0x2001;

  explicit LogTcpHandler(KVLogClient& client);
  ~LogTcpHandler() override;
  LogTcpHandler(const LogTcpHandler&) = delete;
  LogTcpHandler& operator=(const LogTcpHandler&) = delete;

  // Gives up the connection (and a pending retry) and connects to host:port.
  void ConnectFront(const char* host, int port);
  // No retry from now on; the connection is closed.
  void Shutdown();

  void* AllocBufferForRead(long& len) override;
  void OnConnectOk(Kelvo_SocketAddr* peer, int isClient) override;
  int OnConnectFaild(Kelvo_SocketAddr* peer, int error) override;
  int OnDisConnect(Kelvo_SocketAddr* peer, int error) override;
  int OnDataOk(void* data, long len) override;

  // The header of the message being read or delivered last.
  const KelvoPduHeader& Header() const { return m_framer.Header(); }

 private:
  class RetryTimer final : public Kelvo_Timer {
   public:
    explicit RetryTimer(LogTcpHandler& handler) : m_handler(handler) {}
    ~RetryTimer() override { StopTimers(); }
    void OnTimer(uint32_t id, uint32_t, uint32_t, uint32_t, uint32_t, const char*) override {
      m_handler.RetrySameFront(id);
    }

   private:
    LogTcpHandler& m_handler;
  };

  int AcceptHeader(const KelvoPduHeader&) override { return 0; }  // the version is not checked
  void OnMessage(const KelvoPduHeader& header, char* body, uint32_t length) override;
  void OnLongBody(const KelvoPduHeader& header) override;
  void AnswerHeartbeat();
  // On the timer thread: the front of the faulted connection again.
  void RetrySameFront(uint32_t timerId);
  void CancelRetryLocked();

  KVLogClient& m_client;
  PduFramer m_framer;
  std::atomic<bool> m_protocolFault{false};  // engine threads
  // The front, and the connects of ConnectFront and of the retry, which it
  // keeps from running at once; the retry only tries it (the timer thread
  // never waits for a connection). Taken before m_retryLock.
  std::mutex m_connectLock;
  std::string m_host;
  int m_port = 0;
  std::mutex m_retryLock;  // the retry timer's id and the shut-down flag
  uint32_t m_retryId = 0;
  bool m_shutdown = false;
  RetryTimer m_retry{*this};  // last, so stopped before the rest goes
};
