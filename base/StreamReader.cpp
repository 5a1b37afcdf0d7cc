/*
 * Refills a read-mode buffer from a file or socket handle and hands the bytes out singly, in
 * blocks or as lines. Unread bytes start at m_position, and m_count holds their number negated, so
 * a refill lowers it and consuming raises it towards 0. ReadBytes calls Fill when nothing is left,
 * and Fill waits for a socket before RawRead does the system call. A handle must be attached
 * first; end of input or a hard error drops it.
 */
#include "StreamReader.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "OsSocket.h"

namespace {
constexpr int32_t kStreamCapacity = 8192;
}

StreamReader::StreamReader() : StreamBuffer(ReadMode, kStreamCapacity) {}

StreamReader::~StreamReader() = default;

int StreamReader::MakeRoom(int32_t wanted) {
  Grow(std::max(wanted, 256));
  // Read mode: the room that remains behind the unread bytes, not the total free space.
  return m_capacity - static_cast<int32_t>(m_position - m_start) - Unread();
}

void StreamReader::Attach(int handle) {
  Skip(0);
  m_handle = handle;
}

void StreamReader::Detach() {
  Skip(0);
  m_handle = -1;
}

void StreamReader::SetKind(int kind, int networkOrder) {
  m_kind = kind;
  SetNetworkOrder(networkOrder);
}

int StreamReader::Fill() {
  if (m_kind == SourceSocket && m_handle >= 0) {
    // A timeout returns without touching the handle, so a later call can try again.
    if (OsLayer::WaitSocket(m_handle, m_readyTimeout, OsLayer::WaitReadable) <= 0) return -1;
  }
  return RawRead();
}

int StreamReader::RawRead() {
  if (m_handle < 0) return -1;
  // With everything consumed, rewinding gives the whole block back without moving a byte.
  if (Unread() == 0) m_position = m_start;
  int32_t used = static_cast<int32_t>(m_position - m_start) + Unread();
  if (used >= m_capacity) {
    if (m_position == m_start) {
      // One unread run fills the whole buffer: only then does the reader grow.
      if (!Grow(512 + Unread())) return -2;
    } else {
      // Slides the unread tail to the front. With position 8,000 and 192 unread bytes in 8,192,
      // this frees 8,000 bytes.
      const int32_t unread = Unread();
      std::memmove(m_start, m_position, static_cast<size_t>(unread));
      m_position = m_start;
    }
    used = Unread();
  }
  char* target = m_start + used;
  const size_t room = static_cast<size_t>(m_capacity - used);
  for (;;) {
    ssize_t n;
    if (m_kind == SourceSocket) {
      n = recv(m_handle, target, room, 0);
    } else if (m_kind == SourceFile) {
      n = read(m_handle, target, room);
    } else {
      m_handle = -1;
      return -2;
    }
    if (n > 0) {
      m_count -= static_cast<int32_t>(n);
      return Unread();
    }
    if (n == 0) {
      // Letting the handle go means that the next call reports -1, not another 0.
      m_handle = -1;
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A non-blocking handle without data waits and retries; a timeout keeps the handle.
      if (OsLayer::WaitSocket(m_handle, m_readyTimeout, OsLayer::WaitReadable) > 0) continue;
      return -1;
    }
    m_handle = -1;
    return -2;
  }
}

int StreamReader::ReadByte(uint8_t* out) {
  int c = GetByte();
  if (c >= 0 && out != nullptr) *out = static_cast<uint8_t>(c);
  // Shifts the results of GetByte up by one, so -1, -2 and -3 become 0, -1 and -2.
  return c + 1;
}

int32_t StreamReader::ReadBytes(void* buffer, int32_t n) {
  char* target = static_cast<char*>(buffer);
  int32_t copied = 0;
  while (copied < n) {
    if (Unread() == 0) {
      int r = Fill();
      if (r == 0) break;
      // Bytes already handed over are not taken back by a later failure.
      if (r < 0) return copied > 0 ? copied : r;
    }
    const int32_t chunk = std::min(Unread(), n - copied);
    std::memcpy(target + copied, m_position, static_cast<size_t>(chunk));
    m_position += chunk;
    m_count += chunk;
    copied += chunk;
  }
  return copied;
}

const char* StreamReader::ReadLine(int strip, int32_t max) {
  m_line.Clear();
  int32_t counted = 0;
  bool sawLineFeed = false;
  int c;
  while ((c = GetByte()) >= 0) {
    if (c == '\n') {
      if (!strip) m_line.PutByte(c);
      sawLineFeed = true;
      break;
    }
    // A carriage return is left out of the count wherever it stands in the line.
    if (c == '\r') {
      if (!strip) m_line.PutByte(c);
      continue;
    }
    m_line.PutByte(c);
    ++counted;
    // The byte that exceeds max is already consumed; the rest of the line stays unread.
    if (max != -1 && counted > max) return nullptr;
  }
  char* text = m_line.Text();
  // An empty line gives an empty text, while the end of input gives null.
  if (m_line.Length() > 0 || sawLineFeed) return text;
  return nullptr;
}
