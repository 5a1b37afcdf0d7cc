#pragma once
// An 8,192-byte read buffer in front of a file or socket handle. The handle
// stays the caller's: the reader never closes it, and lets it go (-1) by itself
// at end of input or on a read error.
#include "StreamBuffer.h"
#include "StringBuffer.h"

class StreamReader : public StreamBuffer {
 public:
  enum SourceKind { SourceSocket = 0, SourceFile = 1, SourceNone = 2 };

  StreamReader();
  ~StreamReader() override;

  int Flush() override { return -1; }
  // Socket source: waits for readability first. See RawRead.
  int Fill() override;
  int MakeRoom(int32_t wanted) override;

  void Attach(int handle);
  void Detach();
  int Handle() const { return m_handle; }
  void SetKind(int kind, int networkOrder);
  int Kind() const { return m_kind; }
  // Milliseconds to wait for a socket to become readable; -1 without limit.
  void SetReadyTimeout(int32_t ms) { m_readyTimeout = ms; }

  // Unread bytes now buffered; 0 at end of input, -1 without handle, -2 on error.
  int RawRead();
  // The byte value plus 1 (so always above 0); 0 at end of input, -1 no data ready, -2 error.
  int ReadByte(uint8_t* out);
  int Read16(void* out) { return ReadValue(out, 2); }
  int Read32(void* out) { return ReadValue(out, 4); }
  int Read64(void* out) { return ReadValue(out, 8); }
  // Copies up to n bytes; the count copied (fewer at end of input), or the
  // negative fill result when a fill fails before any byte was copied.
  int32_t ReadBytes(void* buffer, int32_t n);
  // One line; strip drops the carriage return and line feed. max of -1 has no
  // limit, else a longer line gives null. Null when input ends before any byte.
  // The text stays valid until the next ReadLine.
  const char* ReadLine(int strip, int32_t max);
  int32_t BufferedCount() const { return Unread(); }

 private:
  int m_kind = SourceFile;
  int m_handle = -1;
  int32_t m_readyTimeout = -1;
  StringBuffer m_line;
};
