/*
 * Hands messages to the shared window queue and logs the ones it refuses; the overload without a
 * record sends an empty payload down the same path.
 */
#include "PostWndMessage.h"

#include "WndMessageLog.h"
#include "WndMessageQueue.h"
#include "WndSystem.h"

bool PostWndMessage(WndHandle wnd, uint32_t message, intptr_t wParam, intptr_t lParam, WndPayload& record) {
  if (WndSystem::Queue().Post(wnd, message, wParam, lParam, record)) return true;
  WndMessageLogLine(1, "<error> Msg fail [0x%08x]", message);
  return false;
}

bool PostWndMessage(WndHandle wnd, uint32_t message, intptr_t wParam, intptr_t lParam) {
  WndPayload none;
  return PostWndMessage(wnd, message, wParam, lParam, none);
}
