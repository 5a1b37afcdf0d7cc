#pragma once
// One IPv4 socket address: the resolved node, its port and its dotted text.
#include <netdb.h>
#include <sys/socket.h>

class Kelvo_SocketAddr {
 public:
  Kelvo_SocketAddr();
  Kelvo_SocketAddr(const Kelvo_SocketAddr& other);
  Kelvo_SocketAddr& operator=(const Kelvo_SocketAddr& other);
  virtual ~Kelvo_SocketAddr();

  // Resolves host (null or empty: 0.0.0.0) with the low 16 bits of port.
  // 1, or 0 when the host neither resolves nor is a dotted address.
  int Init(const char* host, int port);
  // A copy of len bytes of a socket address. 1.
  int Init(const struct sockaddr* addr, int len);
  void Reset();
  // Text and port again from the node, after a system call wrote into it.
  void ReInit();
  // The node (ai_family, ai_addrlen, ai_addr filled), null when empty.
  struct addrinfo* GetInfo() const;
  const char* GetAddr() const;
  int GetPort() const;
  // 1 when host resolves to this address (the port is not compared).
  int IsSameAddr(const char* host) const;

 private:
  struct Record;
  Record* m_record;
};

int operator==(const Kelvo_SocketAddr& a, const Kelvo_SocketAddr& b);
