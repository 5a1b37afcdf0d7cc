#pragma once
// A window message the cache centre posted: acknowledged to it first, before
// any test of the message, also when its record is then dropped (else the
// cache centre holds every further message for 5 seconds).
#include <memory>

#include "WndMessage.h"

class CTradeCacheCenter;

// SetNeedSend of the message on the cache centre (the application's when
// null; nothing when there is none).
void AcknowledgeCacheMessage(const WndMessage& message, CTradeCacheCenter* cacheCenter = nullptr);

// Acknowledges, then hands over the record when it is a T (null otherwise:
// the payload then frees what it holds with the message).
template <class T>
std::unique_ptr<T> TakeCacheRecord(WndMessage& message, CTradeCacheCenter* cacheCenter = nullptr) {
  AcknowledgeCacheMessage(message, cacheCenter);
  return message.record.Take<T>();
}
