/*
 * Wraps one blocking socket in a DuplexStream. Connect or Attach hands the stream the same
 * descriptor for both directions, and from then on the typed calls go to its Reader and Writer
 * halves, whose results are returned unchanged. DisConnect leads back to the unconnected state and
 * closes the socket only if Connect opened it.
 */
#include "Kelvo_TcpStream.h"

#include <netinet/in.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "DuplexStream.h"
#include "Kelvo_Socket.h"

struct Kelvo_TcpStream::Part {
  Kelvo_SocketAddr remote;
  Kelvo_SocketAddr local;
  int socket = -1;
  int connected = 0;
  // Set by Connect alone. For an attached socket it stays 0, so DisConnect leaves that descriptor
  // open for its owner.
  int ownsSocket = 0;
  DuplexStream stream;
  void* privateData = nullptr;
};

namespace {

// Fills address from getpeername or getsockname of sock.
void AddressOf(int sock, Kelvo_SocketAddr* address, bool peer) {
  struct sockaddr_storage storage;
  std::memset(&storage, 0, sizeof storage);
  // Goes in as the room in storage and comes back as the size of the address written there.
  socklen_t length = sizeof storage;
  const int r = peer ? getpeername(sock, reinterpret_cast<struct sockaddr*>(&storage), &length)
                     : getsockname(sock, reinterpret_cast<struct sockaddr*>(&storage), &length);
  if (r == 0) {
    address->Init(reinterpret_cast<struct sockaddr*>(&storage), static_cast<int>(length));
  } else {
    address->Init("127.0.0.1", 0);  // the loopback address of the family, as before the query
  }
}

}  // namespace

Kelvo_TcpStream::Kelvo_TcpStream() : m_part(new Part) {
  Kelvo_SOCK_Init();
  m_part->stream.SetKind(StreamReader::SourceSocket, 1);
}

Kelvo_TcpStream::~Kelvo_TcpStream() {
  DisConnect();
  delete m_part;
}

void Kelvo_TcpStream::SetNetOrderFlag(int flag) {
  m_part->stream.Reader().SetNetworkOrder(flag);
  m_part->stream.Writer().SetNetworkOrder(flag);
}

void Kelvo_TcpStream::SetPrivateData(void* data) { m_part->privateData = data; }

void* Kelvo_TcpStream::GetPrivateData() const { return m_part->privateData; }

// A repeated call for the same host and port keeps the connection and returns 1, not the socket.
// Another target drops the present connection first, even when the new one then fails.
int Kelvo_TcpStream::Connect(const char* host, int port) {
  if (host == nullptr) return -1;
  if (m_part->connected) {
    // Only the low 16 bits of port are compared, so 65616 counts as 80.
    if (m_part->remote.IsSameAddr(host) && m_part->remote.GetPort() == (port & 0xFFFF)) return 1;
    DisConnect();
  }
  // A host that does not resolve is no address at all: nothing is connected.
  if (!m_part->remote.Init(host, port)) return -1;
  const int sock = Kelvo_SOCK_Connect(&m_part->remote, -1);
  if (sock < 0) return -1;
  // The local address can be asked for only now, as the system picks the local port while
  // connecting.
  AddressOf(sock, &m_part->local, false);
  m_part->socket = sock;
  m_part->connected = 1;
  m_part->ownsSocket = 1;
  m_part->stream.Attach(sock, sock);
  return sock;
}

int Kelvo_TcpStream::DisConnect() {
  // The stream lets go of the descriptor before it is closed, because the system may give the same
  // number to the next file opened.
  m_part->stream.Detach();
  const int old = m_part->socket;
  m_part->socket = -1;
  if (m_part->ownsSocket && old >= 0) close(old);
  m_part->connected = 0;
  m_part->ownsSocket = 0;
  return 1;
}

void Kelvo_TcpStream::Attach(int sock) {
  // Besides dropping the old connection this clears ownsSocket, which is not set again below.
  DisConnect();
  m_part->socket = sock;
  m_part->stream.Attach(sock, sock);
  Kelvo_Sock_Opt_NoDelay(sock, 1);
  m_part->connected = 1;
  AddressOf(sock, &m_part->remote, true);
  AddressOf(sock, &m_part->local, false);
}

// Unhooks the stream only. The socket number, the connected flag and the ownership stay, so a
// later DisConnect still closes an owned socket.
void Kelvo_TcpStream::Detach() { m_part->stream.Detach(); }

void Kelvo_TcpStream::CloseSocket(int sock) {
  if (sock == -1) sock = m_part->socket;
  if (sock >= 0) close(sock);
}

int Kelvo_TcpStream::GetHandle() const { return m_part->socket; }

Kelvo_SocketAddr* Kelvo_TcpStream::GetRemoteAddr() { return &m_part->remote; }

Kelvo_SocketAddr* Kelvo_TcpStream::GetLocalAddr() { return &m_part->local; }

int Kelvo_TcpStream::RawRead() { return m_part->stream.Reader().RawRead(); }

int Kelvo_TcpStream::GetDataSizeInBuff() { return m_part->stream.Reader().BufferedCount(); }

int Kelvo_TcpStream::Read(char& value) {
  uint8_t byte = 0;
  const int r = m_part->stream.Reader().ReadByte(&byte);
  // With a result of 0 or less, value keeps what it held.
  if (r > 0) value = static_cast<char>(byte);
  return r;
}

int Kelvo_TcpStream::Read(unsigned char& value) { return Read(reinterpret_cast<char&>(value)); }
// The last argument is the width on the wire. The Write overloads use the same widths, so both
// ends have to agree on the type of each value in turn.
int Kelvo_TcpStream::Read(short& value) { return m_part->stream.Reader().ReadValue(&value, 2); }
int Kelvo_TcpStream::Read(unsigned short& value) { return m_part->stream.Reader().ReadValue(&value, 2); }
int Kelvo_TcpStream::Read(int& value) { return m_part->stream.Reader().ReadValue(&value, 4); }
int Kelvo_TcpStream::Read(unsigned int& value) { return m_part->stream.Reader().ReadValue(&value, 4); }
int Kelvo_TcpStream::Read(float& value) { return m_part->stream.Reader().ReadValue(&value, 4); }
int Kelvo_TcpStream::Read(double& value) { return m_part->stream.Reader().ReadValue(&value, 8); }

// A long may have 8 bytes in memory but travels as 4. Passing through int32_t keeps the sign: FF
// FF FF FE in network order gives -2. A short read leaves value alone.
int Kelvo_TcpStream::Read(long& value) {
  int32_t v = 0;
  const int r = m_part->stream.Reader().ReadValue(&v, 4);
  if (r == 4) value = v;
  return r;
}

int Kelvo_TcpStream::Read(unsigned long& value) {
  // Unsigned, so a set top bit is not spread as a sign: the same four bytes give 4294967294 here.
  uint32_t v = 0;
  const int r = m_part->stream.Reader().ReadValue(&v, 4);
  if (r == 4) value = v;
  return r;
}

int Kelvo_TcpStream::Read(long double& value) {
  // The layout of long double differs between machines, so a plain double is what travels.
  double v = 0;
  const int r = m_part->stream.Reader().ReadValue(&v, 8);
  if (r == 8) value = v;
  return r;
}

int Kelvo_TcpStream::Read(char* buf, int len) { return m_part->stream.Reader().ReadBytes(buf, len); }

const char* Kelvo_TcpStream::ReadLine(int strip, int max) { return m_part->stream.Reader().ReadLine(strip, max); }

void Kelvo_TcpStream::ReadIgnore(int n) { m_part->stream.Reader().Skip(n); }

int Kelvo_TcpStream::Write(char ch, int count) {
  // Nothing is written for a count of 0 or less, which comes back as it is. Otherwise the result
  // is that of the last PutByte, not the number of bytes.
  if (count <= 0) return count;
  int r = 0;
  for (int i = 0; i < count; ++i) r = m_part->stream.Writer().PutByte(static_cast<unsigned char>(ch));
  return r;
}

int Kelvo_TcpStream::Write(unsigned char ch, int count) { return Write(static_cast<char>(ch), count); }
int Kelvo_TcpStream::Write(short value) { return m_part->stream.Writer().WriteValue(&value, 2); }
int Kelvo_TcpStream::Write(unsigned short value) { return m_part->stream.Writer().WriteValue(&value, 2); }
int Kelvo_TcpStream::Write(int value) { return m_part->stream.Writer().WriteValue(&value, 4); }
int Kelvo_TcpStream::Write(unsigned int value) { return m_part->stream.Writer().WriteValue(&value, 4); }
int Kelvo_TcpStream::Write(float value) { return m_part->stream.Writer().WriteValue(&value, 4); }
int Kelvo_TcpStream::Write(double value) { return m_part->stream.Writer().WriteValue(&value, 8); }

int Kelvo_TcpStream::Write(long value) {
  // Keeps the low 32 bits: 4294967301, which is 2^32 + 5, goes out as 5.
  const int32_t v = static_cast<int32_t>(value);
  return m_part->stream.Writer().WriteValue(&v, 4);
}

int Kelvo_TcpStream::Write(unsigned long value) {
  const uint32_t v = static_cast<uint32_t>(value);
  return m_part->stream.Writer().WriteValue(&v, 4);
}

int Kelvo_TcpStream::Write(long double value) {
  const double v = static_cast<double>(value);
  return m_part->stream.Writer().WriteValue(&v, 8);
}

int Kelvo_TcpStream::Write(const char* data, int len) { return m_part->stream.Writer().WriteBytes(data, len); }

// The overload without arguments flushes what the writer has buffered.
int Kelvo_TcpStream::Write() { return m_part->stream.Writer().Flush(); }

int Kelvo_TcpStream::Printf(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int n = VPrintf(fmt, args);
  va_end(args);
  return n;
}

int Kelvo_TcpStream::VPrintf(const char* fmt, va_list args) { return m_part->stream.Writer().Printf(fmt, args); }

unsigned char Kelvo_TcpStream::GetLastWriteChar() const {
  return static_cast<unsigned char>(m_part->stream.Writer().LastByte());
}
