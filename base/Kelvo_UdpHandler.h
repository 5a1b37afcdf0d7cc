#pragma once
// A datagram socket served by the process's Client engine, optionally a
// member of one multicast group. Callbacks run on the engine's transfer thread.
// A subclass calls Close in its own destructor.
#include <cstdarg>
#include <cstdint>

#include "Kelvo_SocketAddr.h"
#include "Kelvo_SocketHandlerObj.h"

class Kelvo_SocketManagerHelper;
class MP_SocketManager;

class Kelvo_UdpHandler : public Kelvo_SocketHandlerObj {
 public:
  Kelvo_UdpHandler();
  ~Kelvo_UdpHandler() override;

  // len comes in as the size of the next datagram: return a buffer and set len
  // to the bytes to take (the rest of the datagram is lost), or 0 to leave the
  // datagram queued this time. A null buffer stops the reception.
  void* AllocBufferForRead(long& len) override = 0;
  // One datagram with its sender and this handler's local address, both valid
  // during the call only. A negative result stops the reception; the socket
  // stays open until Close.
  virtual int OnDataFrom(void* data, int len, Kelvo_SocketAddr* from, Kelvo_SocketAddr* local) = 0;

  // The socket's id, 0 when already open or on failure. With a host or a
  // non-zero port the socket is bound there; GetLocalAddr shows a chosen port.
  uint32_t Open(const char* host, int port);
  // As Open, with a socket that joins multicast groups (address reuse on).
  uint32_t OpenBroadCastPort(const char* host, int port);
  void Close();
  // -1 when not open; otherwise the result of sending one datagram to to.
  int SendData(Kelvo_SocketAddr* to, const char* data, int len);
  int Printf(Kelvo_SocketAddr* to, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  int vPrintf(Kelvo_SocketAddr* to, const char* fmt, va_list args) __attribute__((format(printf, 3, 0)));
  void EnableBroadcast(int on);
  // Joins the group (dotted IPv4 text) for sending and receiving. The handler
  // keeps one group: a second join replaces the kept one without leaving it.
  void AddBroadcastGroup(const char* group, int port);
  // Leaves the kept group; the socket stays open. group is not used.
  void ExitBroadcastGroup(const char* group);
  Kelvo_SocketAddr* GetLocalAddr();

 private:
  friend class MP_SocketManager;
  uint32_t OpenSocket(const char* host, int port, int multicast);
  // For the engine: the bind address, or null.
  Kelvo_SocketAddr* BindAddr();
  void SetSocket(int sock);

  struct Private;
  Private* m_private;
};
