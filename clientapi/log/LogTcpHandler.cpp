#include "LogTcpHandler.h"

#include <cstring>

#include "CKelvoLogClientSpi.h"
#include "KVLogClient.h"
#include "Kelvo_KernelDebug.h"
#include "Kelvo_String.h"

LogTcpHandler::LogTcpHandler(KVLogClient& client)
    : m_client(client), m_framer(PduFramer::Policy{kBodyBufferSize, false, kMaxBodyLength, kBodyBufferSize}) {}

LogTcpHandler::~LogTcpHandler() { Shutdown(); }

void LogTcpHandler::CancelRetryLocked() {
  if (m_retryId != 0) m_retry.ClearTimer(m_retryId);
  m_retryId = 0;
}

void LogTcpHandler::ConnectFront(const char* host, int port) {
  std::lock_guard<std::mutex> guard(m_connectLock);
  {
    std::lock_guard<std::mutex> retry(m_retryLock);
    if (m_shutdown) return;
    CancelRetryLocked();
  }
  // The handler connects only without a connection of its own.
  Close();
  m_host = host;
  m_port = port;
  Connect(host, port);
}

void LogTcpHandler::Shutdown() {
  {
    std::lock_guard<std::mutex> guard(m_retryLock);
    m_shutdown = true;
    CancelRetryLocked();
  }
  Close();
}

void LogTcpHandler::RetrySameFront(uint32_t timerId) {
  // A ConnectFront under way makes the retry needless.
  std::unique_lock<std::mutex> guard(m_connectLock, std::try_to_lock);
  if (!guard.owns_lock()) return;
  {
    std::lock_guard<std::mutex> retry(m_retryLock);
    if (m_shutdown || timerId != m_retryId) return;
    m_retryId = 0;
  }
  // The faulted connection is released already: closing it waits for nothing.
  Close();
  Connect(m_host.c_str(), m_port);
}

void* LogTcpHandler::AllocBufferForRead(long& len) { return m_framer.Offer(len); }

int LogTcpHandler::OnDataOk(void*, long len) {
  if (m_framer.Taken(len, *this) < 0) {
    m_protocolFault.store(true);
    return -1;
  }
  return 0;
}

void LogTcpHandler::OnLongBody(const KelvoPduHeader& header) {
  Kelvo_KernelDebugLog(1, "<error> log message 0x%08x body length %u over %u bytes, dropped", header.messageId,
                       header.bodyLength, kBodyBufferSize);
}

void LogTcpHandler::OnMessage(const KelvoPduHeader&, char* body, uint32_t length) {
  if (length == 0) {
    AnswerHeartbeat();
    return;
  }
  // A short body never shows bytes of an earlier message to the callbacks.
  std::memset(body + length, 0, kBodyBufferSize - length);
  m_client.HandleMessage(body);
}

void LogTcpHandler::AnswerHeartbeat() {
  // Every message without a body is the server's heartbeat, whatever its id.
  const KelvoPduHeader& header = m_framer.Header();
  KelvoPduHeader reply{};
  reply.version = KelvoPdu::VersionLogUpload;
  reply.messageId = KelvoPdu::MsgHeartbeatReply;
  reply.requestId = header.requestId;
  reply.tick = header.tick;
  Kelvo_String* packet = new Kelvo_String;
  packet->memcpy(&reply, sizeof reply);
  SendData(packet);
  delete packet;  // null when the engine took it
}

void LogTcpHandler::OnConnectOk(Kelvo_SocketAddr*, int) {
  m_framer.Reset();
  m_protocolFault.store(false);
  if (CKelvoLogClientSpi* spi = m_client.Spi()) spi->OnFrontConnected();
}

int LogTcpHandler::OnConnectFaild(Kelvo_SocketAddr*, int error) {
  if (CKelvoLogClientSpi* spi = m_client.Spi()) spi->OnFrontDisconnected(error);
  return kRetryDelayMs;
}

int LogTcpHandler::OnDisConnect(Kelvo_SocketAddr*, int) {
  m_framer.Reset();
  if (CKelvoLogClientSpi* spi = m_client.Spi()) spi->OnFrontDisconnected(kReasonDisconnected);
  // After a protocol fault the engine does not connect again: the handler
  // does it itself, on the same front, after the usual delay.
  if (m_protocolFault.exchange(false)) {
    std::lock_guard<std::mutex> guard(m_retryLock);
    if (!m_shutdown) {
      CancelRetryLocked();
      m_retryId = m_retry.SetTimer(kRetryDelayMs);
    }
  }
  return kRetryDelayMs;
}
