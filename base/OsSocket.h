#pragma once
// Socket calls that need more than one system call.
#include <cstdint>
#include <sys/socket.h>

namespace OsLayer {

// The thread's socket error (errno on Linux).
void SetLastSocketError(int code);
int LastSocketError();

enum SocketWaitMode { WaitReadable = 0, WaitWritable = 1 };
// Waits on one socket for readability (mode 0) or writability (mode 1), in both
// cases also for an error condition. ms < 0 waits without limit. Returns the
// number of ready sockets (1), 0 on time-out, -1 on failure.
int WaitSocket(int socket, int ms, int mode);

// 1 on success, 0 on failure.
int SetBlocking(int socket, int block);

// 1 connected or already connected, 0 in progress on a non-blocking socket,
// -1 failed (the reason in LastSocketError).
int Connect(int socket, const struct sockaddr* address, socklen_t length);

// One resolved address. The caller frees it with ReleaseAddressRecord.
struct AddressRecord {
  int32_t family;         // AF_INET
  int32_t addressLength;  // 16 for IPv4
  struct sockaddr_storage address;  // 128 bytes, zero-filled, port in network order
};

// Resolves host (IPv4 only) and port. Null or empty host gives 0.0.0.0.
// Returns null when the host neither resolves nor is a dotted address.
AddressRecord* HostLookup(const char* host, int port);
void ReleaseAddressRecord(AddressRecord* record);

// Dotted text of an IPv4 address (address points to a struct in_addr) into
// buffer (at most size - 1 characters); returns buffer, or null for any other
// family or without a buffer.
const char* AddressText(int family, const void* address, char* buffer, int size);

}  // namespace OsLayer
