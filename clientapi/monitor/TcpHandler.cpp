/*
 * Links the events of one connection to the heartbeat, the owner and the user's callbacks. A
 * connect starts the heartbeat before OnFrontConnected is called, and a failed or lost connection
 * stops it before OnFrontDisconnected. Packets with a body go to HandleMessage, while those
 * without one are heartbeat replies or are logged and dropped. m_protocolFault carries a fault
 * from OnProtocolFault to the next OnDisConnect, which then schedules the reconnect.
 */
#include "TcpHandler.h"

#include "CHeartBeat.h"
#include "KVClientLog.h"
#include "KVMoniterClient.h"
#include "Kelvo_KernelDebug.h"
#include "Kelvo_String.h"

TcpHandler::TcpHandler(KVMoniterClient* owner)
    : m_heartBeat(new CHeartBeat(this)), m_owner(owner), m_protocolFault(false) {}

TcpHandler::~TcpHandler() {
  m_heartBeat->Shutdown();
  Close();
  // Deleted only after Close, since OnDisConnect uses m_heartBeat if it runs during closing.
  delete m_heartBeat;
}

const MonitorTimings& TcpHandler::Timings() const { return m_owner->Timings(); }

void TcpHandler::Shutdown() {
  m_heartBeat->Shutdown();
  Close();
}

int TcpHandler::SendPacket(Kelvo_String*& packet) {
  const int result = SendData(packet);
  // A result of 0 leaves the idle time running, so it does not put off the next heartbeat.
  if (result != 0) m_heartBeat->RestartIdle();
  return result;
}

int TcpHandler::CheckVersion(const KelvoPduHeader& header) {
  // With the signed comparison 0xFEBB passes, 0xFE44 is rejected, and 0x80000000 or above turns
  // negative and is rejected too.
  if (static_cast<int32_t>(header.version) < KelvoPdu::VersionMinimum) {
    Kelvo_KernelDebugLog(1, "<error> KelvoPdu version 0x%08x", header.version);
    return -1;
  }
  return 0;
}

void TcpHandler::OnProtocolFault() { m_protocolFault.store(true); }

void TcpHandler::OnPacket(const KelvoPduHeader& header, char* body, uint32_t bodyLength) {
  if (bodyLength == 0) {
    if (header.messageId == KelvoPdu::MsgHeartbeatReply) {
      m_heartBeat->OnReply(header.requestId);
      return;
    }
    Kelvo_KernelDebugLog(1, "<error> messageid = [0x%08x]", header.messageId);
    return;
  }
  HandleMessage(header, body);
}

void TcpHandler::OnConnectOk(Kelvo_SocketAddr* peer, int isClient) {
  KVClientLog::Trace(1, "OnConnectOk");
  TcpPacketHandler::OnConnectOk(peer, isClient);
  // Clears a fault left from an earlier connection, which would otherwise schedule a reconnect
  // when this one ends.
  m_protocolFault.store(false);
  m_heartBeat->Start();
  if (CKVMonitorClientSpi* spi = m_owner->Spi()) spi->OnFrontConnected();
}

int TcpHandler::OnConnectFaild(Kelvo_SocketAddr*, int error) {
  KVClientLog::Trace(1, "OnConnectFaild");
  m_heartBeat->Stop();
  if (CKVMonitorClientSpi* spi = m_owner->Spi()) spi->OnFrontDisconnected(error);
  return static_cast<int>(Timings().retryMs);
}

int TcpHandler::OnDisConnect(Kelvo_SocketAddr* peer, int error) {
  KVClientLog::Trace(1, "OnDisConnect");
  m_heartBeat->Stop();
  // The owner handles the loss before the callback runs, so the user's code is called after that
  // work.
  m_owner->OnConnectionLost();
  if (CKVMonitorClientSpi* spi = m_owner->Spi()) spi->OnFrontDisconnected(KVMonitorDisconnect::ConnectionLost);
  TcpPacketHandler::OnDisConnect(peer, error);
  // After a rejected header the engine does not connect again: the library
  // does it itself, on the same front, after the usual delay.
  if (m_protocolFault.exchange(false)) m_heartBeat->ScheduleReconnect(Timings().retryMs);
  return static_cast<int>(Timings().retryMs);
}
