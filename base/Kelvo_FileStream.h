#pragma once
// A buffered file over a low-level handle: an 8,192-byte reader and writer
// sharing one handle (and so one file position). Values are read and written
// in host byte order. Not locked: one thread at a time.
#include <cstdarg>
#include <cstdint>

class StreamReader;
class StreamWriter;

class Kelvo_FileStream {
 public:
  Kelvo_FileStream();
  virtual ~Kelvo_FileStream();
  // Adopts an open handle: mode 0 reader only, 1 writer only, otherwise both.
  virtual void Attach(int handle, int mode);

  Kelvo_FileStream(const Kelvo_FileStream&) = delete;
  Kelvo_FileStream& operator=(const Kelvo_FileStream&) = delete;

  // open(2) flags and mode; read-only gives a reader only. The handle, or a
  // negative value (the stream stays as it was).
  int Open(const char* path, int oflag, int pmode = 0644);
  // Forgets the handle without closing it (pending output is flushed first).
  void Detach();
  void Close();
  int IsOpen() const;
  int GetHandle() const;
  int GetErrorCode() const;
  // Flushes, drops unread input, moves the position; the new position or -1.
  long Seek(int offset, int origin);

  // Byte reads: the byte value plus 1, 0 at the end of the file, -1 on every
  // read after that, -2 on error or without reader.
  int Read(char& value);
  int Read(unsigned char& value);
  // Value reads: the size, -1 when the file ends or fails first, -2 without reader.
  int Read(short& value);
  int Read(unsigned short& value);
  int Read(int& value);
  int Read(unsigned int& value);
  int Read(long& value);           // 4 bytes
  int Read(unsigned long& value);  // 4 bytes
  int Read(float& value);
  int Read(double& value);
  int Read(long double& value);  // 8 bytes, as a double
  // Up to n bytes: the count (0 at the end), negative on error or after the end.
  int Read(char* buffer, int n);
  // The next line, valid until the next ReadLine; null at the end or without reader.
  const char* ReadLine(int strip, int max);

  // ch count times: 1 when the last byte was written (count when count <= 0), -2 without writer.
  int Write(char ch, int count = 1);
  int Write(unsigned char ch, int count = 1);
  int Write(short value);
  int Write(unsigned short value);
  int Write(int value);
  int Write(unsigned int value);
  int Write(long value);           // 4 bytes
  int Write(unsigned long value);  // 4 bytes
  int Write(float value);
  int Write(double value);
  int Write(long double value);  // 8 bytes, as a double
  int Write(const char* data, int n);
  // Flush: the free buffer bytes, negative on failure, -1 without writer.
  int Write();
  int GetLastWriteChar() const;
  int Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int VPrintf(const char* format, va_list args) __attribute__((format(printf, 2, 0)));

 private:
  struct State;
  int ReadRaw(void* value, int size);
  int WriteRaw(const void* value, int size);
  State* m_state;
};
