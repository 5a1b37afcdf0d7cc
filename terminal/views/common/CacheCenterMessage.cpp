/*
 * Falls back on the application's cache centre when given none, then passes it the message's id.
 */
#include "CacheCenterMessage.h"

#include "CTradeCacheCenter.h"
#include "SessionObjects.h"

void AcknowledgeCacheMessage(const WndMessage& message, CTradeCacheCenter* cacheCenter) {
  if (cacheCenter == nullptr) cacheCenter = GetAppCacheCenter();
  if (cacheCenter != nullptr) cacheCenter->SetNeedSend(message.message);
}
