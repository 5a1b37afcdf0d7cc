#pragma once
// Receive-side framing of the risk server's messages (PduFramer): a 24-byte
// header, then the body it announces. A body is read in pieces into a buffer
// of 8,192 bytes that grows for a longer body up to MaxBodyLength. A message
// is handed to OnPacket once its body is complete.
#include <cstdint>

#include "KelvoPduHeader.h"
#include "Kelvo_TcpClientHandler.h"
#include "PduFramer.h"

class TcpPacketHandler : public Kelvo_TcpClientHandler {
 public:
  static constexpr uint32_t BodyBufferSize = 8192;
  // A longer announced body is a protocol fault: the connection ends.
  static constexpr uint32_t MaxBodyLength = 16u * 1024u * 1024u;
  // A body buffer grown up to this size is kept for the next long message.
  static constexpr uint32_t KeptBodyCapacity = 1024u * 1024u;

  TcpPacketHandler();
  ~TcpPacketHandler() override;

  void* AllocBufferForRead(long& len) override;
  void OnConnectOk(Kelvo_SocketAddr* peer, int isClient) override;
  int OnConnectFaild(Kelvo_SocketAddr* peer, int error) override;
  int OnDisConnect(Kelvo_SocketAddr* peer, int error) override;
  int OnDataOk(void* data, long len) override;
  // One complete message; body is valid during the call only.
  virtual void OnPacket(const KelvoPduHeader& header, char* body, uint32_t bodyLength) = 0;
  // 0 accepts the header, a negative value rejects it and ends the connection.
  virtual int CheckVersion(const KelvoPduHeader& header) = 0;

 protected:
  // Back to waiting for a header; a grown buffer is given back.
  void ResetReceiveState();
  // Called before OnDataOk answers -1 for a rejected header or body length.
  virtual void OnProtocolFault() {}

 private:
  // The framer's view of this handler: the version check and the messages.
  class FramingSink : public PduFramer::Sink {
   public:
    explicit FramingSink(TcpPacketHandler& handler) : m_handler(handler) {}
    int AcceptHeader(const KelvoPduHeader& header) override { return m_handler.CheckVersion(header); }
    void OnMessage(const KelvoPduHeader& header, char* body, uint32_t length) override {
      m_handler.OnPacket(header, body, length);
    }

   private:
    TcpPacketHandler& m_handler;
  };

  PduFramer m_framer;
  FramingSink m_sink{*this};
};
