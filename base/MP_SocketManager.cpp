/*
 * Runs TCP connections, listeners and datagram sockets on two threads and reports to their
 * handlers. Connect puts an item in a queue ordered by due time; the connect thread starts the
 * attempt, and an outcome still pending is polled for and posted to the transfer thread, which
 * also serves the epoll events. Handlers know an item by its id, slot and generation, which is
 * compared again after callbacks because a handler may close its connection inside one. The item
 * lock comes before the send and schedule locks, and callbacks run with an item lock held.
 */
#include "MP_SocketManager.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <exception>

#include "EngineThread.h"
#include "Kelvo_AutoLock.h"
#include "Kelvo_KernelDebug.h"
#include "Kelvo_Socket.h"
#include "Kelvo_String.h"
#include "Kelvo_TcpClientHandler.h"
#include "Kelvo_TcpServerHandler.h"
#include "Kelvo_UdpHandler.h"
#include "MP_SendItem.h"
#include "MP_SockItem.h"
#include "OsSocket.h"

namespace {

constexpr uint64_t kWakeKey = 0;  // no item ever has the id 0
constexpr int kEventsPerWait = 64;
// Accepts per readiness of a listener, so that a flood of connections does not
// starve the other sockets; the rest are taken at the next round.
constexpr int kAcceptsPerRound = 512;

// The coarse clock is enough for a 12-second jam check and cheaper per send.
uint32_t SendStartTick() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  // The tick is cut to 32 bits and wraps after about 49.7 days. SendData subtracts unsigned
  // values, so a difference across the wrap still comes out right: 5 - 0xFFFFFFFB is 10.
  const uint32_t tick =
      static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
  return tick != 0 ? tick : 1;  // 0 means "never sent"
}

// Listeners and datagram items keep handlers of other classes in the same field, so the kind must
// be tested before the cast. An accepted connection not yet served has no handler and gives null
// too.
Kelvo_TcpClientHandler* ClientOf(MP_SockItem* item) {
  if (item->m_kind != SockItemKind::Tcp || item->m_handler == nullptr) return nullptr;
  return static_cast<Kelvo_TcpClientHandler*>(item->m_handler);
}

// Null gives an empty text, so the %s of the log calls always gets a string.
const char* TextOf(const Kelvo_SocketAddr* addr) { return addr != nullptr ? addr->GetAddr() : ""; }

int PortOf(const Kelvo_SocketAddr* addr) { return addr != nullptr ? addr->GetPort() : 0; }

// Bytes readable now, -1 when the query fails.
int ReadableCount(int sock) {
  int n = 0;
  if (ioctl(sock, FIONREAD, &n) != 0) return -1;
  return n;
}

// The socket's local name into addr.
void TakeLocalName(int sock, Kelvo_SocketAddr* addr) {
  if (addr == nullptr) return;
  struct sockaddr_storage name;
  socklen_t length = sizeof name;
  if (getsockname(sock, reinterpret_cast<struct sockaddr*>(&name), &length) == 0) {
    addr->Init(reinterpret_cast<struct sockaddr*>(&name), static_cast<int>(length));
  }
}

// Listening and accepted sockets only; client sockets get none.
void SetKeepAlive(int sock) {
  const int on = 1;
  const int idleSeconds = 12;
  const int intervalSeconds = 5;
  // The first option that fails skips the rest; the socket is used all the same, and only a
  // warning is logged.
  if (setsockopt(sock, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0 ||
      setsockopt(sock, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds) != 0 ||
      setsockopt(sock, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSeconds, sizeof intervalSeconds) != 0) {
    Kelvo_KernelDebugLog(1, "<Warning> SetKelvoSock KeepAlive Failed!");
  }
}

void CloseAccepted(int sock) {
  shutdown(sock, SHUT_RDWR);
  close(sock);
}

// Several wakes before the next Drain add up in the counter and are seen as one.
void Wake(int eventFd) {
  const uint64_t one = 1;
  ssize_t written = write(eventFd, &one, sizeof one);
  (void)written;  // a full counter still wakes the reader
}

// Reading sets the counter back to 0. Without it the descriptor would stay readable and each
// following wait would return at once.
void Drain(int eventFd) {
  uint64_t value = 0;
  ssize_t got = read(eventFd, &value, sizeof value);
  (void)got;
}

bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Throws the current exception again to learn its type, so it may only be called from within a
// catch block.
void LogException(const char* where) {
  try {
    throw;
  } catch (const std::exception& error) {
    Kelvo_KernelDebugLog(1, "<error> %s: exception %s", where, error.what());
  } catch (...) {
    Kelvo_KernelDebugLog(1, "<error> %s: exception", where);
  }
}

}  // namespace

// ---- construction ----

MP_SocketManager::MP_SocketManager() {
  Kelvo_SOCK_Init();
  m_lastStepTick = EngineThread::TickCount();
  m_epoll = epoll_create1(EPOLL_CLOEXEC);
  m_transferWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  m_connectWake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  struct epoll_event wake {};
  // Not one-shot, unlike the sockets in Arm: the wake descriptor stays watched without being armed
  // again.
  wake.events = EPOLLIN;
  wake.data.u64 = kWakeKey;
  epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_transferWake, &wake);
  m_transferThread = new EngineThread("SockTranferWorkThread", &MP_SocketManager::TransferEntry, this);
  m_connectThread = new EngineThread("SockConnectWorkThread", &MP_SocketManager::ConnectEntry, this);
  // Both thread objects are stored before either starts, because the loops read these members to
  // see whether they should go on running.
  m_transferThread->Start();
  m_connectThread->Start();
}

MP_SocketManager::~MP_SocketManager() {
  // The threads use the items, so they have to end before the items are deleted.
  if (!m_stopped) StopThreads();
  // Deleting an item resets it (closing its socket) and takes it out of its queue.
  for (int32_t slot = 0; slot < m_itemCount; ++slot) delete m_blocks[slot >> 8][slot & 0xFF];
  // The blocks hold only pointers, so they go after the items they point to.
  for (MP_SockItem** block : m_blocks) delete[] block;
  if (m_epoll >= 0) close(m_epoll);
  if (m_transferWake >= 0) close(m_transferWake);
  if (m_connectWake >= 0) close(m_connectWake);
}

void MP_SocketManager::StopThreads() {
  if ((m_transferThread != nullptr && m_transferThread->IsCurrent()) ||
      (m_connectThread != nullptr && m_connectThread->IsCurrent())) {
    // From a callback: a thread cannot wait for itself, and its object must outlive it.
    Kelvo_KernelDebugLog(1, "<error> socket engine threads cannot be stopped from their own callbacks");
    return;
  }
  // Both threads are asked to stop before either is woken, so that a woken loop finds the request
  // and does not start another wait.
  m_stopped = true;
  // Woken, so neither waits out its 100 ms.
  if (m_transferThread != nullptr) m_transferThread->AskStop();
  if (m_connectThread != nullptr) m_connectThread->AskStop();
  Wake(m_transferWake);
  Wake(m_connectWake);
  if (m_transferThread != nullptr) {
    m_transferThread->Stop(2000);
    delete m_transferThread;
    m_transferThread = nullptr;
  }
  if (m_connectThread != nullptr) {
    m_connectThread->Stop(2000);
    delete m_connectThread;
    m_connectThread = nullptr;
  }
}

bool MP_SocketManager::IsReserved() { return m_reserved.load(); }

void MP_SocketManager::SetReserved(bool reserved) { m_reserved = reserved; }

int MP_SocketManager::GetKind() { return m_kind.load(); }

void MP_SocketManager::SetKind(int kind) { m_kind = kind; }

// ---- items ----

MP_SockItem* MP_SocketManager::AllocItem() {
  MP_SockItem* item;
  uint16_t generation;
  {
    // The engine lock is released before the item lock is taken below. A callback holds its item
    // lock when it calls SendData, and Find then takes the engine lock, so nesting them the other
    // way round here could deadlock.
    Kelvo_AutoLock guard(&m_engineLock);
    item = static_cast<MP_SockItem*>(m_freeQueue.RemoveItemAtHead(0));
    if (item == nullptr) {
      if (m_itemCount >= kMaxItems) return nullptr;
      const int32_t slot = m_itemCount;
      // Slots are grouped in blocks of 256 allocated on demand, so items and blocks never move:
      // slot 600 is entry 88 of block 2.
      MP_SockItem**& block = m_blocks[slot >> 8];
      if (block == nullptr) block = new MP_SockItem*[256]();
      item = new MP_SockItem(static_cast<uint32_t>(slot));
      block[slot & 0xFF] = item;
      ++m_itemCount;
    }
    generation = m_generation;
    // After 65535 the counter wraps to 0, which marks a free item, so it goes on with 1.
    if (++m_generation == 0) m_generation = 1;
  }
  // Out of every queue now, so no other thread hands it out; the id is
  // written under the item lock, as every thread that checks it holds that lock.
  Kelvo_AutoLock guard(&item->m_itemLock);
  // Slot 3 with generation 7 gives 0x00030007. When the slot is used again the generation differs,
  // and the old id finds nothing.
  item->m_id = item->Slot() << 16 | generation;
  m_inUseQueue.AddItemAtTail(item);
  return item;
}

// The item stays allocated as long as the engine, but it can be released as soon as the engine
// lock goes. Callers therefore compare the id again under the item or send lock before they rely
// on it.
MP_SockItem* MP_SocketManager::Find(uint32_t id) {
  if ((id & 0xFFFFu) == 0) return nullptr;
  const int32_t slot = static_cast<int32_t>(id >> 16);
  Kelvo_AutoLock guard(&m_engineLock);
  if (slot >= m_itemCount) return nullptr;
  MP_SockItem* item = m_blocks[slot >> 8][slot & 0xFF];
  return item->m_id.load() == id ? item : nullptr;
}

// Callers such as Listen and DropConnection already hold the item lock, so that lock must allow
// the same thread to take it twice.
void MP_SocketManager::ReleaseItem(MP_SockItem* item, uint32_t id) {
  Kelvo_AutoLock guard(&item->m_itemLock);
  // Makes a second release of the same id do nothing: by then the generation is 0 or belongs to a
  // later user of the item.
  if (item->m_id.load() != id || (id & 0xFFFFu) == 0) return;
  // Logged before Reset, which clears the address and the flag used here.
  if (item->m_kind == SockItemKind::Listener && item->m_registered) {
    Kelvo_KernelDebugLog(1, "<app> listen[%s:%d] close port[%d]!", TextOf(item->m_localAddr), PortOf(item->m_localAddr),
                         ECANCELED);
  }
  // Once reset, the connect thread may take the item out of the reconnect
  // queue, but only this call puts it in the free queue: queued there twice,
  // it would be handed to two connections.
  item->Reset();
  Kelvo_AutoLock schedule(&m_scheduleLock);
  UnlinkFromSchedule(item);
  item->m_delay = 0;
  m_freeQueue.AddItemAtTail(item);
}

// Called with the item lock held, after the handler was told. rc is the handler's answer: a
// negative one releases the item, any other is the delay in milliseconds before the next attempt,
// so 3000 means three seconds. Accepted connections have m_reconnect 0 and are released in either
// case.
void MP_SocketManager::DropConnection(MP_SockItem* item, uint32_t id, int rc) {
  if (item->m_id.load() != id) return;  // closed inside the callback
  {
    Kelvo_AutoLock send(&item->m_sendLock);
    // With a negative rc the socket is left to ReleaseItem, whose Reset closes it.
    if (rc >= 0 && item->m_socket >= 0) {
      item->ClearSends();
      item->CloseSocket();
    }
    item->m_connected = 0;
  }
  // These bytes belong to the old stream and must not be put in front of what the next connection
  // delivers.
  item->m_held = 0;
  if (rc >= 0 && item->m_reconnect) {
    ScheduleReconnect(item, rc);
  } else {
    ReleaseItem(item, id);
  }
}

// Schedule lock held. Each m_delay counts from the item before it: with 100, 50 and 30 the items
// are due after 100, 150 and 180 ms. Taking out the second makes the third 80, still due after
// 180.
void MP_SocketManager::UnlinkFromSchedule(MP_SockItem* item) {
  if (item->GetOwner() != &m_reconnectQueue) return;
  // The item after it keeps its due time.
  MP_SockItem* next = static_cast<MP_SockItem*>(item->Next());
  if (next != nullptr && item->m_delay > 0) next->m_delay += item->m_delay;
  item->Remove();
}

void MP_SocketManager::ScheduleReconnect(MP_SockItem* item, int32_t delay) {
  bool newHead;
  {
    Kelvo_AutoLock schedule(&m_scheduleLock);
    UnlinkFromSchedule(item);
    // The item may still be in another queue, usually the one of items in use, and has to leave it
    // before it is linked here.
    item->Remove();
    // Delays count from the last schedule step (less the time it has not yet
    // taken off); so the new item is due delay ms from now, not from that step.
    const int64_t sinceStep = static_cast<int32_t>(EngineThread::TickCount() - m_lastStepTick) + int64_t{m_accumulated};
    // If the last step was 40 ms ago, a delay of 100 is stored as 140, because the next step will
    // take those 40 ms off as well. The sum is capped so that it cannot overflow.
    delay = static_cast<int32_t>(std::min<int64_t>(int64_t{delay} + std::max<int64_t>(sinceStep, 0), INT32_MAX));
    MP_SockItem* at = static_cast<MP_SockItem*>(m_reconnectQueue.PeekHead(0));
    // Walks on while the new item is due no earlier than the one looked at, so equal times keep
    // their order. With 100 and 50 queued, a delay of 120 passes the first and becomes 20; the
    // second shrinks to 30, and the due times are 100, 120 and 150.
    while (at != nullptr && delay >= at->m_delay) {
      if (at->m_delay >= 0) delay -= at->m_delay;
      at = static_cast<MP_SockItem*>(at->Next());
    }
    item->m_delay = delay;
    if (at != nullptr) {
      // A true delta list: the item after the new one stays due when it was.
      at->m_delay -= delay;
      at->AddItemBefore(item);
    } else {
      m_reconnectQueue.AddItemAtTail(item);
    }
    newHead = m_reconnectQueue.PeekHead(0) == item;
  }
  // Only a new first item can shorten the connect thread's wait. The wake comes after the schedule
  // lock is released, so the thread does not run straight into it.
  if (newHead) Wake(m_connectWake);
}

// ---- operations for the handlers ----

uint32_t MP_SocketManager::Connect(Kelvo_TcpClientHandler* handler) {
  // Nothing is connected in this call: the item is queued as due at once and the result reaches
  // the handler through its callbacks. 0 means that there was no handler or no item to be had.
  if (handler == nullptr) return 0;
  MP_SockItem* item = AllocItem();
  if (item == nullptr) return 0;
  // Held until the return, so StartConnect cannot look at the item before its fields and the
  // handler's id are set.
  Kelvo_AutoLock guard(&item->m_itemLock);
  const uint32_t id = item->m_id.load();
  {
    Kelvo_AutoLock send(&item->m_sendLock);
    if (item->m_socket >= 0) {
      item->ClearSends();
      item->CloseSocket();
    }
    item->m_kind = SockItemKind::Tcp;
    item->m_bindAddr = handler->BindAddr();
    item->m_peerAddr = handler->GetPeerAddr();
    item->m_handler = handler;
    item->m_reconnect = 1;
    item->m_localAddr = handler->GetLocalAddr();
    item->m_connected = 0;
  }
  item->m_held = 0;
  handler->SetId(id);  // before the connect thread can call back
  ScheduleReconnect(item, 0);
  return id;
}

uint32_t MP_SocketManager::Listen(Kelvo_TcpServerHandler* handler) {
  if (handler == nullptr) return 0;
  Kelvo_SocketAddr* listenAddr = handler->GetLocalAddr();
  const struct addrinfo* node = listenAddr->GetInfo();
  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (sock < 0) return 0;
  // Before bind, so a restart binds over connections in TIME_WAIT; a port that
  // another socket listens on stays refused.
  Kelvo_Sock_Opt_Reuse(sock, 1);
  // An address that did not resolve has no node and is reported like a failed bind.
  if (node == nullptr || bind(sock, node->ai_addr, node->ai_addrlen) != 0) {
    const int error = node == nullptr ? EDESTADDRREQ : errno;
    close(sock);
    Kelvo_KernelDebugLog(1, "<error> server bind error [%d]!!!", error);
    return 0;
  }
  SetKeepAlive(sock);
  Kelvo_Sock_Opt_NoDelay(sock, 1);
  // Port 0 lets the system choose, and the handler learns the real port from its own address
  // object.
  if (listenAddr->GetPort() == 0) TakeLocalName(sock, listenAddr);

  MP_SockItem* item = AllocItem();
  if (item == nullptr) {
    close(sock);
    return 0;
  }
  // From here the item owns the socket: failures below go through ReleaseItem, which closes it,
  // while those above close it directly.
  Kelvo_AutoLock guard(&item->m_itemLock);
  const uint32_t id = item->m_id.load();
  {
    Kelvo_AutoLock send(&item->m_sendLock);
    item->m_kind = SockItemKind::Listener;
    item->m_socket = sock;
    item->m_handler = handler;
    item->m_localAddr = listenAddr;
  }
  if (listen(sock, SOMAXCONN) != 0) {
    Kelvo_KernelDebugLog(1, "<error> listen somax error !!! ");
    ReleaseItem(item, id);
    return 0;
  }
  int error;
  {
    Kelvo_AutoLock send(&item->m_sendLock);
    item->m_readArmed = true;
    error = Arm(item);
  }
  if (error != 0) {
    Kelvo_KernelDebugLog(1, "<error> listen error !!! ");
    ReleaseItem(item, id);
    return 0;
  }
  return id;
}

uint32_t MP_SocketManager::OpenUdp(Kelvo_UdpHandler* handler, int multicast) {
  if (handler == nullptr) return 0;
  Kelvo_SocketAddr* bindAddr = handler->BindAddr();
  Kelvo_SocketAddr* localAddr = handler->GetLocalAddr();
  int sock;
  // A plain socket is opened for the handler's bind address if it has one, else for its local
  // address. A multicast socket is bound only when a bind address is set, with reuse switched on
  // first.
  if (!multicast) {
    sock = bindAddr != nullptr ? Kelvo_SOCK_OpenUdpForAddr(bindAddr, 1) : Kelvo_SOCK_OpenUdpForAddr(localAddr, 0);
  } else {
    sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock >= 0 && bindAddr != nullptr) {
      Kelvo_Sock_Opt_Reuse(sock, 1);
      const struct addrinfo* node = bindAddr->GetInfo();
      if (node == nullptr || bind(sock, node->ai_addr, node->ai_addrlen) != 0) {
        close(sock);
        sock = -1;
      }
    }
  }
  // Also done when opening failed, so the handler holds -1 and not an older descriptor.
  handler->SetSocket(sock);
  if (sock < 0) return 0;
  if (bindAddr == nullptr || bindAddr->GetPort() == 0) TakeLocalName(sock, localAddr);
  // Reads happen on the transfer thread, where one blocking call would hold up the other sockets.
  if (!Kelvo_Sock_Opt_Block(sock, 0)) {
    close(sock);
    handler->SetSocket(-1);
    return 0;
  }
  MP_SockItem* item = AllocItem();
  if (item == nullptr) {
    close(sock);
    handler->SetSocket(-1);
    return 0;
  }
  Kelvo_AutoLock guard(&item->m_itemLock);
  const uint32_t id = item->m_id.load();
  int error;
  {
    Kelvo_AutoLock send(&item->m_sendLock);
    item->m_kind = SockItemKind::Udp;
    item->m_handler = handler;
    item->m_socket = sock;
    item->m_localAddr = localAddr;
    item->m_readArmed = true;
    error = Arm(item);
  }
  if (error != 0) {
    // Releasing closes the socket, so the handler's copy of the descriptor is taken back as well.
    ReleaseItem(item, id);
    handler->SetSocket(-1);
    return 0;
  }
  return id;
}

void MP_SocketManager::Close(uint32_t id) {
  MP_SockItem* item = Find(id);
  // Waits for the item lock, so a call from another thread returns only after a callback running
  // on that item has ended. An unknown or outdated id is ignored.
  if (item != nullptr) ReleaseItem(item, id);
}

// Result 1 means that the string was taken over or deleted, and str is null. Result 0 leaves it
// with the caller. Taking it over does not mean it was delivered: a later failure shows up as a
// disconnect callback.
int MP_SocketManager::SendData(uint32_t id, Kelvo_String*& str) {
  if (str == nullptr) return 0;
  if (str->length() == 0) {
    delete str;
    str = nullptr;
    return 1;
  }
  MP_SockItem* item = Find(id);
  if (item == nullptr) return 0;
  Kelvo_AutoLock send(&item->m_sendLock);
  // Tested again under the send lock, since the item may have been released and reused after Find
  // returned. Reset changes the id while it holds this lock.
  if (item->m_id.load() != id || item->m_kind == SockItemKind::Free) return 0;
  const uint32_t waiting = static_cast<uint32_t>(item->m_sendQueue.GetItemCount());
  // A connection counts as jammed only when many strings wait and no bytes have moved for longer
  // than kJamMs. One that has never sent has tick 0 and is not judged.
  if (waiting > kJamWaitingSends && item->m_lastSendStart != 0 && item->m_peerAddr != nullptr) {
    const uint32_t since = SendStartTick() - item->m_lastSendStart;
    if (since > kJamMs) {
      Kelvo_KernelDebugLog(1, "<error> Send buffer size[%d],delay[%d],ip[%s:%d]!!!!", static_cast<int>(waiting),
                           static_cast<int>(since), TextOf(item->m_peerAddr), PortOf(item->m_peerAddr));
      // The transfer thread reads the connection; with nothing readable it is lost.
      Post(id, PostedWork::ForcedRead, item->m_socket);
      return 0;
    }
  }
  // Idle means connected with no string partly sent. Otherwise the new string goes behind the
  // others, so that the order of the stream is kept.
  const bool idle = item->m_currentSend == nullptr && item->m_connected && item->m_socket >= 0;
  if (idle && waiting == 0) {
    // Nothing waits: the string goes out at once, and only a rest is queued.
    const ssize_t n = ::send(item->m_socket, str->data(), str->length(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) item->m_lastSendStart = SendStartTick();
    if (n == static_cast<ssize_t>(str->length())) {
      delete str;
      str = nullptr;
      return 1;
    }
    MP_SendItem* element = new MP_SendItem(str);
    str = nullptr;
    // If 600 of 1000 bytes went out, the element starts with 400 left. On an error nothing is
    // marked as sent, and Pump meets the error again and deals with it.
    if (n > 0) element->Advance(static_cast<int32_t>(n));
    item->m_sendQueue.AddItemAtHead(element);
  } else {
    item->m_sendQueue.AddItemAtTail(new MP_SendItem(str));
    str = nullptr;
  }
  // Before the connection is made the strings only wait; connecting discards them.
  if (idle) {
    const int error = Pump(item);
    if (error != 0) {
      Kelvo_KernelDebugLog(1, "<error> senddata failed because error[%d]", error);
      // The connection cannot be dropped here: that needs the item lock, which must not be taken
      // after the send lock. The transfer thread does it instead.
      Post(id, PostedWork::ForcedRead, item->m_socket);
    }
  }
  return 1;
}

// ---- sending and arming ----

int MP_SocketManager::Arm(MP_SockItem* item) {
  // Send lock held. Tells epoll what the two arm flags ask for and returns 0 or an errno value.
  if (item->m_socket < 0) return EBADF;
  // One-shot: after one event the kernel stops reporting the socket until it is armed again, so a
  // socket whose data is being handled raises no further events meanwhile.
  uint32_t events = EPOLLONESHOT;
  if (item->m_readArmed) events |= EPOLLIN;
  // Also reports that the peer has closed its sending side.
  if (item->m_readArmed && item->m_kind == SockItemKind::Tcp) events |= EPOLLRDHUP;
  if (item->m_writeArmed) events |= EPOLLOUT;
  if ((events & (EPOLLIN | EPOLLOUT)) == 0) return 0;
  struct epoll_event event {};
  event.events = events;
  // The id travels with the event, not a pointer, so an event for an item released in the meantime
  // is dropped by Find.
  event.data.u64 = item->m_id.load();
  if (item->m_registered) return epoll_ctl(m_epoll, EPOLL_CTL_MOD, item->m_socket, &event) == 0 ? 0 : errno;
  if (epoll_ctl(m_epoll, EPOLL_CTL_ADD, item->m_socket, &event) != 0) return errno;
  item->m_registered = true;
  return 0;
}

// Send lock held. Sends until the queue is empty or the socket is full, both of which return 0;
// another result is the errno value of a broken connection. A partly sent element stays in
// m_currentSend, so the next call resumes at its first unsent byte.
int MP_SocketManager::Pump(MP_SockItem* item) {
  for (;;) {
    if (item->m_currentSend == nullptr) {
      item->m_currentSend = static_cast<MP_SendItem*>(item->m_sendQueue.RemoveItemAtHead(0));
      if (item->m_currentSend == nullptr) break;
    }
    MP_SendItem* current = item->m_currentSend;
    const ssize_t n = send(item->m_socket, current->Rest(), static_cast<size_t>(current->RestLength()),
                           MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      item->m_lastSendStart = SendStartTick();
      if (current->Advance(static_cast<int32_t>(n))) {
        delete current;
        item->m_currentSend = nullptr;
      }
      continue;
    }
    // A send that moves nothing without an error is treated as a broken pipe, so the loop cannot
    // spin on it.
    const int error = n < 0 ? errno : EPIPE;
    if (error == EINTR) continue;
    if (WouldBlock(error)) {
      // The write interest is already recorded. When HandleEvent called, it or the following read
      // arms the socket again.
      if (item->m_writeArmed) return 0;
      item->m_writeArmed = true;
      return Arm(item);
    }
    return error;
  }
  // All sent: the next arming leaves the write interest out.
  item->m_writeArmed = false;
  return 0;
}

void MP_SocketManager::SendCompletion(MP_SockItem* item, uint32_t id) {
  int error;
  {
    Kelvo_AutoLock send(&item->m_sendLock);
    error = Pump(item);
  }
  // The send lock is released by now, so other threads can go on calling SendData while the
  // handler's callback runs.
  if (error == 0) return;
  Kelvo_KernelDebugLog(1, "<warning> reset writeop error[%d-%d]!!!", -1, error);
  DropConnection(item, id, CallDisConnect(item, error));
}

void MP_SocketManager::PostRead(MP_SockItem* item, uint32_t id) {
  int error;
  {
    Kelvo_AutoLock send(&item->m_sendLock);
    // The socket may have been closed since the caller last looked; then there is nothing to arm.
    if (item->m_socket < 0) return;
    item->m_readArmed = true;
    error = Arm(item);
  }
  if (error == 0) return;
  Kelvo_KernelDebugLog(1, "<warning> reset readop error[%d-%d]!!!", -1, error);
  // A datagram socket stays the handler's until it closes it; only reception stops.
  if (item->m_kind == SockItemKind::Udp) return;
  DropConnection(item, id, CallDisConnect(item, error));
}

void MP_SocketManager::Post(uint32_t id, int kind, int socket) {
  bool wake;
  {
    Kelvo_AutoLock guard(&m_postLock);
    // A list that was not empty has already caused a wake the transfer thread has yet to answer,
    // and it takes the whole list at once.
    wake = m_posted.empty();
    m_posted.push_back(PostedWork{id, kind, socket});
    m_postedWaiting.store(true, std::memory_order_release);
  }
  if (wake) Wake(m_transferWake);
}

// ---- guarded handler calls ----

int MP_SocketManager::CallConnectFaild(MP_SockItem* item, int error, bool* threw) {
  Kelvo_TcpClientHandler* handler = ClientOf(item);
  if (handler == nullptr) return -1;
  try {
    return handler->OnConnectFaild(item->m_peerAddr, error);
  } catch (...) {
    if (threw != nullptr) *threw = true;
    return -1;
  }
}

int MP_SocketManager::CallDisConnect(MP_SockItem* item, int error, bool* threw) {
  Kelvo_TcpClientHandler* handler = ClientOf(item);
  if (handler == nullptr) return -1;
  try {
    return handler->OnDisConnect(item->m_peerAddr, error);
  } catch (...) {
    if (threw != nullptr) *threw = true;
    return -1;
  }
}

void MP_SocketManager::CallConnectOk(MP_SockItem* item, int isClient) {
  Kelvo_TcpClientHandler* handler = ClientOf(item);
  if (handler == nullptr) return;
  try {
    handler->OnConnectOk(item->m_peerAddr, isClient);
  } catch (...) {
    // An exception here is only logged: the callers still go on to arm reading.
    Kelvo_KernelDebugLog(1, "<error> process OnConnectOk error!!!!");
  }
}

// ---- the transfer thread ----

void MP_SocketManager::TransferEntry(void* engine) { static_cast<MP_SocketManager*>(engine)->doTransfer(); }

void MP_SocketManager::doTransfer() {
  struct epoll_event events[kEventsPerWait];
  std::vector<PostedWork> work;
  while (m_transferThread->Running()) {
    // The timeout bounds how long a stop request can go unnoticed. A failed wait returns -1, and
    // then the event loop below runs no round.
    const int n = epoll_wait(m_epoll, events, kEventsPerWait, kScheduleStepMs);
    for (int i = 0; i < n; ++i) {
      if (events[i].data.u64 == kWakeKey) {
        Drain(m_transferWake);
        continue;
      }
      // Caught for each event, so that one failing handler does not cost the others in the batch
      // their events, which would not be reported again.
      try {
        HandleEvent(static_cast<uint32_t>(events[i].data.u64), events[i].events);
      } catch (...) {
        LogException("doTransfer");
      }
    }
    if (m_postedWaiting.load(std::memory_order_acquire)) {
      Kelvo_AutoLock guard(&m_postLock);
      // Swapped out so that the work runs without the post lock: a callback may call SendData,
      // which may post in turn. work is empty here because each round clears it.
      work.swap(m_posted);
      m_postedWaiting.store(false, std::memory_order_relaxed);
    }
    for (const PostedWork& piece : work) {
      try {
        HandleWork(piece);
      } catch (...) {
        LogException("doTransfer");
      }
    }
    work.clear();
  }
}

void MP_SocketManager::HandleEvent(uint32_t id, uint32_t events) {
  MP_SockItem* item = Find(id);
  if (item == nullptr) return;
  Kelvo_AutoLock guard(&item->m_itemLock);
  // Checked again under the item lock, because the item may have changed hands after Find.
  if (item->m_id.load() != id || item->m_kind == SockItemKind::Free || item->m_handler == nullptr) return;
  bool readable;
  bool writable;
  {
    // One-shot: the socket is disarmed now; what it still waits for is armed again below.
    Kelvo_AutoLock send(&item->m_sendLock);
    // Hang-ups and errors are reported without being asked for. They count as readable so that the
    // read finds out what happened.
    readable = item->m_readArmed && (events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0;
    if (readable) item->m_readArmed = false;
    writable = item->m_writeArmed && (events & (EPOLLOUT | EPOLLHUP | EPOLLERR)) != 0;
  }
  int error = 0;
  if ((events & EPOLLERR) != 0) {
    // Reading SO_ERROR also clears it, so the value is kept for the branches below.
    socklen_t length = sizeof error;
    if (getsockopt(item->m_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  }
  switch (item->m_kind) {
    case SockItemKind::Tcp:
      // The outcome of a connection attempt arrives as posted work, so events before that are not
      // acted on.
      if (!item->m_connected) return;
      if (error != 0) {
        FailedCompletion(item, id, error);
        return;
      }
      if (writable) {
        SendCompletion(item, id);
        if (item->m_id.load() != id) return;
      }
      if (readable) {
        DoReadTcp(item, id, false);
        return;
      }
      break;
    case SockItemKind::Listener:
      if (error != 0) {
        Kelvo_KernelDebugLog(1, "<warning> listen[%s:%d] error[%d]!", TextOf(item->m_localAddr),
                             PortOf(item->m_localAddr), error);
      }
      if (readable) {
        guard.Unlock();  // taken again for each connection
        AcceptConnections(item, id);
        return;
      }
      break;
    case SockItemKind::Udp:
      if (error != 0) Kelvo_KernelDebugLog(1, "<error> udp queue status error[%d]", error);
      if (readable) {
        ReadDatagram(item, id);
        return;
      }
      break;
    default:
      return;
  }
  // Nothing above has armed the socket again, and the one-shot event has switched it off, so what
  // it still waits for is restored here.
  Kelvo_AutoLock send(&item->m_sendLock);
  Arm(item);
}

void MP_SocketManager::HandleWork(const PostedWork& work) {
  MP_SockItem* item = Find(work.id);
  if (item == nullptr) return;
  Kelvo_AutoLock guard(&item->m_itemLock);
  const uint32_t id = work.id;
  if (item->m_id.load() != id || item->m_kind != SockItemKind::Tcp || item->m_handler == nullptr) return;
  // An item keeps its id over a reconnect, so the id alone does not show that the work is about
  // the present socket. Work posted for an earlier one is dropped.
  if (item->m_socket != work.socket || item->m_socket < 0) return;
  if (work.kind == PostedWork::ConnectResult) {
    // A connect result counts only before the connection is made, a forced read only after it.
    if (!item->m_connected) EvaluateConnect(item, id);
  } else if (item->m_connected) {
    DoReadTcp(item, id, true);
  }
}

void MP_SocketManager::FailedCompletion(MP_SockItem* item, uint32_t id, int error) {
  Kelvo_KernelDebugLog(1, "<warning> doTransfer error[%d]!!!", error);
  bool threw = false;
  const int rc = item->m_connected ? CallDisConnect(item, error, &threw) : CallConnectFaild(item, error, &threw);
  if (threw) Kelvo_KernelDebugLog(1, "<error> disconnect 1 process fatal error!!");
  DropConnection(item, id, rc);
}

void MP_SocketManager::EvaluateConnect(MP_SockItem* item, uint32_t id) {
  int error = 0;
  socklen_t length = sizeof error;
  // Once an attempt has ended, SO_ERROR holds its outcome: 0 for connected, else the reason. A
  // failing query counts as a failed attempt.
  if (getsockopt(item->m_socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
  if (error == 0) {
    ConnectEstablished(item, id);
    return;
  }
  DropConnection(item, id, CallConnectFaild(item, error));
}

void MP_SocketManager::ConnectEstablished(MP_SockItem* item, uint32_t id) {
  {
    Kelvo_AutoLock send(&item->m_sendLock);
    // Set before OnConnectOk runs, so that a string sent from inside the callback goes out
    // directly. The older strings are cleared first, so that one is not lost with them.
    item->m_connected = 1;
    item->ClearSends();
  }
  Kelvo_TcpClientHandler* handler = ClientOf(item);
  if (handler != nullptr && item->m_bindAddr == nullptr) TakeLocalName(item->m_socket, handler->GetLocalAddr());
  CallConnectOk(item, 1);
  if (item->m_id.load() != id) return;
  // Reading is armed only after OnConnectOk has returned, so no data reaches the handler before it
  // knows of the connection.
  PostRead(item, id);
}

// Item lock held. Offers the handler the number of bytes available, lets it choose a block size
// and a buffer, fills the block and passes it to OnDataOk. With forced set, a connection that has
// nothing to read is treated as lost.
void MP_SocketManager::DoReadTcp(MP_SockItem* item, uint32_t id, bool forced) {
  Kelvo_TcpClientHandler* handler = ClientOf(item);
  if (handler == nullptr) return;
  const int sock = item->m_socket;
  const int n = ReadableCount(sock);
  if (n < 1) {
    int error = n < 0 ? errno : 0;
    if (n == 0) {
      char probe;
      // Peeks without taking the byte: more than 0 is late data, 0 a close by the peer, and less
      // than 0 an error or nothing there.
      const ssize_t r = recv(sock, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
      const int peekError = r < 0 ? errno : 0;
      // Bytes that came after the count are offered by the next read.
      if (r > 0 || (r < 0 && peekError == EINTR)) {
        PostRead(item, id);
        return;
      }
      // Readiness with nothing there; a read forced by the engine treats it as lost.
      if (r < 0 && WouldBlock(peekError) && !forced) {
        PostRead(item, id);
        return;
      }
      error = peekError;  // 0: the peer closed the connection
    }
    Kelvo_KernelDebugLog(1, "<warning> doReadTcp MP_SOCK_ioctl error[%d]!!!", error);
    DropConnection(item, id, CallDisConnect(item, error));
    return;
  }

  // The handler may lower len to the block it wants, or set it to 0 to wait for more. With 4 bytes
  // held and 96 in the socket 100 are offered; for a block of 60, 4 come from the buffer and 56
  // from the socket, and the other 40 are reported again once reading is armed.
  const int offered = item->m_held + n;
  long len = offered;
  void* buffer = nullptr;
  try {
    buffer = handler->AllocBufferForRead(len);
  } catch (...) {
    buffer = nullptr;
  }
  // The handler may have closed the connection inside the callback. The item may then already
  // serve another one, so it is not touched.
  if (item->m_id.load() != id) return;
  if (len < 0) len = 0;  // as a wish to wait: a negative block cannot be filled

  if (len == 0) {
    // Bytes that wait must fit the item's buffer of 2048: with 1500 held and 700 new ones the
    // connection is dropped.
    if (offered > MP_SockItem::kReadBufferSize) {
      Kelvo_KernelDebugLog(1, "<error> data error! buffer size over!!");
      DropConnection(item, id, CallDisConnect(item, -1));
      return;
    }
    // The bytes are taken out of the socket although the handler does not want them yet. Left
    // there, they would keep it readable and bring the same offer back at once.
    if (!ReadDataToBuff(item, id, n)) {
      Kelvo_KernelDebugLog(1, "<error> read data to buffer error!!!");
      return;
    }
    PostRead(item, id);
    return;
  }
  if (buffer == nullptr) {
    Kelvo_KernelDebugLog(1, "<error> data error! no buffer provide!");
    DropConnection(item, id, CallDisConnect(item, -1));
    return;
  }
  char* out = static_cast<char*>(buffer);
  long filled = 0;
  if (item->m_held > 0) {
    // Held bytes were offered before and not wanted, so a block has to cover them all and at least
    // one new byte. With 10 held, a block of 10 ends the connection.
    if (item->m_held >= len) {
      Kelvo_KernelDebugLog(1, "<error> data error! buffer is enough but no read");
      DropConnection(item, id, CallDisConnect(item, -1));
      return;
    }
    std::memcpy(out, item->m_readBuffer, static_cast<size_t>(item->m_held));
    filled = item->m_held;
    item->m_held = 0;
  }
  // The block is filled completely before OnDataOk sees it. A handler that asks for more than was
  // offered loses the connection here if the extra bytes have not arrived, because the read does
  // not wait.
  while (filled < len) {
    const ssize_t r = recv(sock, out + filled, static_cast<size_t>(len - filled), MSG_DONTWAIT);
    if (r > 0) {
      filled += r;
      continue;
    }
    const int error = r < 0 ? errno : 0;
    if (error == EINTR) continue;
    Kelvo_KernelDebugLog(1, "<warning> doReadTcp MP_SOCK_read error[%d]!!!", error);
    DropConnection(item, id, CallDisConnect(item, error));
    return;
  }

  int result = 0;
  bool threw = false;
  try {
    result = handler->OnDataOk(buffer, len);
  } catch (...) {
    threw = true;
  }
  if (item->m_id.load() != id) return;
  Kelvo_SocketAddr* peer = item->m_peerAddr;
  // A thrown exception is logged and the connection goes on, whereas a negative result below ends
  // it.
  if (threw) {
    if (peer != nullptr) {
      Kelvo_KernelDebugLog(1, "<error> data process fatal error!!remote addr[%s:%d]", peer->GetAddr(), peer->GetPort());
    } else {
      Kelvo_KernelDebugLog(1, "<error> data process fatal error!!");
    }
  } else if (result < 0) {
    if (peer != nullptr) {
      Kelvo_KernelDebugLog(1, "<error> data error!!remote addr[%s:%d]", peer->GetAddr(), peer->GetPort());
    } else {
      Kelvo_KernelDebugLog(1, "<error> data error!!");
    }
    CallDisConnect(item, -1);  // its delay is not used: no reconnect follows a data fault
    if (item->m_id.load() != id) return;
    item->m_held = 0;
    {
      Kelvo_AutoLock send(&item->m_sendLock);
      item->m_connected = 0;
    }
    ReleaseItem(item, id);
    return;
  }
  PostRead(item, id);
}

// The caller has checked that the n bytes fit behind those held. On false the connection has
// already been dropped, so the caller only returns. m_held grows only once all n have arrived.
bool MP_SocketManager::ReadDataToBuff(MP_SockItem* item, uint32_t id, int n) {
  int added = 0;
  while (added < n) {
    const ssize_t r = recv(item->m_socket, item->m_readBuffer + item->m_held + added, static_cast<size_t>(n - added),
                           MSG_DONTWAIT);
    if (r > 0) {
      added += static_cast<int>(r);
      continue;
    }
    const int error = r < 0 ? errno : 0;
    if (error == EINTR) continue;
    Kelvo_KernelDebugLog(1, "<warning> ReadDataToBuff error[%d]!!!", error);
    DropConnection(item, id, CallDisConnect(item, error));
    return false;
  }
  item->m_held += n;
  return true;
}

void MP_SocketManager::AcceptConnections(MP_SockItem* listener, uint32_t id) {
  for (int round = 0; round < kAcceptsPerRound; ++round) {
    MP_SockItem* item = nullptr;
    uint32_t itemId = 0;
    Kelvo_TcpClientHandler* handler = nullptr;
    {
      // Held while OnAccept runs, so closing the listener waits for it.
      Kelvo_AutoLock guard(&listener->m_itemLock);
      // The lock is released between rounds, so the listener may have been closed since the last
      // one.
      if (listener->m_id.load() != id) return;
      if (!AcceptOne(listener, item, itemId, handler)) break;
    }
    // The new connection is finished without the listener's lock: no item lock
    // is ever taken while another is held.
    if (item == nullptr) continue;
    if (handler == nullptr) {
      ReleaseItem(item, itemId);  // shuts the refused connection down and closes it
      continue;
    }
    ServeAccepted(item, itemId, handler);
  }
  Kelvo_AutoLock guard(&listener->m_itemLock);
  // Connections still waiting after the last round are reported as soon as the listener is armed
  // again.
  if (listener->m_id.load() == id) PostRead(listener, id);
}

// Listener's item lock held. True means go on accepting, false that this readiness is used up. A
// null item on true means there is nothing to finish; an item with a null handler is a refused
// connection that the caller releases.
bool MP_SocketManager::AcceptOne(MP_SockItem* listener, MP_SockItem*& item, uint32_t& id,
                                 Kelvo_TcpClientHandler*& handler) {
  struct sockaddr_storage remote;
  socklen_t remoteLength = sizeof remote;
  const int sock = accept4(listener->m_socket, reinterpret_cast<struct sockaddr*>(&remote), &remoteLength,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (sock < 0) {
    const int error = errno;
    // These concern the one connection or call, not the listener, so the next one is tried.
    if (error == EINTR || error == ECONNABORTED || error == EPROTO) return true;
    if (!WouldBlock(error)) {
      Kelvo_KernelDebugLog(1, "<warning> listen[%s:%d] error[%d]!", TextOf(listener->m_localAddr),
                           PortOf(listener->m_localAddr), error);
    }
    return false;
  }
  SetKeepAlive(sock);
  Kelvo_Sock_Opt_NoDelay(sock, 1);
  Kelvo_Sock_Opt_Reuse(sock, 1);
  Kelvo_TcpServerHandler* server = static_cast<Kelvo_TcpServerHandler*>(listener->m_handler);
  item = AllocItem();
  if (item == nullptr) {
    Kelvo_KernelDebugLog(1, "<error> accept alloc item error !!! ");
    // No item owns the socket yet, so it must be closed here.
    CloseAccepted(sock);
    return true;
  }
  // Nobody knows the new item's id yet, so nothing else reaches it.
  id = item->m_id.load();
  {
    Kelvo_AutoLock send(&item->m_sendLock);
    item->m_kind = SockItemKind::Tcp;
    item->m_socket = sock;
    item->m_localAddr = server->GetLocalAddr();
    // Only the peer can make this connection again, so a lost one is released.
    item->m_reconnect = 0;
  }
  // One address object is shared by the accept and datagram paths, which both run on the transfer
  // thread. A later accept or datagram overwrites it, so a handler that needs the address
  // afterwards has to copy it.
  m_scratchAddr.Init(reinterpret_cast<struct sockaddr*>(&remote), static_cast<int>(remoteLength));
  try {
    handler = server->OnAccept(&m_scratchAddr);
  } catch (...) {
    // A handler that throws refuses the connection, just as a null result does.
    handler = nullptr;
  }
  if (handler != nullptr) {
    handler->SetManager(this);
    // The id is the handler's before the listener's lock goes, so a Close of
    // the handler from another thread finds the connection even before it is
    // served, and the engine then never touches the handler again.
    handler->SetId(id);
    TakeLocalName(sock, handler->GetLocalAddr());
    *handler->GetPeerAddr() = m_scratchAddr;
  }
  return true;
}

void MP_SocketManager::ServeAccepted(MP_SockItem* item, uint32_t id, Kelvo_TcpClientHandler* handler) {
  Kelvo_AutoLock guard(&item->m_itemLock);
  // Closed from another thread since AcceptOne returned; the handler may be gone by now and is not
  // used.
  if (item->m_id.load() != id) return;
  handler->SetId(id);
  {
    Kelvo_AutoLock send(&item->m_sendLock);
    item->m_handler = handler;
    item->m_peerAddr = handler->GetPeerAddr();
    item->m_localAddr = handler->GetLocalAddr();
    item->m_connected = 1;
  }
  CallConnectOk(item, 0);
  if (item->m_id.load() != id) return;
  // As for outgoing connections, reading starts only after OnConnectOk.
  PostRead(item, id);
}

void MP_SocketManager::ReadDatagram(MP_SockItem* item, uint32_t id) {
  Kelvo_UdpHandler* handler = static_cast<Kelvo_UdpHandler*>(item->m_handler);
  const int sock = item->m_socket;
  // For a datagram socket this is the size of the next datagram. It is 0 for an empty one as well,
  // hence the probe.
  const int n = ReadableCount(sock);
  if (n < 1) {
    char probe;
    const ssize_t r = recv(sock, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    const int error = r < 0 ? errno : 0;
    if (r > 0 || (r < 0 && (WouldBlock(error) || error == EINTR))) {
      PostRead(item, id);  // a datagram came after the count, or nothing is there after all
      return;
    }
    Kelvo_KernelDebugLog(1, " udp error %d \n", error);
    // An empty datagram or a pending error is taken away, or it would be offered again at once.
    ssize_t taken = recv(sock, &probe, 1, MSG_DONTWAIT);
    (void)taken;
    PostRead(item, id);
    return;
  }
  long len = n;
  void* buffer = nullptr;
  try {
    buffer = handler->AllocBufferForRead(len);
  } catch (...) {
    buffer = nullptr;
  }
  // The handler may have closed its socket while it was asked for a buffer.
  if (item->m_id.load() != id) return;
  if (len < 1) {
    PostRead(item, id);  // the datagram stays queued
    return;
  }
  if (buffer == nullptr) {
    // Reception stops; the socket stays the handler's until it closes it.
    Kelvo_KernelDebugLog(1, "<error> udp fatal data error no buff!!");
    return;
  }
  struct sockaddr_storage from;
  socklen_t fromLength = sizeof from;
  // A buffer shorter than the datagram gets only its beginning, and the rest is discarded with it.
  // The handler is given the count actually received.
  const ssize_t r = recvfrom(sock, buffer, static_cast<size_t>(len), MSG_DONTWAIT,
                             reinterpret_cast<struct sockaddr*>(&from), &fromLength);
  if (r < 0) {
    const int error = errno;
    if (!WouldBlock(error) && error != EINTR) Kelvo_KernelDebugLog(1, " udp error %d \n", error);
    PostRead(item, id);
    return;
  }
  m_scratchAddr.Init(reinterpret_cast<struct sockaddr*>(&from), static_cast<int>(fromLength));
  int result = 0;
  try {
    result = handler->OnDataFrom(buffer, static_cast<int>(r), &m_scratchAddr, item->m_localAddr);
  } catch (...) {
    Kelvo_KernelDebugLog(1, "<error> udp data process fatal error!!remote address[%s:%d]", m_scratchAddr.GetAddr(),
                         m_scratchAddr.GetPort());
    // An exception counts as success, so reception goes on.
    result = 0;
  }
  if (item->m_id.load() != id) return;
  if (result < 0) {
    Kelvo_KernelDebugLog(1, "<error> udp data error!!remote address [%s:%d]", m_scratchAddr.GetAddr(),
                         m_scratchAddr.GetPort());
    // Left without arming: a negative result stops reception, while the socket stays open until
    // the handler closes it.
    return;
  }
  PostRead(item, id);
}

// ---- the connect thread ----

void MP_SocketManager::ConnectEntry(void* engine) { static_cast<MP_SocketManager*>(engine)->doConnect(); }

void MP_SocketManager::doConnect() {
  // waits holds the attempts in progress, and an entry with id 0 is free. Only this thread touches
  // the table, so it needs no lock.
  ConnectWait waits[kMaxPendingConnects];
  int pending = 0;
  struct pollfd watched[kMaxPendingConnects + 1];
  int slotOf[kMaxPendingConnects + 1];
  while (m_connectThread->Running()) {
    try {
      // A released item has closed its socket, so its entry must go before the descriptor is
      // handed to poll again.
      DropStaleWaits(waits, pending);
      int count = 0;
      watched[count] = pollfd{m_connectWake, POLLIN, 0};
      // Entry 0 of the poll list is the wake descriptor. For the others slotOf leads back to the
      // entry in waits, because free entries are left out of the list.
      slotOf[count++] = -1;
      for (int i = 0; i < kMaxPendingConnects; ++i) {
        if (waits[i].id == 0) continue;
        watched[count] = pollfd{waits[i].socket, POLLOUT, 0};
        slotOf[count++] = i;
      }
      const int ready = poll(watched, static_cast<nfds_t>(count), NextWaitMs(pending));
      if (ready > 0) {
        if ((watched[0].revents & POLLIN) != 0) Drain(m_connectWake);
        for (int k = 1; k < count; ++k) {
          if (watched[k].revents == 0) continue;
          ConnectWait& wait = waits[slotOf[k]];
          ConnectSignalled(wait, slotOf[k]);
          // The entry is freed whether or not the result was posted: the attempt has ended, and
          // its slot can take the next one.
          wait = ConnectWait{};
          --pending;
        }
      }
      ScheduleStep(waits, pending);
    } catch (...) {
      LogException("doConnect");
    }
  }
}

void MP_SocketManager::ConnectSignalled(ConnectWait& wait, int slot) {
  MP_SockItem* item = Find(wait.id);
  if (item == nullptr || item != wait.item) {
    Kelvo_KernelDebugLog(1, "<warn> event[%d] changed! ", slot);
    return;
  }
  Kelvo_AutoLock guard(&item->m_itemLock);
  const uint32_t current = item->m_id.load();
  // Both must match: the id shows that the item was not reused, the socket that it has not moved
  // on to a later attempt.
  if (current == wait.id && item->m_socket == wait.socket) {
    Post(wait.id, PostedWork::ConnectResult, wait.socket);  // the transfer thread reads the outcome
  } else {
    Kelvo_KernelDebugLog(1, "<warn> connect res changed from[0x%08x:%d] to [%d]",
                         static_cast<unsigned>(reinterpret_cast<uintptr_t>(wait.item)), static_cast<int>(wait.id),
                         static_cast<int>(current));
  }
}

void MP_SocketManager::DropStaleWaits(ConnectWait* waits, int& pending) {
  for (int i = 0; i < kMaxPendingConnects; ++i) {
    if (waits[i].id == 0) continue;
    if (Find(waits[i].id) == waits[i].item) continue;  // Find gives null for a released item
    waits[i] = ConnectWait{};
    --pending;
  }
}

int MP_SocketManager::NextWaitMs(int pending) {
  // With the table full no new attempt can start, so there is no point in waking for the next due
  // item.
  if (pending >= kMaxPendingConnects) return kScheduleStepMs;
  Kelvo_AutoLock schedule(&m_scheduleLock);
  MP_SockItem* head = static_cast<MP_SockItem*>(m_reconnectQueue.PeekHead(0));
  if (head == nullptr) return kScheduleStepMs;
  // Time already passed but not yet taken off the first delay is subtracted here. A delay of 140
  // with the last step 45 ms ago leaves 95 ms to wait.
  const int64_t left = static_cast<int64_t>(head->m_delay) - m_accumulated -
                       static_cast<int32_t>(EngineThread::TickCount() - m_lastStepTick);
  if (left <= 0) return 0;
  return left < kScheduleStepMs ? static_cast<int>(left) : kScheduleStepMs;
}

// Charges the time since the last step to the queue and starts the attempts that are due, as long
// as waits has a free entry.
void MP_SocketManager::ScheduleStep(ConnectWait* waits, int& pending) {
  {
    Kelvo_AutoLock schedule(&m_scheduleLock);
    const uint32_t now = EngineThread::TickCount();
    const int32_t elapsed = static_cast<int32_t>(now - m_lastStepTick);
    // A tick that seems to run backwards is counted as one ordinary step.
    m_accumulated += elapsed < 0 ? kScheduleStepMs : elapsed;
    m_lastStepTick = now;
  }
  // The time stays in m_accumulated and is charged once an entry is free.
  if (pending >= kMaxPendingConnects) {
    DropStaleWaits(waits, pending);
    return;
  }
  for (;;) {
    int slot = -1;
    for (int i = 0; i < kMaxPendingConnects && slot < 0; ++i) {
      if (waits[i].id == 0) slot = i;
    }
    if (slot < 0) return;
    MP_SockItem* item;
    uint32_t id;
    {
      Kelvo_AutoLock schedule(&m_scheduleLock);
      item = static_cast<MP_SockItem*>(m_reconnectQueue.PeekHead(0));
      if (item == nullptr) {
        m_accumulated = 0;
        return;
      }
      // With 130 ms passed and delays of 100 and 50, the first item is 30 ms late and starts.
      // Those 30 are charged to the second, which has 20 left, due at 150 as planned.
      item->m_delay -= m_accumulated;
      if (item->m_delay > 0) {
        m_accumulated = 0;
        return;
      }
      m_accumulated = -item->m_delay;  // the overshoot counts against the next item
      item->m_delay = 0;
      id = item->m_id.load();
      if ((id & 0xFFFFu) == 0) {
        item->Remove();  // being released: the release queues it as free
        continue;
      }
      m_inUseQueue.AddItemAtTail(item);
    }
    int sock = -1;
    // Called without the schedule lock: it takes the item lock, and ReleaseItem takes the two in
    // the order item, then schedule.
    if (StartConnect(item, id, sock)) {
      waits[slot] = ConnectWait{sock, item, id};
      if (++pending >= kMaxPendingConnects) return;
    } else {
      Kelvo_KernelDebugLog(1, "<debug> connect not real!![0x%08x]", id);
    }
  }
}

// True only while the attempt is still under way, with its socket in sock for the caller to poll.
// One that succeeds or fails at once is dealt with here and returns false.
bool MP_SocketManager::StartConnect(MP_SockItem* item, uint32_t id, int& sock) {
  Kelvo_AutoLock guard(&item->m_itemLock);
  // The item may have been closed between leaving the queue and this lock.
  if (item->m_id.load() != id || item->m_kind != SockItemKind::Tcp) return false;
  Kelvo_TcpClientHandler* handler = ClientOf(item);
  if (handler == nullptr) return false;
  // A host that did not resolve is looked up again; the wildcard address is never a peer.
  if (!handler->ResolvePeer()) {
    DropConnection(item, id, CallConnectFaild(item, EDESTADDRREQ));
    return false;
  }
  Kelvo_SocketAddr* bindAddr = item->m_bindAddr;
  int s;
  if (bindAddr != nullptr && bindAddr->GetInfo() == nullptr) {
    // Sets the error that the failure branch below reads, as no system call has done so.
    errno = EADDRNOTAVAIL;
    s = -1;
  } else {
    s = bindAddr != nullptr ? Kelvo_SOCK_OpenTcpForAddr(bindAddr, 1) : Kelvo_SOCK_OpenTcpForAddr(item->m_peerAddr, 0);
  }
  if (s < 0) {
    // Saved at once, because the callback and the logging may change errno.
    const int error = errno;
    CallConnectFaild(item, error);
    Kelvo_KernelDebugLog(1, "<error> fatal error[%d], never connnect again1", error);
    // When no usable socket can be made the handler's answer is ignored and the item released. A
    // failed lookup or a refused connection, in contrast, leaves the retry to the handler.
    ReleaseItem(item, id);
    return false;
  }
  // Otherwise the connect call could block this thread, and with it the rest of the schedule.
  if (!Kelvo_Sock_Opt_Block(s, 0)) {
    const int error = errno;
    close(s);
    CallConnectFaild(item, error);
    Kelvo_KernelDebugLog(1, "<error> fatal error[%d], never connnect again2", error);
    ReleaseItem(item, id);
    return false;
  }
  Kelvo_Sock_Opt_NoDelay(s, 1);
  {
    Kelvo_AutoLock send(&item->m_sendLock);
    // m_connected is still 0, so strings sent from now until the connection stands are only
    // queued.
    item->m_socket = s;
  }
  const struct addrinfo* node = item->m_peerAddr->GetInfo();
  // Above 0 the connection stands already, 0 means that it is still in progress, and below 0 it
  // failed with the reason in errno.
  const int result = OsLayer::Connect(s, node->ai_addr, node->ai_addrlen);
  if (result > 0) {
    ConnectEstablished(item, id);
    return false;
  }
  if (result == 0) {
    sock = s;
    return true;
  }
  DropConnection(item, id, CallConnectFaild(item, errno));
  return false;
}
