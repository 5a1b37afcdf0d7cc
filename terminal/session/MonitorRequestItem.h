#pragma once
// One queued risk-server request: its kind, the caller's request id and a
// heap copy of the request record (none for the valuation-model query).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Kelvo_QueueObject.h"
#include "MonitorRequestKind.h"

class MonitorRequestItem : public Kelvo_QueueObject {
 public:
  // Copies size bytes of record into a zeroed payload of payloadSize bytes
  // (at least size); a null record or size 0 leaves the payload zero.
  MonitorRequestItem(MonitorRequestKind kind, int requestId, const void* record, size_t size, size_t payloadSize);
  MonitorRequestItem(MonitorRequestKind kind, int requestId, const void* record, size_t size)
      : MonitorRequestItem(kind, requestId, record, size, size) {}
  ~MonitorRequestItem() override = default;

  MonitorRequestKind GetKind() const { return m_kind; }
  int GetRequestID() const { return m_nRequestID; }
  // Null for an item without payload.
  unsigned char* GetPayload() const { return m_payload.get(); }
  size_t GetPayloadSize() const { return m_nPayloadSize; }
  // The same kind with the same payload bytes.
  bool SameRequestAs(const MonitorRequestItem& other) const;
  // How many logins had been accepted when it was queued.
  int GetLoginCount() const { return m_nLoginCount; }
  void SetLoginCount(int count) { m_nLoginCount = count; }

 private:
  MonitorRequestKind m_kind;
  int m_nRequestID;
  std::unique_ptr<unsigned char[]> m_payload;
  size_t m_nPayloadSize;
  int m_nLoginCount = 0;
};
