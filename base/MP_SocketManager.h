#pragma once
// The socket engine on epoll: the item table, the free, in-use and reconnect
// queues, the transfer thread that serves every ready socket and every posted
// piece of work, and the connect thread that runs the reconnect schedule and
// watches pending connects. Handler callbacks run on these two threads only.
//
// Lock order: item lock, send lock, then the schedule lock or the post lock,
// queue locks innermost. The engine lock is held only for allocation and id
// look-up and never while taking an item, send or schedule lock.
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "Kelvo_Lock.h"
#include "Kelvo_Queue.h"
#include "Kelvo_SocketAddr.h"
#include "Kelvo_SocketManagerHelper.h"

class EngineThread;
class Kelvo_TcpClientHandler;
class MP_SockItem;

class MP_SocketManager : public Kelvo_SocketManagerHelper {
 public:
  static constexpr int32_t kMaxItems = 65536;
  static constexpr int kMaxPendingConnects = 64;
  static constexpr int kScheduleStepMs = 100;
  static constexpr uint32_t kJamWaitingSends = 1024;
  static constexpr uint32_t kJamMs = 12000;

  // Starts both threads.
  MP_SocketManager();
  ~MP_SocketManager() override;

  uint32_t Connect(Kelvo_TcpClientHandler* handler) override;
  uint32_t Listen(Kelvo_TcpServerHandler* handler) override;
  uint32_t OpenUdp(Kelvo_UdpHandler* handler, int multicast) override;
  void Close(uint32_t id) override;
  int SendData(uint32_t id, Kelvo_String*& str) override;
  void StopThreads() override;
  bool IsReserved() override;
  void SetReserved(bool reserved) override;
  int GetKind() override;
  void SetKind(int kind) override;

 private:
  // Work handed to the transfer thread (a posted completion).
  struct PostedWork {
    enum { ConnectResult, ForcedRead };
    uint32_t id;
    int kind;
    int socket;  // the socket the work is about
  };
  // One pending connect watched by the connect thread.
  struct ConnectWait {
    int socket = -1;
    MP_SockItem* item = nullptr;
    uint32_t id = 0;  // the item's id when the connect was started; 0: empty slot
  };

  static void TransferEntry(void* engine);
  static void ConnectEntry(void* engine);
  void doTransfer();
  void doConnect();

  // Items.
  MP_SockItem* AllocItem();
  MP_SockItem* Find(uint32_t id);
  // Releases the item when its id is still id; takes the item lock.
  void ReleaseItem(MP_SockItem* item, uint32_t id);
  // Item lock held: after a failure callback that returned rc.
  void DropConnection(MP_SockItem* item, uint32_t id, int rc);
  void ScheduleReconnect(MP_SockItem* item, int32_t delay);
  void UnlinkFromSchedule(MP_SockItem* item);

  // Transfer thread.
  void HandleEvent(uint32_t id, uint32_t events);
  void HandleWork(const PostedWork& work);
  void Post(uint32_t id, int kind, int socket);
  void DoReadTcp(MP_SockItem* item, uint32_t id, bool forced);
  bool ReadDataToBuff(MP_SockItem* item, uint32_t id, int n);
  void SendCompletion(MP_SockItem* item, uint32_t id);
  void FailedCompletion(MP_SockItem* item, uint32_t id, int error);
  void EvaluateConnect(MP_SockItem* item, uint32_t id);
  void ConnectEstablished(MP_SockItem* item, uint32_t id);
  // The listener is not locked on entry.
  void AcceptConnections(MP_SockItem* listener, uint32_t id);
  // Listener locked: accepts one connection and asks OnAccept about it; false
  // when none is pending. item stays null when none could be made.
  bool AcceptOne(MP_SockItem* listener, MP_SockItem*& item, uint32_t& id, Kelvo_TcpClientHandler*& handler);
  void ServeAccepted(MP_SockItem* item, uint32_t id, Kelvo_TcpClientHandler* handler);
  void ReadDatagram(MP_SockItem* item, uint32_t id);
  // Item lock held: arms reading again; a failure drops the connection.
  void PostRead(MP_SockItem* item, uint32_t id);
  // Send lock held: watches the socket for what the item waits for. 0 or errno.
  int Arm(MP_SockItem* item);
  // Send lock held: sends queued strings until done or the socket is full. 0 or errno.
  int Pump(MP_SockItem* item);

  // Connect thread.
  void ScheduleStep(ConnectWait* waits, int& pending);
  int NextWaitMs(int pending);
  // True when a connect is left pending on sock.
  bool StartConnect(MP_SockItem* item, uint32_t id, int& sock);
  void ConnectSignalled(ConnectWait& wait, int slot);
  void DropStaleWaits(ConnectWait* waits, int& pending);

  // Guarded handler calls: an exception counts as -1 (or null).
  int CallConnectFaild(MP_SockItem* item, int error, bool* threw = nullptr);
  int CallDisConnect(MP_SockItem* item, int error, bool* threw = nullptr);
  void CallConnectOk(MP_SockItem* item, int isClient);

  Kelvo_Lock m_engineLock;             // the table, allocation and look-up
  MP_SockItem** m_blocks[256] = {};    // 256 blocks of 256 items, made when first needed
  int32_t m_itemCount = 0;             // items created
  uint16_t m_generation = 1;           // never 0
  Kelvo_Queue m_freeQueue;
  Kelvo_Queue m_inUseQueue;
  Kelvo_Queue m_reconnectQueue;        // due order; delays relative to the item before
  Kelvo_Lock m_scheduleLock;           // the delays, and every move into or out of the reconnect queue
  // The head of the reconnect queue is due m_delay ms after m_lastStepTick - m_accumulated.
  uint32_t m_lastStepTick = 0;         // schedule lock
  int32_t m_accumulated = 0;           // schedule lock; ms not yet taken off the head

  int m_epoll = -1;
  int m_transferWake = -1;  // eventfd: posted work waits
  int m_connectWake = -1;   // eventfd: the reconnect queue has a new head
  Kelvo_Lock m_postLock;
  std::vector<PostedWork> m_posted;
  std::atomic<bool> m_postedWaiting{false};  // m_posted may hold work; read without the lock

  EngineThread* m_transferThread = nullptr;
  EngineThread* m_connectThread = nullptr;

  // Used by the transfer thread only, for addresses learned from the system.
  Kelvo_SocketAddr m_scratchAddr;

  std::atomic<bool> m_stopped{false};
  std::atomic<bool> m_reserved{false};
  std::atomic<int> m_kind{SocketManagerKind::Client};
};
