/*
 * Keeps bytes in one growable heap block and moves a single position through it, either appending
 * or consuming depending on the mode. The signed m_count carries the state: when writing it is the
 * free bytes after the position, when reading it is minus the number of unread bytes, so zero
 * means full or drained. Puts call MakeRoom at zero and gets call Fill, and the typed and run
 * calls are layered on those byte paths. Growing moves the block, so pointers from Text hold only
 * until then.
 */
#include "StreamBuffer.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int32_t kDefaultCapacity = 512;
constexpr int32_t kGrowStep = 256;
}  // namespace

StreamBuffer::StreamBuffer(int mode, int32_t capacity) : m_mode(static_cast<uint8_t>(mode)) {
  if (capacity <= 0) capacity = kDefaultCapacity;
  // One byte more than the capacity, so a terminating NUL always fits.
  m_start = static_cast<char*>(std::malloc(static_cast<size_t>(capacity) + 1));
  // Without memory the buffer points at a shared static byte. Capacity 0 marks it as not owned,
  // which is why the destructor and Grow free only when the capacity is above 0.
  if (m_start == nullptr) {
    static char empty[1];
    m_start = empty;
    capacity = 0;
  } else {
    m_start[0] = 0;
  }
  m_capacity = capacity;
  m_position = m_start;
  m_count = m_mode == WriteMode ? m_capacity : 0;
}

StreamBuffer::~StreamBuffer() {
  if (m_capacity > 0) std::free(m_start);
}

int StreamBuffer::PutByte(int byte) {
  if (m_count <= 0) {
    int r = MakeRoom(1);
    // MakeRoom's 0 or negative result is shifted down by one, so a failure is always negative and
    // never looks like a stored byte 0.
    if (r < 1) return r - 1;
  }
  *m_position++ = static_cast<char>(byte);
  --m_count;
  m_lastByte = static_cast<uint8_t>(byte);
  if (m_lastByte == '\n' && m_lineFlush) {
    int r = Flush();
    if (r < 1) return r - 1;
    return 10;
  }
  return m_lastByte;
}

// A negative n means data is NUL-terminated. On failure the result is MakeRoom's code, though
// chunks already copied stay in the buffer.
int32_t StreamBuffer::WriteBytes(const void* data, int32_t n) {
  if (data == nullptr) return 0;
  const char* bytes = static_cast<const char*>(data);
  if (n < 0) n = static_cast<int32_t>(std::strlen(bytes));
  if (n == 0 || TryAppend(bytes, n)) return n;
  int32_t written = 0;
  while (written < n) {
    if (m_count <= 0) {
      int r = MakeRoom(n - written);
      if (r <= 0) {
        m_lastByte = 0;
        return r;
      }
    }
    int32_t chunk = std::min(m_count, n - written);
    std::memcpy(m_position, bytes + written, static_cast<size_t>(chunk));
    Advance(chunk);
    written += chunk;
  }
  if (n > 0) m_lastByte = static_cast<uint8_t>(bytes[n - 1]);
  return written;
}

int StreamBuffer::WriteValue(const void* value, int size) {
  if (size != 2 && size != 4 && size != 8) return -1;
  const unsigned char* bytes = static_cast<const unsigned char*>(value);
  const bool reverse = m_networkOrder && std::endian::native == std::endian::little;
  for (int i = 0; i < size; ++i) {
    if (PutByte(bytes[reverse ? size - 1 - i : i]) < 0) return -1;
  }
  return size;
}

int StreamBuffer::ReadValue(void* out, int size) {
  if (size != 2 && size != 4 && size != 8) return -1;
  // Gathered here first, so out is untouched when the input ends early; the bytes read by then
  // remain consumed.
  unsigned char bytes[8];
  for (int i = 0; i < size; ++i) {
    int c = GetByte();
    if (c < 0) return -1;
    bytes[i] = static_cast<unsigned char>(c);
  }
  unsigned char* target = static_cast<unsigned char*>(out);
  const bool reverse = m_networkOrder && std::endian::native == std::endian::little;
  for (int i = 0; i < size; ++i) target[i] = bytes[reverse ? size - 1 - i : i];
  return size;
}

int32_t StreamBuffer::Reserve(int32_t n) {
  if (n <= 0) return -1;
  auto freeBytes = [this] {
    return m_mode == WriteMode ? m_count
                               : m_capacity - static_cast<int32_t>(m_position - m_start) - Unread();
  };
  // With 4 bytes free and n = 10 the shortfall is 6, raised to 256. The result can still be below
  // n if Grow fails.
  int32_t shortfall = n - freeBytes();
  if (shortfall > 0) Grow(std::max(shortfall, kGrowStep));
  return freeBytes();
}

int StreamBuffer::Grow(int32_t n) {
  // At least 256 bytes and at least half the capacity, so that appends stay
  // linear in the bytes moved.
  int64_t step = std::max<int64_t>({n, kGrowStep, m_capacity / 2});
  int64_t capacity = m_capacity + step;
  // Leaves space for the extra NUL byte within int32_t.
  if (capacity > INT32_MAX - 1) return 0;
  char* block = static_cast<char*>(std::malloc(static_cast<size_t>(capacity) + 1));
  if (block == nullptr) return 0;
  // Taken as an offset because the position must be rebuilt in the new block.
  const int32_t offset = static_cast<int32_t>(m_position - m_start);
  const int32_t used = offset + Unread();
  std::memcpy(block, m_start, static_cast<size_t>(used));
  block[used] = 0;
  if (m_capacity > 0) std::free(m_start);
  m_start = block;
  m_capacity = static_cast<int32_t>(capacity);
  m_position = m_start + offset;
  if (m_mode == WriteMode) m_count = m_capacity - offset;
  return 1;
}

int32_t StreamBuffer::Skip(int32_t n) {
  if (m_mode == ReadMode) {
    int32_t drop = n < 1 ? Unread() : std::min(n, Unread());
    m_position += drop;
    m_count += drop;
    return drop;
  }
  // When writing, this claims bytes already placed after the position: n of them, or those up to
  // the first NUL when n < 1.
  int32_t step;
  if (n >= 1) {
    step = std::min(n, m_count);
  } else {
    const void* nul = std::memchr(m_position, 0, static_cast<size_t>(m_count));
    step = nul ? static_cast<int32_t>(static_cast<const char*>(nul) - m_position) : m_count;
  }
  if (step > 0) {
    Advance(step);
    m_lastByte = static_cast<uint8_t>(m_position[-1]);
  }
  return step;
}

int StreamBuffer::GetByte() {
  if (m_count >= 0) {
    int r = Fill();
    if (r < 1) return r - 1;
    if (m_count >= 0) return -1;
  }
  ++m_count;
  return static_cast<unsigned char>(*m_position++);
}

void StreamBuffer::Clear() {
  m_position = m_start;
  m_count = m_mode == WriteMode ? m_capacity : 0;
  m_start[0] = 0;
}

void StreamBuffer::Terminate() {
  if (m_mode == WriteMode) {
    // If growing fails, the NUL goes into the spare byte beyond the capacity. The position stays
    // put, so the next write overwrites it.
    if (m_count <= 0) Grow(kGrowStep);
    if (m_capacity > 0) *m_position = 0;
  } else {
    m_position[Unread()] = 0;
  }
}

char* StreamBuffer::Text() {
  Terminate();
  return m_start;
}

int StreamBuffer::WriteRun(const char* data, int32_t n) {
  if (!m_lineFlush) return WriteBytes(data, n) == n ? n : -1;
  const char* end = data + n;
  while (data < end) {
    // With line flushing, "ab\ncd" is stored as "ab\n", flushed, then "cd" stays buffered.
    const char* lineFeed = static_cast<const char*>(std::memchr(data, '\n', static_cast<size_t>(end - data)));
    const char* stop = lineFeed ? lineFeed + 1 : end;
    int32_t length = static_cast<int32_t>(stop - data);
    if (WriteBytes(data, length) != length) return -1;
    if (lineFeed && Flush() < 1) return -1;
    data = stop;
  }
  return n;
}
