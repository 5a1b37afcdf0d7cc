#pragma once
// One accepted connection of the log server: frames the client's messages
// (header, then the body in pieces as it arrives) and hands each whole
// message to the server. Runs on the server engine's transfer thread.
#include <cstdint>
#include <string>

#include "KelvoPduHeader.h"
#include "Kelvo_TcpClientHandler.h"

class LogServerPeer;

class LogServerSession final : public Kelvo_TcpClientHandler {
 public:
  // A longer body is read and dropped.
  static constexpr uint32_t kMaxBodyLength = 16 * 1024 * 1024;

  LogServerSession(LogServerPeer& server, int connection);
  ~LogServerSession() override;
  LogServerSession(const LogServerSession&) = delete;
  LogServerSession& operator=(const LogServerSession&) = delete;

  // 1 for the server's first connection.
  int Connection() const { return m_connection; }

  void* AllocBufferForRead(long& len) override;
  void OnConnectOk(Kelvo_SocketAddr* peer, int isClient) override;
  int OnConnectFaild(Kelvo_SocketAddr* peer, int error) override;
  int OnDisConnect(Kelvo_SocketAddr* peer, int error) override;
  int OnDataOk(void* data, long len) override;

 private:
  LogServerPeer& m_server;
  const int m_connection;
  KelvoPduHeader m_header{};
  bool m_readingBody = false;
  bool m_headerComplete = false;
  uint32_t m_bodyReceived = 0;
  std::string m_body;
  char m_dropBuffer[4096];
};
