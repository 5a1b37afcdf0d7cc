#pragma once
// Receive-side framing of the KelvoPdu protocols: a 24-byte header, only ever
// read whole, then the body it announces, read in pieces as it arrives. The
// socket engine's handler calls Offer from AllocBufferForRead and Taken from
// OnDataOk, one call at a time for the connection (its engine thread); each
// protocol gives its own Policy and its Sink.
#include <cstdint>

#include "KelvoPduHeader.h"

class PduFramer {
 public:
  struct Policy {
    uint32_t bufferSize;     // the body buffer to start with
    // True: the buffer grows for a longer body, up to maxBodyLength. False: a
    // longer body is read over the buffer's start and dropped.
    bool growForLongBodies;
    uint32_t maxBodyLength;  // a longer announced body is a protocol fault
    uint32_t keptCapacity;   // a grown buffer up to this size is kept for the next long message
  };

  class Sink {
   public:
    virtual ~Sink() = default;
    // 0 accepts the header, a negative value makes it a protocol fault.
    virtual int AcceptHeader(const KelvoPduHeader& header) = 0;
    // One complete message; body (length bytes, then a NUL) lives during the call only.
    virtual void OnMessage(const KelvoPduHeader& header, char* body, uint32_t length) = 0;
    // A body that does not fit and is being dropped (buffers that do not grow).
    virtual void OnLongBody(const KelvoPduHeader&) {}
  };

  explicit PduFramer(const Policy& policy);
  ~PduFramer();
  PduFramer(const PduFramer&) = delete;
  PduFramer& operator=(const PduFramer&) = delete;

  // AllocBufferForRead: len is the offer in and the block wanted out (0: wait for more).
  void* Offer(long& len);
  // OnDataOk with the len bytes of the block last offered: 0, or -1 for a
  // protocol fault, after which the connection must end.
  int Taken(long len, Sink& sink);
  // Back to waiting for a header, a grown buffer given back (connect, disconnect).
  void Reset();

  // The header of the message being read or delivered last.
  const KelvoPduHeader& Header() const { return m_header; }
  // Bytes the body buffer holds now, before its NUL.
  uint32_t BodyCapacity() const { return m_bodyCapacity; }

 private:
  // A fault of the header just read: logged, the state reset.
  int Fault();
  void Shrink();

  const Policy m_policy;
  KelvoPduHeader m_header{};
  char* m_body;  // m_bodyCapacity + 1 bytes
  uint32_t m_bodyCapacity;
  uint32_t m_bodyReceived = 0;
  bool m_readingBody = false;
  bool m_headerComplete = false;
};
