/*
 * Keeps the content in memory in a write-mode buffer that grows when full, and edits it in place.
 * m_position marks the end of the content, so each edit moves position and free count together.
 */
#include "StringBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

StringBuffer::StringBuffer(int32_t capacity) : StreamBuffer(WriteMode, capacity) { m_lineFlush = 1; }

StringBuffer::~StringBuffer() = default;

int StringBuffer::MakeRoom(int32_t wanted) {
  Grow(std::max(wanted, 256));
  return m_count;
}

void StringBuffer::Clear() {
  StreamBuffer::Clear();
  m_quoteMark = 0;
}

int StringBuffer::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = Format(format, args);
  va_end(args);
  return n;
}

char* StringBuffer::OpenGap(int32_t pos, int32_t n) {
  const int32_t length = Length();
  if (n <= 0) return m_start + pos;
  if (m_count < n && Reserve(n) < n) return nullptr;
  // The ranges may overlap, hence memmove. Opening 2 bytes at 1 in "abc" moves "bc" to offset 3
  // and makes the length 5. Addresses are computed after Reserve, which may move the block.
  std::memmove(m_start + pos + n, m_start + pos, static_cast<size_t>(length - pos));
  Advance(n);
  return m_start + pos;
}

void StringBuffer::Erase(int32_t pos, int32_t n) {
  const int32_t length = Length();
  std::memmove(m_start + pos, m_start + pos + n, static_cast<size_t>(length - pos - n));
  Advance(-n);
}

void StringBuffer::SetLength(int32_t n) {
  m_position = m_start + n;
  m_count = m_capacity - n;
}

void StringBuffer::Swap(StringBuffer& other) {
  std::swap(m_start, other.m_start);
  std::swap(m_capacity, other.m_capacity);
  std::swap(m_position, other.m_position);
  std::swap(m_count, other.m_count);
  std::swap(m_lastByte, other.m_lastByte);
}
