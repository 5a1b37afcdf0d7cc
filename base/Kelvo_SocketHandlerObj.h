#pragma once
// Common base of the socket handlers. The engine calls AllocBufferForRead
// whenever bytes can be read for the handler.

class Kelvo_SocketHandlerObj {
 public:
  Kelvo_SocketHandlerObj() = default;
  virtual ~Kelvo_SocketHandlerObj();
  Kelvo_SocketHandlerObj(const Kelvo_SocketHandlerObj&) = delete;
  Kelvo_SocketHandlerObj& operator=(const Kelvo_SocketHandlerObj&) = delete;

  // len comes in as the number of bytes on offer; see the subclasses.
  virtual void* AllocBufferForRead(long& len) = 0;
};
