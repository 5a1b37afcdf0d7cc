/*
 * Cuts a received byte stream into messages, keeping one header and one body buffer between calls.
 * Offer picks where the next bytes go, and Taken must report them before the next Offer, since
 * both work on the same state flags. Taken checks a finished header, makes room for its body, then
 * counts pieces until the sink can get the whole message.
 */
#include "PduFramer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Kelvo_KernelDebug.h"

PduFramer::PduFramer(const Policy& policy)
    : m_policy(policy),
      m_body(static_cast<char*>(std::malloc(static_cast<size_t>(policy.bufferSize) + 1))),
      m_bodyCapacity(policy.bufferSize) {
  if (m_body == nullptr) throw std::bad_alloc();
}

PduFramer::~PduFramer() { std::free(m_body); }

void PduFramer::Shrink() {
  if (m_bodyCapacity == m_policy.bufferSize) return;
  char* small = static_cast<char*>(std::realloc(m_body, static_cast<size_t>(m_policy.bufferSize) + 1));
  if (small == nullptr) return;  // keeps the larger buffer
  m_body = small;
  m_bodyCapacity = m_policy.bufferSize;
}

void PduFramer::Reset() {
  m_readingBody = false;
  m_headerComplete = false;
  m_bodyReceived = 0;
  m_header.bodyLength = 0;
  Shrink();
}

void* PduFramer::Offer(long& len) {
  if (!m_readingBody) {
    if (len < static_cast<long>(KelvoPdu::HeaderSize)) {
      len = 0;
      return nullptr;
    }
    len = KelvoPdu::HeaderSize;
    // Set before the header bytes are in; m_headerComplete makes the next Taken treat them as a
    // header, not as body.
    m_readingBody = true;
    m_headerComplete = true;
    return &m_header;
  }
  // A body that does not fit (a buffer that does not grow) is read over the
  // buffer's start.
  const bool fits = m_header.bodyLength <= m_bodyCapacity;
  const uint32_t at = fits ? m_bodyReceived : 0;
  // With capacity 100, a 250-byte body and 200 received, at is 0 and wanted is 50, so the read
  // stops where the next header starts.
  const uint32_t wanted = std::min(m_header.bodyLength - m_bodyReceived, m_bodyCapacity - at);
  len = std::min<long>(len, wanted);
  return m_body + at;
}

int PduFramer::Fault() {
  Reset();
  return -1;
}

int PduFramer::Taken(long len, Sink& sink) {
  if (m_headerComplete) {
    m_headerComplete = false;
    m_bodyReceived = 0;
    if (sink.AcceptHeader(m_header) < 0) return Fault();
    const uint32_t length = m_header.bodyLength;
    // Lengths of 2^31 and more, or beyond the cap, cannot be a message of ours.
    if (length > m_policy.maxBodyLength) {
      Kelvo_KernelDebugLog(1, "<error> KelvoPdu body length %u over %u, messageid = [0x%08x]", length,
                           m_policy.maxBodyLength, m_header.messageId);
      return Fault();
    }
    if (length > m_bodyCapacity) {
      if (!m_policy.growForLongBodies) {
        sink.OnLongBody(m_header);
      } else {
        // A failed realloc leaves m_body valid, so the member is replaced only on success.
        char* grown = static_cast<char*>(std::realloc(m_body, static_cast<size_t>(length) + 1));
        if (grown == nullptr) {
          Kelvo_KernelDebugLog(1, "<error> KelvoPdu no memory for a body of %u bytes", length);
          return Fault();
        }
        m_body = grown;
        m_bodyCapacity = length;
      }
    }
    // An empty body leaves nothing to offer, so the message is finished here.
    if (length == 0) {
      m_readingBody = false;
      m_body[0] = '\0';
      sink.OnMessage(m_header, m_body, 0);
    }
    return 0;
  }
  // Dropped bytes count too; that is how the end of an overlong body is found.
  m_bodyReceived += static_cast<uint32_t>(len);
  if (m_bodyReceived < m_header.bodyLength) return 0;
  m_readingBody = false;
  m_bodyReceived = 0;
  const uint32_t length = m_header.bodyLength;
  if (length > m_bodyCapacity) return 0;  // dropped
  // Fits even when length equals m_bodyCapacity, because each allocation has one extra byte.
  m_body[length] = '\0';  // a text body always ends
  sink.OnMessage(m_header, m_body, length);
  // A buffer grown for a rare large message is not kept.
  if (m_bodyCapacity > m_policy.keptCapacity) Shrink();
  return 0;
}
