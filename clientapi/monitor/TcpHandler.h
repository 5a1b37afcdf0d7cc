#pragma once
// The connection of one API object to the risk server: framing (from
// TcpPacketHandler), the heartbeat, connection events, and the dispatch of
// every received message to the registered callbacks.
#include <atomic>
#include <cstdint>

#include "InvestorMoneyUnZip.h"
#include "KVMonitorRecords.h"
#include "MonitorTimings.h"
#include "TcpPacketHandler.h"

class CHeartBeat;
class Kelvo_String;
class KVMoniterClient;

class TcpHandler : public TcpPacketHandler {
 public:
  static constexpr uint32_t ErrorSize = 88;
  // The largest record of the dispatch table, which copies records into a buffer of this size.
  static constexpr uint32_t CopySize = 1088;

  explicit TcpHandler(KVMoniterClient* owner);
  ~TcpHandler() override;

  void OnConnectOk(Kelvo_SocketAddr* peer, int isClient) override;
  int OnConnectFaild(Kelvo_SocketAddr* peer, int error) override;
  int OnDisConnect(Kelvo_SocketAddr* peer, int error) override;
  void OnPacket(const KelvoPduHeader& header, char* body, uint32_t bodyLength) override;
  int CheckVersion(const KelvoPduHeader& header) override;

  // SendData, restarting the idle wait when the packet was taken or there is
  // no connection. The caller frees a packet that is still set afterwards.
  int SendPacket(Kelvo_String*& packet);
  // One message with a body: the callbacks it makes.
  void HandleMessage(const KelvoPduHeader& header, char* body);

  // Stops the heartbeat for good and closes the connection.
  void Shutdown();

  CHeartBeat* HeartBeat() { return m_heartBeat; }
  KVMoniterClient* Owner() { return m_owner; }
  const MonitorTimings& Timings() const;

 protected:
  void OnProtocolFault() override;

 private:
  // Callback delivery, one routine per rule of the dispatch table.
  struct Dispatch;
  friend struct Dispatch;

  CHeartBeat* m_heartBeat;
  KVMoniterClient* m_owner;
  InvestorMoneyUnZip m_unzip;
  // Zero-filled copies of records that arrive shorter or longer than the
  // callback's record; one NUL byte follows the largest record. Like m_info
  // and m_unzip, used only by the engine thread serving the connection, for
  // the one message it dispatches; owned by the handler.
  alignas(8) char m_copy[CopySize + 8];
  RspInfoField m_info;  // an error block that arrived at an odd offset
  std::atomic<bool> m_protocolFault;
};
