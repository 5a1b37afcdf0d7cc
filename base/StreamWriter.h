#pragma once
// An 8,192-byte write buffer in front of a file or socket handle. The handle
// stays the caller's. Output that cannot be written is dropped, not kept.
#include "StreamBuffer.h"

class StreamWriter : public StreamBuffer {
 public:
  enum SinkKind { SinkSocket = 0, SinkFile = 1, SinkNone = 2 };

  StreamWriter();
  ~StreamWriter() override;  // does not flush

  // Writes out everything pending. Free bytes, or the failing write-out's result.
  int Flush() override;
  int Fill() override { return 0; }
  // Writes out the pending bytes. Free bytes; -1 detached or not writable, -3 write error.
  int MakeRoom(int32_t wanted) override;

  void Attach(int handle);
  void Detach();
  int Handle() const { return m_handle; }
  void SetKind(int kind, int networkOrder);
  int Kind() const { return m_kind; }
  void SetReadyTimeout(int32_t ms) { m_readyTimeout = ms; }

  // 1 on success, negative otherwise.
  int WriteByte(int byte);
  int Write16(const void* value) { return WriteValue(value, 2); }
  int Write32(const void* value) { return WriteValue(value, 4); }
  int Write64(const void* value) { return WriteValue(value, 8); }
  int Printf(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

 private:
  void Empty() {
    m_position = m_start;
    m_count = m_capacity;
  }

  int m_kind = SinkFile;
  int m_handle = -1;
  int32_t m_readyTimeout = -1;
};
