#pragma once
// Flat socket functions over BSD sockets. Socket handles are plain ints; a
// negative value means no socket. Errors are errno values, passed on unchanged.
#include "Kelvo_SocketAddr.h"

class Kelvo_String;

extern "C" {

// The first call returns 0 (the socket layer needs no start-up here; SIGPIPE is
// never raised by the library's sends), every later call 1.
int Kelvo_SOCK_Init();
int Kelvo_SOCK_GetLastError();
void Kelvo_SOCK_SetLastError(int error);
int Kelvo_SOCK_OpenUdpForAddr(Kelvo_SocketAddr* addr, int bind);
int Kelvo_SOCK_OpenTcpForAddr(Kelvo_SocketAddr* addr, int bind);
void Kelvo_SOCK_Close(int sock);
// Connects sock (a new stream socket when negative) to addr. The socket, or -1.
int Kelvo_SOCK_Connect(Kelvo_SocketAddr* addr, int sock);
// Readability (mode 0) or writability (mode 1); ms < 0 without limit. Ready count, 0 time-out, -1.
int Kelvo_SOCK_Wait(int sock, int ms, int mode);
int Kelvo_SOCK_Write(int sock, const char* data, int len);
int Kelvo_SOCK_Send(int sock, Kelvo_SocketAddr* addr, const char* data, int len);
// At most size bytes into str; the length received, or -1 (str left at size bytes).
int Kelvo_SOCK_Read(int sock, Kelvo_String* str, int size);
// One datagram of at most 65,536 bytes; the sender goes into from. Length or -1.
int Kelvo_SOCK_RecvFrom(int sock, Kelvo_String* str, Kelvo_SocketAddr* from);
int Kelvo_Sock_Opt_Reuse(int sock, int on);
int Kelvo_Sock_Opt_BroadCast(int sock, int on);
int Kelvo_Sock_Opt_NoDelay(int sock, int on);
void Kelvo_Sock_Opt_AllError(int sock, int on);
// block 0: non-blocking; otherwise blocking. 1 on success, 0 on failure.
int Kelvo_Sock_Opt_Block(int sock, int block);
// The local address through which dest is reached. 1, or 0 without a socket.
int Kelvo_GetRoutingInf(Kelvo_SocketAddr* dest, Kelvo_SocketAddr* local);

}
