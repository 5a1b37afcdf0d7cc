#include "LogTcpHandler.h"

#include <algorithm>
#include <cstring>

#include "CKelvoLogClientSpi.h"
#include "KVLogClient.h"
#include "Kelvo_KernelDebug.h"
#include "Kelvo_String.h"
#include "Kelvo_Thread.h"

LogTcpHandler::LogTcpHandler(KVLogClient& client) : m_client(client) {}

LogTcpHandler::~LogTcpHandler() { Close(); }

void LogTcpHandler::ResetReceiveState() {
  m_readingBody = false;
  m_headerComplete = false;
  m_bodyLength = 0;
  m_bodyReceived = 0;
  m_header.bodyLength = 0;
}

void* LogTcpHandler::AllocBufferForRead(long& len) {
  if (!m_readingBody) {
    // The header is only ever read whole.
    if (len < static_cast<long>(KelvoPdu::HeaderSize)) {
      len = 0;
      return nullptr;
    }
    len = KelvoPdu::HeaderSize;
    m_headerComplete = true;
    m_readingBody = true;
    return &m_header;
  }
  // A body comes in pieces as it arrives; one that does not fit the buffer is
  // read over its start and dropped.
  const uint32_t at = BodyFits() ? m_bodyReceived : 0;
  const uint32_t wanted = std::min(m_bodyLength - m_bodyReceived, kBodyBufferSize - at);
  len = std::min<long>(len, wanted);
  return m_body + at;
}

int LogTcpHandler::OnDataOk(void*, long len) {
  if (m_headerComplete) {
    m_headerComplete = false;
    m_bodyLength = m_header.bodyLength;
    m_bodyReceived = 0;
    if (m_bodyLength == 0) {
      m_readingBody = false;
      AnswerHeartbeat();
    } else if (!BodyFits()) {
      Kelvo_KernelDebugLog(1, "<error> log message 0x%08x body length %u over %u bytes, dropped", m_header.messageId,
                           m_bodyLength, kBodyBufferSize);
    }
    return 0;
  }
  m_bodyReceived += static_cast<uint32_t>(len);
  if (m_bodyReceived < m_bodyLength) return 0;
  m_readingBody = false;
  if (BodyFits()) {
    // A short body never shows bytes of an earlier message to the callbacks.
    std::memset(m_body + m_bodyLength, 0, kBodyBufferSize - m_bodyLength);
    m_client.HandleMessage(m_body);
  }
  return 0;
}

void LogTcpHandler::AnswerHeartbeat() {
  // Every message without a body is the server's heartbeat, whatever its id.
  KelvoPduHeader reply{};
  reply.version = KelvoPdu::VersionLogUpload;
  reply.messageId = KelvoPdu::MsgHeartbeatReply;
  reply.requestId = m_header.requestId;
  reply.tick = m_header.tick;
  Kelvo_String* packet = new Kelvo_String;
  packet->memcpy(&reply, sizeof reply);
  SendData(packet);
  delete packet;  // null when the engine took it
}

void LogTcpHandler::OnConnectOk(Kelvo_SocketAddr*, int) {
  ResetReceiveState();
  if (CKelvoLogClientSpi* spi = m_client.Spi()) spi->OnFrontConnected();
}

int LogTcpHandler::OnConnectFaild(Kelvo_SocketAddr*, int error) {
  if (CKelvoLogClientSpi* spi = m_client.Spi()) spi->OnFrontDisconnected(error);
  return kRetryDelayMs;
}

int LogTcpHandler::OnDisConnect(Kelvo_SocketAddr*, int) {
  ResetReceiveState();
  if (CKelvoLogClientSpi* spi = m_client.Spi()) spi->OnFrontDisconnected(kReasonDisconnected);
  return kRetryDelayMs;
}
