#pragma once
// A TCP listener on a Server engine of its own. Every accepted connection goes
// to the client handler that OnAccept returns. A subclass calls Close in its
// own destructor, so that OnAccept never runs on a half-destroyed object.
#include <cstdint>

#include "Kelvo_SocketAddr.h"
#include "Kelvo_SocketHandlerObj.h"

class Kelvo_SocketManagerHelper;
class Kelvo_TcpClientHandler;

class Kelvo_TcpServerHandler : public Kelvo_SocketHandlerObj {
 public:
  Kelvo_TcpServerHandler();
  ~Kelvo_TcpServerHandler() override;

 private:
  // A listener never reads.
  void* AllocBufferForRead(long& len) override;

 public:
  // On the server engine's transfer thread, for each accepted connection: the
  // handler to serve it, or null to refuse it (the engine closes it). The
  // handler stays the program's: the engine binds it to this engine and the
  // connection's id, sets its addresses and calls its OnConnectOk(peer, 0).
  virtual Kelvo_TcpClientHandler* OnAccept(Kelvo_SocketAddr* peer) = 0;

  // The listener's id, 0 when already listening or on failure. An empty host
  // listens on every local address; port 0 takes a free port, which
  // GetLocalAddr then shows.
  uint32_t Listen(const char* host, int port);
  // Ends the listener; connections already accepted stay open.
  void Close();
  // The listen address.
  Kelvo_SocketAddr* GetLocalAddr();

 private:
  struct Private;
  Private* m_private;
};
