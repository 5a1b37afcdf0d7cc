#pragma once
// One posted window message: the window, its number (1025 to 1244 for the
// terminal's own messages, WndMessageIds.h), two integers and the record.
#include <cstdint>

#include "WndHandle.h"
#include "WndPayload.h"

struct WndMessage {
  WndHandle wnd = 0;
  uint32_t message = 0;
  intptr_t wParam = 0;
  intptr_t lParam = 0;
  WndPayload record;  // owned; the handler takes it with record.Take<T>()
};
