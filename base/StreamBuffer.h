#pragma once
// The byte buffer engine under every text, file and socket stream of the
// library, and its own printf-style formatter.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

class StreamBuffer {
 public:
  enum Mode { ReadMode = 0, WriteMode = 1 };

  virtual ~StreamBuffer();
  // Pushes pending output out; the result is kind-specific (free bytes, 1, or negative).
  virtual int Flush() = 0;
  // Reads more input; unread bytes now buffered, 0 at end of input, negative on failure.
  virtual int Fill() = 0;
  // Called when a write finds no free byte. wanted is how many bytes the caller
  // still has to place (a hint for buffers that grow). Free bytes after, or <= 0.
  virtual int MakeRoom(int32_t wanted) = 0;

  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  // Single-byte write: the byte (0..255), 10 after a line flush, negative on failure.
  int PutByte(int byte);
  // Bulk write; n < 0 writes up to the NUL. Bytes written, or the make-room result <= 0.
  int32_t WriteBytes(const void* data, int32_t n);
  // Appends n bytes when they fit in the free space (write mode); false otherwise.
  bool TryAppend(const char* data, int32_t n) {
    if (n <= 0 || n > m_count) return false;
    std::memcpy(m_position, data, static_cast<size_t>(n));
    Advance(n);
    m_lastByte = static_cast<uint8_t>(data[n - 1]);
    return true;
  }
  // Writes a 2-, 4- or 8-byte value, most significant byte first when the
  // byte-order flag is set, in host order otherwise. size, or -1.
  int WriteValue(const void* value, int size);
  // Makes sure n bytes are free. Free bytes (write mode) or the room after the
  // unread bytes (read mode); -1 for n <= 0.
  int32_t Reserve(int32_t n);
  // Enlarges the block by at least max(n, 256) bytes, keeping content and position. 1 or 0.
  int Grow(int32_t n);
  int32_t Skip(int32_t n);
  // Next unread byte (0..255); -1 end of input, -2 no data ready, -3 error.
  int GetByte();
  // Reads 2, 4 or 8 bytes, reversed when the byte-order flag is set. size, or -1.
  int ReadValue(void* out, int size);
  void Clear();
  void Terminate();
  char* Text();
  int32_t Length() const { return static_cast<int32_t>(m_position - m_start); }

  // Renders format with its arguments at the position. Characters produced, or -1.
  int Format(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

  char* Start() const { return m_start; }
  char* Position() const { return m_position; }
  int32_t Capacity() const { return m_capacity; }
  // Write mode: free bytes after the position. Read mode: minus the unread bytes.
  int32_t Count() const { return m_count; }
  int GetMode() const { return m_mode; }
  int LastByte() const { return m_lastByte; }
  int LineFlush() const { return m_lineFlush; }
  void SetLineFlush(int on) { m_lineFlush = on ? 1 : 0; }
  int NetworkOrder() const { return m_networkOrder; }
  void SetNetworkOrder(int on) { m_networkOrder = on ? 1 : 0; }

 protected:
  StreamBuffer(int mode, int32_t capacity);
  // Write mode: the position moves over bytes already placed in the free space.
  void Advance(int32_t n) {
    m_position += n;
    m_count -= n;
  }
  int32_t Unread() const { return m_mode == ReadMode ? -m_count : 0; }
  // Writes a run of ordinary characters, flushing after each line feed when the line-flush flag is set.
  int WriteRun(const char* data, int32_t n);

  char* m_start = nullptr;
  int32_t m_capacity = 0;
  char* m_position = nullptr;
  int32_t m_count = 0;
  uint8_t m_mode = WriteMode;
  uint8_t m_lineFlush = 0;
  uint8_t m_networkOrder = 1;
  uint8_t m_lastByte = 0;
};
