/*
 * Holds a queued request as an owned, zero-padded copy of the caller's record and compares two
 * requests by kind and payload bytes; request id and login count play no part.
 */
#include "MonitorRequestItem.h"

#include <algorithm>
#include <cstring>

MonitorRequestItem::MonitorRequestItem(MonitorRequestKind kind, int requestId, const void* record, size_t size,
                                       size_t payloadSize)
    : m_kind(kind), m_nRequestID(requestId), m_nPayloadSize(std::max(size, payloadSize)) {
  if (m_nPayloadSize == 0) return;
  m_payload = std::make_unique<unsigned char[]>(m_nPayloadSize);  // zeroed
  if (record != nullptr && size > 0) std::memcpy(m_payload.get(), record, size);
}

bool MonitorRequestItem::SameRequestAs(const MonitorRequestItem& other) const {
  if (m_kind != other.m_kind || m_nPayloadSize != other.m_nPayloadSize) return false;
  // Two items without payload match on kind alone; their null pointers never reach memcmp.
  return m_nPayloadSize == 0 || std::memcmp(m_payload.get(), other.m_payload.get(), m_nPayloadSize) == 0;
}
