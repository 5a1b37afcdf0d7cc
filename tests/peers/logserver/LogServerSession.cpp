/*
 * Cuts the engine's byte stream into messages: AllocBufferForRead says where the next bytes go,
 * first the header and then what is left of the body, and OnDataOk counts them and hands a
 * finished message to the server. The two share the flags and the received count, so each
 * allocation must be followed by its OnDataOk.
 */
#include "LogServerSession.h"

#include <algorithm>

#include "LogServerPeer.h"

LogServerSession::LogServerSession(LogServerPeer& server, int connection)
    : m_server(server), m_connection(connection) {}

LogServerSession::~LogServerSession() { Close(); }

void* LogServerSession::AllocBufferForRead(long& len) {
  if (!m_readingBody) {
    // The header is taken in one read; with less room nothing is offered and the state stays
    // unchanged.
    if (len < static_cast<long>(KelvoPdu::HeaderSize)) {
      len = 0;
      return nullptr;
    }
    len = KelvoPdu::HeaderSize;
    m_headerComplete = true;
    m_readingBody = true;
    return &m_header;
  }
  const uint32_t left = m_header.bodyLength - m_bodyReceived;
  if (m_header.bodyLength > kMaxBodyLength) {
    len = std::min<long>({len, static_cast<long>(left), static_cast<long>(sizeof m_dropBuffer)});
    return m_dropBuffer;
  }
  len = std::min<long>(len, left);
  return m_body.data() + m_bodyReceived;
}

int LogServerSession::OnDataOk(void*, long len) {
  if (m_headerComplete) {
    m_headerComplete = false;
    m_bodyReceived = 0;
    // A body over the limit gets no storage but is still counted, so the next header is found.
    m_body.assign(m_header.bodyLength <= kMaxBodyLength ? m_header.bodyLength : 0, '\0');
    if (m_header.bodyLength > 0) return 0;
  } else {
    m_bodyReceived += static_cast<uint32_t>(len);
    if (m_bodyReceived < m_header.bodyLength) return 0;
  }
  m_readingBody = false;
  if (m_header.bodyLength <= kMaxBodyLength) m_server.OnMessage(*this, m_header, m_body);
  return 0;
}

void LogServerSession::OnConnectOk(Kelvo_SocketAddr*, int) { m_server.OnSessionOpened(*this); }

int LogServerSession::OnConnectFaild(Kelvo_SocketAddr*, int) { return -1; }

int LogServerSession::OnDisConnect(Kelvo_SocketAddr*, int) {
  m_server.OnSessionClosed(*this);
  return -1;
}
