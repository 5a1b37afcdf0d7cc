#pragma once
// The connection of a log-upload client: frames what the server sends,
// answers its heartbeats and reports connection events to the client's
// callbacks. Everything here runs on the socket engine's threads, one call at
// a time for the connection.
#include <cstdint>

#include "KelvoPduHeader.h"
#include "Kelvo_TcpClientHandler.h"

class KVLogClient;

class LogTcpHandler final : public Kelvo_TcpClientHandler {
 public:
  static constexpr uint32_t kBodyBufferSize = 1000;
  // The engine tries the same front again after this many ms.
  static constexpr int kRetryDelayMs = 3000;
  static constexpr int kReasonDisconnected = 0x2001;

  explicit LogTcpHandler(KVLogClient& client);
  ~LogTcpHandler() override;
  LogTcpHandler(const LogTcpHandler&) = delete;
  LogTcpHandler& operator=(const LogTcpHandler&) = delete;

  void* AllocBufferForRead(long& len) override;
  void OnConnectOk(Kelvo_SocketAddr* peer, int isClient) override;
  int OnConnectFaild(Kelvo_SocketAddr* peer, int error) override;
  int OnDisConnect(Kelvo_SocketAddr* peer, int error) override;
  int OnDataOk(void* data, long len) override;

  // The header of the message being read or delivered last.
  const KelvoPduHeader& Header() const { return m_header; }

 private:
  void ResetReceiveState();
  void AnswerHeartbeat();
  bool BodyFits() const { return m_bodyLength <= kBodyBufferSize; }

  KVLogClient& m_client;
  KelvoPduHeader m_header{};
  alignas(8) char m_body[kBodyBufferSize];
  uint32_t m_bodyLength = 0;
  uint32_t m_bodyReceived = 0;
  bool m_readingBody = false;
  bool m_headerComplete = false;
};
