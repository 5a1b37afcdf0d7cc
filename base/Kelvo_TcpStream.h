#pragma once
// A synchronous TCP connection with buffered reading and writing halves,
// typed values in network (default) or host byte order, lines and formatted
// text. Every call blocks as the socket does; one thread at a time.
#include <cstdarg>

#include "Kelvo_SocketAddr.h"

class Kelvo_TcpStream {
 public:
  Kelvo_TcpStream();
  virtual ~Kelvo_TcpStream();
  Kelvo_TcpStream(const Kelvo_TcpStream&) = delete;
  Kelvo_TcpStream& operator=(const Kelvo_TcpStream&) = delete;

  void SetNetOrderFlag(int flag);
  void SetPrivateData(void* data);
  void* GetPrivateData() const;

  // The socket, 1 when already connected to that host and port, or -1.
  int Connect(const char* host, int port);
  int DisConnect();
  // Takes a socket connected elsewhere, without owning it.
  void Attach(int sock);
  void Detach();
  // Closes sock, or the stream's own socket for -1; the stream's state stays.
  void CloseSocket(int sock);
  int GetHandle() const;
  Kelvo_SocketAddr* GetRemoteAddr();
  Kelvo_SocketAddr* GetLocalAddr();

  int RawRead();
  int GetDataSizeInBuff();
  int Read(char& value);
  int Read(unsigned char& value);
  int Read(short& value);
  int Read(unsigned short& value);
  int Read(int& value);
  int Read(unsigned int& value);
  int Read(long& value);           // 4 bytes
  int Read(unsigned long& value);  // 4 bytes
  int Read(float& value);
  int Read(double& value);
  int Read(long double& value);  // 8 bytes, as a double
  int Read(char* buf, int len);
  const char* ReadLine(int strip, int max);
  void ReadIgnore(int n);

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
  int Write(const char* data, int len);
  int Write();
  int Printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  int VPrintf(const char* fmt, va_list args) __attribute__((format(printf, 2, 0)));
  unsigned char GetLastWriteChar() const;

 private:
  struct Part;
  Part* m_part;
};
