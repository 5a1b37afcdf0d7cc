/*
 * Puts typed, line and formatted I/O on one file handle by pairing a StreamReader with a
 * StreamWriter. Open gets a handle, closes the one held before and passes the new one to Attach,
 * which settles which of the two sides exist. The read and write methods forward to their side, or
 * return a fixed failure value when it is absent. Both sides share the kernel's file position, and
 * Seek is what brings their buffers back in line with it.
 */
#include "Kelvo_FileStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "OsFiles.h"
#include "StreamReader.h"
#include "StreamWriter.h"

// A null reader or writer means that direction is not available, and a handle of -1 that nothing
// is attached. lastError holds the errno of a failed Open or Seek.
struct Kelvo_FileStream::State {
  StreamReader* reader = nullptr;
  StreamWriter* writer = nullptr;
  int handle = -1;
  int lastError = 0;
};

namespace {

void AttachReader(StreamReader* reader, int handle) {
  reader->SetKind(StreamReader::SourceFile, 0);
  reader->Attach(handle);
}

void AttachWriter(StreamWriter* writer, int handle) {
  writer->SetKind(StreamWriter::SinkFile, 0);
  writer->Attach(handle);
}

}  // namespace

Kelvo_FileStream::Kelvo_FileStream() : m_state(new State) {}

// Close comes first, while the writer still exists and the handle is open, so that Detach can
// flush.
Kelvo_FileStream::~Kelvo_FileStream() {
  Close();
  delete m_state->reader;
  delete m_state->writer;
  delete m_state;
}

// Objects left from an earlier file are reused and pointed at the new handle; only the side that
// the mode excludes is deleted. The handle held before is overwritten, not closed, so a caller
// must close or detach it first, as Open does.
void Kelvo_FileStream::Attach(int handle, int mode) {
  if (mode == 0) {
    delete m_state->writer;  // pending output is lost with it
    m_state->writer = nullptr;
  } else if (mode == 1) {
    delete m_state->reader;
    m_state->reader = nullptr;
  }
  if (mode != 1 && m_state->reader == nullptr) m_state->reader = new StreamReader;
  if (mode != 0 && m_state->writer == nullptr) m_state->writer = new StreamWriter;
  if (m_state->reader) AttachReader(m_state->reader, handle);
  if (m_state->writer) AttachWriter(m_state->writer, handle);
  m_state->handle = handle;
}

int Kelvo_FileStream::Open(const char* path, int oflag, int pmode) {
  int handle;
  // Compares with the bare flag: O_RDONLY combined with any other flag takes the second branch and
  // gets a writer too.
  const bool readOnly = oflag == O_RDONLY;  // no binary flag on this platform
  if (readOnly) {
    handle = path ? OsLayer::Open(path, oflag) : -1;
  } else {
    handle = OsLayer::OpenWithFolders(path, oflag, pmode);
  }
  if (handle < 0) {
    m_state->lastError = errno;
    return handle;
  }
  // The old file is closed only once the new handle exists, so a failed open leaves the stream
  // working on the old one.
  Close();
  Attach(handle, readOnly ? 0 : 2);
  return handle;
}

void Kelvo_FileStream::Detach() {
  if (m_state->reader) m_state->reader->Detach();
  if (m_state->writer) m_state->writer->Detach();
  m_state->handle = -1;
}

// Detach resets the stored handle, hence the copy, and must run before close() so that its flush
// meets an open handle. A second call does nothing. No result comes back, which is why CopyFile
// flushes with Write() and checks that before closing.
void Kelvo_FileStream::Close() {
  if (m_state->handle < 0) return;
  const int handle = m_state->handle;
  Detach();
  close(handle);
}

int Kelvo_FileStream::IsOpen() const { return m_state->handle >= 0 ? 1 : 0; }

int Kelvo_FileStream::GetHandle() const { return m_state->handle; }

// With no stored Open or Seek error this is the current errno, which later library calls can
// change, so ask right after the failure.
int Kelvo_FileStream::GetErrorCode() const { return m_state->lastError ? m_state->lastError : errno; }

long Kelvo_FileStream::Seek(int offset, int origin) {
  if (m_state->handle < 0) return -1;
  // Buffered bytes belong at the old position and have to go out before it moves.
  if (m_state->writer) m_state->writer->Flush();
  const off_t position = lseek(m_state->handle, offset, origin);
  if (position < 0) {
    m_state->lastError = errno;
    return -1;
  }
  // Attaching again drops unread input and lets a reader that saw the end read once more.
  if (m_state->reader) AttachReader(m_state->reader, m_state->handle);
  if (m_state->writer) AttachWriter(m_state->writer, m_state->handle);
  return static_cast<long>(position);
}

int Kelvo_FileStream::Read(char& value) {
  if (m_state->reader == nullptr) return -2;
  uint8_t byte = 0;
  const int r = m_state->reader->ReadByte(&byte);
  // On end or error the caller's variable keeps its value. A zero byte gives r = 1, so it cannot
  // be mistaken for the end.
  if (r > 0) value = static_cast<char>(byte);
  return r;
}

int Kelvo_FileStream::Read(unsigned char& value) { return Read(reinterpret_cast<char&>(value)); }

// size is the width in the file and must not exceed the variable behind value.
int Kelvo_FileStream::ReadRaw(void* value, int size) {
  if (m_state->reader == nullptr) return -2;
  return m_state->reader->ReadValue(value, size);
}

int Kelvo_FileStream::Read(short& value) { return ReadRaw(&value, 2); }
int Kelvo_FileStream::Read(unsigned short& value) { return ReadRaw(&value, 2); }
int Kelvo_FileStream::Read(int& value) { return ReadRaw(&value, 4); }
int Kelvo_FileStream::Read(unsigned int& value) { return ReadRaw(&value, 4); }
int Kelvo_FileStream::Read(float& value) { return ReadRaw(&value, 4); }
int Kelvo_FileStream::Read(double& value) { return ReadRaw(&value, 8); }

// A long can be 8 bytes while the file holds 4, so the value passes through an int32_t, which also
// extends the sign: FE FF FF FF on a little-endian host gives -2. A short read leaves value
// unchanged.
int Kelvo_FileStream::Read(long& value) {
  int32_t v = 0;
  const int r = ReadRaw(&v, 4);
  if (r == 4) value = v;
  return r;
}

int Kelvo_FileStream::Read(unsigned long& value) {
  uint32_t v = 0;
  const int r = ReadRaw(&v, 4);
  if (r == 4) value = v;
  return r;
}

int Kelvo_FileStream::Read(long double& value) {
  double v = 0;
  const int r = ReadRaw(&v, 8);
  if (r == 8) value = v;
  return r;
}

int Kelvo_FileStream::Read(char* buffer, int n) {
  if (m_state->reader == nullptr) return -2;
  return m_state->reader->ReadBytes(buffer, n);
}

const char* Kelvo_FileStream::ReadLine(int strip, int max) {
  if (m_state->reader == nullptr) return nullptr;
  return m_state->reader->ReadLine(strip, max);
}

int Kelvo_FileStream::Write(char ch, int count) {
  if (m_state->writer == nullptr) return -2;
  if (count <= 0) return count;
  int r = 1;
  for (int i = 0; i < count; ++i) r = m_state->writer->WriteByte(static_cast<unsigned char>(ch));
  return r;
}

int Kelvo_FileStream::Write(unsigned char ch, int count) { return Write(static_cast<char>(ch), count); }

int Kelvo_FileStream::WriteRaw(const void* value, int size) {
  if (m_state->writer == nullptr) return -2;
  return m_state->writer->WriteValue(value, size);
}

int Kelvo_FileStream::Write(short value) { return WriteRaw(&value, 2); }
int Kelvo_FileStream::Write(unsigned short value) { return WriteRaw(&value, 2); }
int Kelvo_FileStream::Write(int value) { return WriteRaw(&value, 4); }
int Kelvo_FileStream::Write(unsigned int value) { return WriteRaw(&value, 4); }
int Kelvo_FileStream::Write(float value) { return WriteRaw(&value, 4); }
int Kelvo_FileStream::Write(double value) { return WriteRaw(&value, 8); }

// Only the low 32 bits are stored: 2^32 + 5 is written as 5 and reads back as 5.
int Kelvo_FileStream::Write(long value) {
  const int32_t v = static_cast<int32_t>(value);
  return WriteRaw(&v, 4);
}

int Kelvo_FileStream::Write(unsigned long value) {
  const uint32_t v = static_cast<uint32_t>(value);
  return WriteRaw(&v, 4);
}

// Narrowing to double rounds away any extra precision before the 8 bytes are written.
int Kelvo_FileStream::Write(long double value) {
  const double v = static_cast<double>(value);
  return WriteRaw(&v, 8);
}

int Kelvo_FileStream::Write(const char* data, int n) {
  if (m_state->writer == nullptr) return -2;
  return m_state->writer->WriteBytes(data, n);
}

int Kelvo_FileStream::Write() {
  if (m_state->writer == nullptr) return -1;
  return m_state->writer->Flush();
}

int Kelvo_FileStream::GetLastWriteChar() const { return m_state->writer ? m_state->writer->LastByte() : 0; }

int Kelvo_FileStream::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = VPrintf(format, args);
  va_end(args);
  return n;
}

// Without a writer the result is -1, as for the flush, not the -2 of the other writes.
int Kelvo_FileStream::VPrintf(const char* format, va_list args) {
  if (m_state->writer == nullptr) return -1;
  return m_state->writer->Printf(format, args);
}
