#pragma once
// The heartbeat of one risk-monitor connection: after idleMs without traffic a
// heartbeat goes out and the server has replyMs to answer; every miss sends a
// new heartbeat at once, and the maxMissed-th miss in a row switches to the
// next front. Also times the delayed reconnect after a protocol fault. The
// reconnects themselves are handed to the API object's reconnect thread: the
// timer thread never waits for the connection.
//
// Its state is touched from the socket engine, the timer thread and the
// caller's threads under one lock, which is never held while the connection
// is closed or opened.
#include <cstdint>

#include "Kelvo_Lock.h"
#include "Kelvo_Timer.h"

class Kelvo_String;
class TcpHandler;

class CHeartBeat : public Kelvo_Timer {
 public:
  // Timer owners.
  static constexpr uint32_t IdleTimer = 0;
  static constexpr uint32_t ReplyTimer = 1;
  static constexpr uint32_t ReconnectTimer = 2;

  explicit CHeartBeat(TcpHandler* handler);
  ~CHeartBeat() override;

  void OnTimer(uint32_t id, uint32_t fireCount, uint32_t owner, uint32_t attr, uint32_t seq,
               const char* data) override;

  // On a new connection: the idle wait starts; the sequence number goes on.
  void Start();
  // Cancels the idle and reply timers.
  void Stop();
  // Traffic: a pending reply wait ends and the idle wait starts again.
  void RestartIdle();
  // A heartbeat reply carrying sequence number seq.
  void OnReply(uint32_t seq);
  // Connects to the same front again after ms (a protocol fault ended the connection).
  void ScheduleReconnect(uint32_t ms);
  // Cuts the object off from all its timers; waits for a running OnTimer.
  void Shutdown();

  uint32_t Sequence();
  int Missed();
  bool WaitingForReply();

  // A heartbeat message with sequence number seq.
  static Kelvo_String* BuildHeartbeat(uint32_t seq);

 private:
  void ClearTimersLocked();
  // A pending reply wait ends (missed back to 0) and the idle wait starts again.
  void EndReplyWaitLocked();
  // Arms the reply wait and sends the next heartbeat; the lock is held.
  void SendHeartbeatLocked();

  Kelvo_Lock m_lock;
  TcpHandler* m_handler;
  uint32_t m_idleId;
  uint32_t m_replyId;
  uint32_t m_reconnectId;
  int m_missed;
  uint32_t m_sequence;
  bool m_shutdown;
};
