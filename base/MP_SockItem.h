#pragma once
// One socket of a socket engine: a client or accepted connection, a listener or
// a datagram socket. Items are recycled and deleted only with their engine;
// the engine queue that holds an item owns it.
#include <atomic>
#include <cstdint>

#include "Kelvo_Lock.h"
#include "Kelvo_Queue.h"
#include "Kelvo_QueueObject.h"

class Kelvo_SocketAddr;
class Kelvo_SocketHandlerObj;
class MP_SendItem;

struct SockItemKind {
  enum {
    Free = 0,
    Tcp = 1,  // client or accepted connection
    Listener = 2,
    Udp = 3,
  };
};

// Lock order: item lock, then send lock. Fields marked "send" are written with
// both held (or the send lock alone where only the send lock guards them), so
// SendData, which takes only the send lock, reads them safely.
class MP_SockItem : public Kelvo_QueueObject {
 public:
  static constexpr int kReadBufferSize = 2048;

  explicit MP_SockItem(uint32_t slot);
  // Resets the item, closing its socket.
  ~MP_SockItem() override;

  uint32_t Slot() const { return m_slot; }
  // Back to Free: the socket shut down and closed, queued sends deleted, the
  // generation bits of the id cleared. Takes the item lock, then the send lock.
  void Reset();
  // Send lock held: deletes the queued strings and the current one.
  void ClearSends();
  // Send lock held: shuts the socket down both ways and closes it.
  void CloseSocket();

  std::atomic<uint32_t> m_id{0};  // slot << 16 | generation; generation 0 while free
  int m_kind = SockItemKind::Free;                 // send
  int m_socket = -1;                               // send
  Kelvo_SocketHandlerObj* m_handler = nullptr;     // send; not owned
  int m_connected = 0;                             // send
  int32_t m_delay = 0;  // ms after the item before it in the reconnect queue; the engine's schedule lock
  int m_reconnect = 0;  // 1 for connections made by Connect: a lost or failed one is tried again
  Kelvo_SocketAddr* m_bindAddr = nullptr;   // the client handler's local address when it set one
  Kelvo_SocketAddr* m_localAddr = nullptr;  // the handler's own local address object
  Kelvo_SocketAddr* m_peerAddr = nullptr;   // send; the handler's peer address, passed to its callbacks

  Kelvo_Queue m_sendQueue{0, 0};            // send; MP_SendItem elements waiting
  MP_SendItem* m_currentSend = nullptr;     // send; the element going out, null when none
  uint32_t m_lastSendStart = 0;             // send; tick of the last send that moved bytes, 0 before the first
  bool m_readArmed = false;                 // send; the socket is watched for readability
  bool m_writeArmed = false;                // send; a send waits for room in the socket
  bool m_registered = false;                // send; the socket is in the engine's epoll set

  Kelvo_Lock m_itemLock;  // held while a thread works on the item
  Kelvo_Lock m_sendLock;  // the send queue, the arming and the closing of the socket

  int m_held = 0;  // bytes in the read buffer that the handler did not want yet
  char m_readBuffer[kReadBufferSize];

 private:
  const uint32_t m_slot;
};
