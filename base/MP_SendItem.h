#pragma once
// One string waiting in a connection's send queue, with how much of it is sent.
#include <cstdint>

#include "Kelvo_QueueObject.h"

class Kelvo_String;

class MP_SendItem : public Kelvo_QueueObject {
 public:
  // Takes str: deleting the element deletes the string.
  explicit MP_SendItem(Kelvo_String* str);
  ~MP_SendItem() override;

  const char* Rest() const;
  int32_t RestLength() const;
  // n more bytes have gone out; 1 when the whole string is sent.
  int Advance(int32_t n);

 private:
  Kelvo_String* m_string;
  int32_t m_sent = 0;
};
