/*
 * Returns a socket item to its free state under both locks: Reset closes the socket, deletes
 * waiting sends, forgets the handler and clears the id's generation, so that ids handed out
 * earlier no longer match.
 */
#include "MP_SockItem.h"

#include <sys/socket.h>
#include <unistd.h>

#include "Kelvo_AutoLock.h"
#include "MP_SendItem.h"

MP_SockItem::MP_SockItem(uint32_t slot) : m_slot(slot) { m_id = slot << 16; }

MP_SockItem::~MP_SockItem() {
  Reset();
  ClearSends();
}

void MP_SockItem::ClearSends() {
  m_sendQueue.RemoveAll();
  delete m_currentSend;
  m_currentSend = nullptr;
  m_writeArmed = false;
}

void MP_SockItem::CloseSocket() {
  if (m_socket >= 0) {
    shutdown(m_socket, SHUT_RDWR);
    close(m_socket);  // also takes it out of the epoll set
  }
  m_socket = -1;
  m_registered = false;
  m_readArmed = false;
  m_writeArmed = false;
}

void MP_SockItem::Reset() {
  Kelvo_AutoLock item(&m_itemLock);
  // Generation 0 means already free, so a repeated Reset does nothing.
  if ((m_id.load() & 0xFFFFu) == 0) return;
  Kelvo_AutoLock send(&m_sendLock);
  m_kind = SockItemKind::Free;
  CloseSocket();
  ClearSends();
  m_handler = nullptr;
  m_bindAddr = nullptr;
  m_localAddr = nullptr;
  m_peerAddr = nullptr;
  m_connected = 0;
  m_reconnect = 0;
  m_lastSendStart = 0;
  m_held = 0;
  m_id = m_slot << 16;
}
