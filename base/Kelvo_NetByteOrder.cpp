/*
 * Converts numbers between the host's memory layout and a big-endian buffer. Every overload ends
 * in stNB_Put, which copies byte by byte, so the buffer needs no alignment but must have room for
 * the whole value.
 */
#include "Kelvo_NetByteOrder.h"

#include <bit>
#include <cstdint>

namespace {

// Worked out by the compiler, so it is the same for every caller.
constexpr bool kHostIsBigEndian = std::endian::native == std::endian::big;

template <typename T>
unsigned long Put(char* buf, const T& value) {
  return stNB_Put(buf, reinterpret_cast<const char*>(&value), sizeof value);
}

// Reversing bytes is its own inverse, so reading uses the same copy as writing with source and
// target exchanged.
template <typename T>
unsigned long Get(const char* buf, T& value) {
  return stNB_Put(reinterpret_cast<char*>(&value), buf, sizeof value);
}

}  // namespace

unsigned long stNB_Put(char* dst, const char* src, unsigned long n) {
  if (dst == nullptr || src == nullptr) return 0;
  // On a little-endian host the short 0x1234 lies in memory as 34 12 and is written as 12 34. The
  // two ranges must not overlap, since a reversed copy would overwrite bytes it has yet to read.
  for (unsigned long i = 0; i < n; ++i) dst[i] = kHostIsBigEndian ? src[i] : src[n - 1 - i];
  return n;
}

unsigned long NB_ToBuf(char* buf, short value) { return Put(buf, value); }
unsigned long NB_ToBuf(char* buf, unsigned short value) { return Put(buf, value); }
unsigned long NB_ToBuf(char* buf, int value) { return Put(buf, value); }
unsigned long NB_ToBuf(char* buf, unsigned int value) { return Put(buf, value); }
// A long can be 8 bytes wide, so the cast fixes the stored width at 4; only the low 32 bits
// survive.
unsigned long NB_ToBuf(char* buf, long value) { return Put(buf, static_cast<int32_t>(value)); }
unsigned long NB_ToBuf(char* buf, unsigned long value) { return Put(buf, static_cast<uint32_t>(value)); }
unsigned long NB_ToBuf(char* buf, float value) { return Put(buf, value); }
unsigned long NB_ToBuf(char* buf, double value) { return Put(buf, value); }

unsigned long NB_ToValue(const char* buf, short& value) { return Get(buf, value); }
unsigned long NB_ToValue(const char* buf, unsigned short& value) { return Get(buf, value); }
unsigned long NB_ToValue(const char* buf, int& value) { return Get(buf, value); }
unsigned long NB_ToValue(const char* buf, unsigned int& value) { return Get(buf, value); }
unsigned long NB_ToValue(const char* buf, float& value) { return Get(buf, value); }
unsigned long NB_ToValue(const char* buf, double& value) { return Get(buf, value); }

unsigned long NB_ToValue(const char* buf, long& value) {
  // Starting from 0 means that a null buffer sets value to 0, whereas the overloads above leave it
  // untouched. The signed type extends the sign: FF FF FF FE gives -2.
  int32_t v = 0;
  const unsigned long n = Get(buf, v);
  value = v;
  return n;
}

unsigned long NB_ToValue(const char* buf, unsigned long& value) {
  // Unsigned, so the same four bytes FF FF FF FE give 4294967294 here.
  uint32_t v = 0;
  const unsigned long n = Get(buf, v);
  value = v;
  return n;
}
