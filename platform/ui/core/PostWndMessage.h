#pragma once
// The one function through which the terminal posts window messages, from any
// thread, to a window of the process-wide registry (WndSystem). A failed post
// (window 0, never registered or unregistered) is logged as
// "<error> Msg fail [0x%08x]" with the message number at level 1 and returns
// false; the record then stays with the caller.
#include <cstdint>
#include <memory>

#include "WndHandle.h"
#include "WndPayload.h"

bool PostWndMessage(WndHandle wnd, uint32_t message, intptr_t wParam, intptr_t lParam, WndPayload& record);
// A message without a record.
bool PostWndMessage(WndHandle wnd, uint32_t message, intptr_t wParam, intptr_t lParam);

// A message whose record is one heap object: on success the record has moved
// to the receiver; on failure the caller's pointer still owns it.
template <class T>
bool PostWndMessage(WndHandle wnd, uint32_t message, std::unique_ptr<T>& record, intptr_t lParam = 0) {
  WndPayload payload(std::move(record));
  const bool posted = PostWndMessage(wnd, message, 0, lParam, payload);
  if (!posted) record = payload.Take<T>();
  return posted;
}
