#pragma once
// An outgoing TCP connection served by the process's Client engine, which
// connects again after every failure for as long as the handler asks it to.
// Also the handler of a connection accepted by a Kelvo_TcpServerHandler.
//
// Every callback runs on a thread of the handler's engine, one at a time per
// connection, with the connection's item lock held; a callback may call
// SendData, Printf and Close of its own handler. A subclass calls Close in its
// own destructor, so that no callback runs on a half-destroyed object.
#include <cstdarg>
#include <cstdint>

#include "Kelvo_SocketAddr.h"
#include "Kelvo_SocketHandlerObj.h"

class Kelvo_SocketManagerHelper;
class Kelvo_String;
class MP_SocketManager;

class Kelvo_TcpClientHandler : public Kelvo_SocketHandlerObj {
 public:
  Kelvo_TcpClientHandler();
  ~Kelvo_TcpClientHandler() override;

  // len comes in as the bytes available (held by the engine plus readable).
  // Return a buffer and set len to the block wanted (1 up to the offer): the
  // engine fills it with exactly len bytes and calls OnDataOk. Set len to 0 to
  // wait for more (the engine holds at most 2,048 bytes). A null buffer with
  // len above 0, a block no larger than what the engine holds, or more than
  // 2,048 bytes waiting is a data fault: OnDisConnect(peer, -1).
  void* AllocBufferForRead(long& len) override = 0;
  // The bodies of the next three exist (nothing, -1, -1) and may be called.
  // isClient: 1 for a connection made by Connect, 0 for an accepted one.
  // Sending is allowed from here on; what was handed over before is discarded.
  virtual void OnConnectOk(Kelvo_SocketAddr* peer, int isClient) = 0;
  // One attempt failed with errno error. The delay in ms before the next
  // attempt (0: at the next step), or negative to give up.
  virtual int OnConnectFaild(Kelvo_SocketAddr* peer, int error) = 0;
  // The connection was lost: error is errno, 0 when the peer closed in order,
  // -1 for a data fault. The delay in ms before connecting again, or negative
  // to give up; an accepted connection is never connected again.
  virtual int OnDisConnect(Kelvo_SocketAddr* peer, int error) = 0;
  // A block has arrived; a negative result ends the connection for good.
  virtual int OnDataOk(void* data, long len);

  // Ignored while connected or connecting; otherwise every later connect binds there.
  void InitLocal(const char* host, int port);
  // The connection's id, or 0 when the handler already has one or host is
  // null. The outcome arrives through OnConnectOk or OnConnectFaild. A host
  // that does not resolve is looked up again before every attempt.
  uint32_t Connect(const char* host, int port);
  // Ends the connection without a callback; waits for a running callback.
  void Close();
  // -1 without a connection; len when the engine took the bytes, else 0.
  int SendData(const char* data, int len);
  // -1 without a connection; 1 taken (the engine owns str, str is set to
  // null), 0 refused (str stays the caller's).
  int SendData(Kelvo_String*& str);
  // -1 without a connection; the formatted length when taken, else 0.
  int Printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  int vPrintf(const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));
  Kelvo_SocketAddr* GetPeerAddr();
  Kelvo_SocketAddr* GetLocalAddr();
  // The engine to use; a server engine sets its own for an accepted connection. 1.
  int SetManager(Kelvo_SocketManagerHelper* engine);

 private:
  friend class MP_SocketManager;
  // For the engine: the bind address, or null.
  Kelvo_SocketAddr* BindAddr();
  // For the engine: 1 when the peer address is usable, looking the host up
  // again when it did not resolve before; never the wildcard address.
  int ResolvePeer();
  // For the engine: the connection's id, set before any callback can run.
  void SetId(uint32_t id);

  struct Private;
  Private* m_private;
};
