/*
 * Ties the socket callbacks to the framer, which lends the read buffer and is told how much
 * arrived; partial messages are dropped when a connection starts or ends.
 */
#include "TcpPacketHandler.h"

TcpPacketHandler::TcpPacketHandler()
    : m_framer(PduFramer::Policy{BodyBufferSize, true, MaxBodyLength, KeptBodyCapacity}) {}

TcpPacketHandler::~TcpPacketHandler() { Close(); }

void TcpPacketHandler::ResetReceiveState() { m_framer.Reset(); }

void* TcpPacketHandler::AllocBufferForRead(long& len) { return m_framer.Offer(len); }

// The data pointer is not needed: the framer lent that buffer itself.
int TcpPacketHandler::OnDataOk(void* /*data*/, long len) {
  if (m_framer.Taken(len, m_sink) < 0) {
    OnProtocolFault();
    return -1;
  }
  return 0;
}

void TcpPacketHandler::OnConnectOk(Kelvo_SocketAddr*, int) { ResetReceiveState(); }

int TcpPacketHandler::OnConnectFaild(Kelvo_SocketAddr*, int) { return -1; }

int TcpPacketHandler::OnDisConnect(Kelvo_SocketAddr*, int) {
  ResetReceiveState();
  return -1;
}
