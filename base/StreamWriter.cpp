/*
 * Collects output in a write-mode buffer and sends it to a file or socket handle when the buffer
 * is full or flushed. MakeRoom does the actual writing and leaves the buffer empty on every path,
 * success or failure.
 */
#include "StreamWriter.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "OsSocket.h"

namespace {
constexpr int32_t kStreamCapacity = 8192;
constexpr int kMaxWriteOuts = 101;
}  // namespace

StreamWriter::StreamWriter() : StreamBuffer(WriteMode, kStreamCapacity) { m_lineFlush = 1; }

StreamWriter::~StreamWriter() = default;

void StreamWriter::Attach(int handle) {
  m_handle = handle;
  // Pending bytes are discarded, not written to the new handle.
  Empty();
}

void StreamWriter::Detach() {
  // Must come before the handle is cleared, since MakeRoom drops the output without one.
  Flush();
  Empty();
  m_handle = -1;
}

void StreamWriter::SetKind(int kind, int networkOrder) {
  m_kind = kind;
  SetNetworkOrder(networkOrder);
}

int StreamWriter::MakeRoom(int32_t) {
  if (m_handle < 0) {
    Empty();
    return -1;
  }
  if (m_kind == SinkNone) {
    Empty();
    return -3;
  }
  if (m_kind == SinkSocket && OsLayer::WaitSocket(m_handle, m_readyTimeout, OsLayer::WaitWritable) <= 0) {
    Empty();
    return -1;
  }
  const char* data = m_start;
  size_t pending = static_cast<size_t>(m_position - m_start);
  while (pending > 0) {
    // The system may take only part, so the loop continues behind what was accepted. MSG_NOSIGNAL
    // makes a closed peer an error result instead of a SIGPIPE signal.
    ssize_t n = m_kind == SinkSocket ? send(m_handle, data, pending, MSG_NOSIGNAL) : write(m_handle, data, pending);
    if (n > 0) {
      data += n;
      pending -= static_cast<size_t>(n);
      continue;
    }
    if (n == 0) {
      Empty();
      return -1;
    }
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
        OsLayer::WaitSocket(m_handle, m_readyTimeout, OsLayer::WaitWritable) > 0) {
      continue;
    }
    Empty();
    return -3;
  }
  Empty();
  return m_count;
}

int StreamWriter::Flush() {
  for (int writeOuts = 0; m_position > m_start && writeOuts < kMaxWriteOuts; ++writeOuts) {
    int r = MakeRoom(0);
    if (r <= 0) {
      Empty();
      return r;
    }
  }
  return m_count;
}

int StreamWriter::WriteByte(int byte) {
  int r = PutByte(byte);
  return r < 0 ? r : 1;
}

int StreamWriter::Printf(const char* format, va_list args) {
  // Refused before any formatting when detached.
  if (m_handle < 0) return -1;
  return Format(format, args);
}
