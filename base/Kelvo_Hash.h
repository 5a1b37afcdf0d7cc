#pragma once
// Hash functions of every hashed container of the system. All arithmetic wraps
// modulo 2^32. Integer hashes drop the low four bits, so 16k .. 16k+15 share a
// value; a container takes hash modulo its bucket count.
#include <cstdint>

// h = h * 33 + c over the bytes, each taken as a signed byte. NULL gives 0.
uint32_t Kelvo_HashKey(const char* text);
// The same over the lower-case form of each byte; only ASCII A..Z are folded.
uint32_t Kelvo_HashKeyNocase(const char* text);

// A long keeps its own overload; it is hashed as the 4 bytes it is stored as.
uint32_t Kelvo_HashKey(long value);
uint32_t Kelvo_HashKey(int value);
uint32_t Kelvo_HashKey(unsigned long value);
uint32_t Kelvo_HashKey(unsigned int value);
uint32_t Kelvo_HashKey(short value);
uint32_t Kelvo_HashKey(unsigned short value);
