#pragma once
// Growable in-memory byte buffer: the storage of every Kelvo_String.
#include "StreamBuffer.h"

class StringBuffer : public StreamBuffer {
 public:
  explicit StringBuffer(int32_t capacity = 256);
  ~StringBuffer() override;

  int Flush() override { return 1; }
  int Fill() override { return 0; }
  int MakeRoom(int32_t wanted) override;

  // Empties the content and the quote mark.
  void Clear();
  // Variadic form of Format. Characters produced, or -1.
  int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Content editing for Kelvo_String. Positions and counts are checked by the caller.
  // Opens a gap of n bytes at pos (0 <= pos <= length) and returns it, or null.
  char* OpenGap(int32_t pos, int32_t n);
  void Erase(int32_t pos, int32_t n);
  // Keeps the first n bytes (n <= length).
  void SetLength(int32_t n);
  // Exchanges the storage (content and capacity) of two buffers; flags stay.
  void Swap(StringBuffer& other);

  // The quote mark remembered by the INI engine for a value's text.
  char QuoteMark() const { return m_quoteMark; }
  void SetQuoteMark(char mark) { m_quoteMark = mark; }

 private:
  char m_quoteMark = 0;
};
