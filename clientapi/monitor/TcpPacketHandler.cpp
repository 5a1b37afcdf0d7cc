#include "TcpPacketHandler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Kelvo_KernelDebug.h"

TcpPacketHandler::TcpPacketHandler()
    : m_header{},
      m_body(static_cast<char*>(std::malloc(BodyBufferSize + 1))),
      m_bodyCapacity(BodyBufferSize),
      m_writePos(0),
      m_remaining(0),
      m_readingBody(false),
      m_headerComplete(false) {
  if (m_body == nullptr) throw std::bad_alloc();
}

TcpPacketHandler::~TcpPacketHandler() {
  Close();
  std::free(m_body);
}

void TcpPacketHandler::ShrinkBody() {
  if (m_bodyCapacity == BodyBufferSize) return;
  char* small = static_cast<char*>(std::realloc(m_body, BodyBufferSize + 1));
  if (small == nullptr) return;  // keeps the larger buffer
  m_body = small;
  m_bodyCapacity = BodyBufferSize;
}

void TcpPacketHandler::ResetReceiveState() {
  m_readingBody = false;
  m_headerComplete = false;
  m_remaining = 0;
  m_writePos = 0;
  m_header.bodyLength = 0;
  ShrinkBody();
}

void* TcpPacketHandler::AllocBufferForRead(long& len) {
  if (!m_readingBody) {
    if (len < static_cast<long>(KelvoPdu::HeaderSize)) {
      len = 0;
      return nullptr;
    }
    len = KelvoPdu::HeaderSize;
    m_readingBody = true;
    m_headerComplete = true;
    m_writePos = 0;
    return &m_header;
  }
  const int64_t space = static_cast<int64_t>(m_bodyCapacity) - m_writePos;
  const int64_t want = std::min<int64_t>({static_cast<int64_t>(len), space, m_remaining});
  len = static_cast<long>(want);
  if (want >= m_remaining) m_readingBody = false;
  return m_body + m_writePos;
}

int TcpPacketHandler::OnDataOk(void* /*data*/, long len) {
  if (m_headerComplete) {
    m_headerComplete = false;
    m_remaining = m_header.bodyLength;
    if (CheckVersion(m_header) < 0) {
      OnProtocolFault();
      return -1;
    }
    // Lengths of 2^31 and more, or beyond the cap, cannot be a message of ours.
    if (m_header.bodyLength > MaxBodyLength) {
      Kelvo_KernelDebugLog(1, "<error> KelvoPdu body length %u over %u, messageid = [0x%08x]", m_header.bodyLength,
                           MaxBodyLength, m_header.messageId);
      OnProtocolFault();
      return -1;
    }
    if (m_header.bodyLength > m_bodyCapacity) {
      char* grown = static_cast<char*>(std::realloc(m_body, static_cast<size_t>(m_header.bodyLength) + 1));
      if (grown == nullptr) {
        Kelvo_KernelDebugLog(1, "<error> KelvoPdu no memory for a body of %u bytes", m_header.bodyLength);
        OnProtocolFault();
        return -1;
      }
      m_body = grown;
      m_bodyCapacity = m_header.bodyLength;
    }
    if (m_remaining == 0) {
      m_readingBody = false;
      m_body[0] = '\0';
      OnPacket(m_header, m_body, 0);
    }
    return 0;
  }
  m_remaining -= len;
  m_writePos += static_cast<uint32_t>(len);
  if (m_remaining <= 0) {
    const uint32_t length = m_header.bodyLength;
    m_writePos = 0;
    m_remaining = 0;
    m_body[length] = '\0';  // a text body always ends
    OnPacket(m_header, m_body, length);
    // A buffer grown for a rare large message is not kept.
    if (m_bodyCapacity > KeptBodyCapacity) ShrinkBody();
  }
  return 0;
}

void TcpPacketHandler::OnConnectOk(Kelvo_SocketAddr*, int) { ResetReceiveState(); }

int TcpPacketHandler::OnConnectFaild(Kelvo_SocketAddr*, int) { return -1; }

int TcpPacketHandler::OnDisConnect(Kelvo_SocketAddr*, int) {
  ResetReceiveState();
  return -1;
}
