/*
 * Turns strings and integers into 32-bit hash values, with the long and short overloads forwarding
 * to the int forms.
 */
#include "Kelvo_Hash.h"

// "ab" gives 97 * 33 + 98 = 3299. The explicit signed char keeps results equal on platforms where
// plain char is unsigned.
uint32_t Kelvo_HashKey(const char* text) {
  uint32_t h = 0;
  if (text == nullptr) return 0;
  for (const signed char* p = reinterpret_cast<const signed char*>(text); *p != 0; ++p) {
    h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(*p));
  }
  return h;
}

uint32_t Kelvo_HashKeyNocase(const char* text) {
  uint32_t h = 0;
  if (text == nullptr) return 0;
  for (const signed char* p = reinterpret_cast<const signed char*>(text); *p != 0; ++p) {
    int32_t c = *p;
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    h = h * 33u + static_cast<uint32_t>(c);
  }
  return h;
}

uint32_t Kelvo_HashKey(long value) { return Kelvo_HashKey(static_cast<int>(value)); }
// The signed shift copies the sign bit: -1 gives 0xFFFFFFFF, while the unsigned overload turns
// 0xFFFFFFFF into 0x0FFFFFFF.
uint32_t Kelvo_HashKey(int value) { return static_cast<uint32_t>(static_cast<int32_t>(value) >> 4); }
uint32_t Kelvo_HashKey(unsigned long value) { return Kelvo_HashKey(static_cast<unsigned int>(value)); }
uint32_t Kelvo_HashKey(unsigned int value) { return static_cast<uint32_t>(value) >> 4; }
uint32_t Kelvo_HashKey(short value) { return Kelvo_HashKey(static_cast<int>(value)); }
uint32_t Kelvo_HashKey(unsigned short value) { return Kelvo_HashKey(static_cast<unsigned int>(value)); }
