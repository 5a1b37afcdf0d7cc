#pragma once
// The socket engine as the handlers see it. The order of the virtual
// operations is part of the library's interface.
#include <cstdint>

class Kelvo_String;
class Kelvo_TcpClientHandler;
class Kelvo_TcpServerHandler;
class Kelvo_UdpHandler;

struct SocketManagerKind {
  enum {
    Client = 1,  // one per process, shared by every TCP client handler and UDP handler
    Server = 2,  // one per TCP server handler
  };
};

class Kelvo_SocketManagerHelper {
 public:
  Kelvo_SocketManagerHelper() = default;
  virtual ~Kelvo_SocketManagerHelper();
  Kelvo_SocketManagerHelper(const Kelvo_SocketManagerHelper&) = delete;
  Kelvo_SocketManagerHelper& operator=(const Kelvo_SocketManagerHelper&) = delete;

  // A new client connection for handler: its item id, 0 when no item is free.
  // The outcome arrives later as OnConnectOk or OnConnectFaild.
  virtual uint32_t Connect(Kelvo_TcpClientHandler* handler) = 0;
  // A listening socket on the handler's listen address: its id, 0 on failure.
  virtual uint32_t Listen(Kelvo_TcpServerHandler* handler) = 0;
  // A datagram socket (multicast 1: one that joins groups): its id, 0 on failure.
  virtual uint32_t OpenUdp(Kelvo_UdpHandler* handler, int multicast) = 0;
  // Releases the item of id without a callback; waits for a callback of that
  // item running on another thread. An id that names no item is ignored.
  virtual void Close(uint32_t id) = 0;
  // 1: taken, the engine owns str and sets it to null (an empty string is
  // deleted and counts as taken); 0: refused, str stays the caller's.
  virtual int SendData(uint32_t id, Kelvo_String*& str) = 0;
  virtual void StopThreads() = 0;
  // Set while a server handler holds the engine.
  virtual bool IsReserved() = 0;
  virtual void SetReserved(bool reserved) = 0;
  // A SocketManagerKind value.
  virtual int GetKind() = 0;
  virtual void SetKind(int kind) = 0;
};
