#pragma once
// One post order of the cache centre: the window, the message and what goes
// with it. The record is owned by the item until it is posted; an item
// deleted unposted (stop, shutdown, failed post) frees its record with it.
#include <cstdint>

#include "Kelvo_QueueObject.h"
#include "WndHandle.h"
#include "WndPayload.h"

class TradeCacheItem : public Kelvo_QueueObject {
 public:
  enum Kind : int { Post = 0, NewDay = 1 };

  TradeCacheItem(int kind, WndHandle wnd, uint32_t message, intptr_t wParam, intptr_t lParam, WndPayload record)
      : m_nKind(kind), m_hWnd(wnd), m_nMessage(message), m_wParam(wParam), m_lParam(lParam),
        m_record(std::move(record)) {}
  ~TradeCacheItem() override = default;

  int m_nKind;
  WndHandle m_hWnd;
  uint32_t m_nMessage;  // 1025 to 1244
  intptr_t m_wParam;
  intptr_t m_lParam;    // as a rule the answer's request id, or 0
  WndPayload m_record;
};
