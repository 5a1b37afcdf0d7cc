/*
 * Tracks how much of one owned string has been sent: Rest and RestLength give the unsent tail,
 * which Advance shortens until nothing remains.
 */
#include "MP_SendItem.h"

#include "Kelvo_String.h"

MP_SendItem::MP_SendItem(Kelvo_String* str) : m_string(str) {}

MP_SendItem::~MP_SendItem() { delete m_string; }

const char* MP_SendItem::Rest() const { return m_string->data() + m_sent; }

int32_t MP_SendItem::RestLength() const { return static_cast<int32_t>(m_string->length()) - m_sent; }

int MP_SendItem::Advance(int32_t n) {
  m_sent += n;
  return m_sent >= static_cast<int32_t>(m_string->length()) ? 1 : 0;
}
