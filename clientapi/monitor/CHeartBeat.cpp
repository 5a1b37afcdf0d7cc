/*
 * Runs on timers whose ids are kept in members, with 0 meaning none is pending. Start arms the
 * idle timer; its expiry sends a heartbeat and arms the reply timer, which OnReply or RestartIdle
 * turns back into an idle wait. OnTimer ignores an expiry whose id is no longer the stored one, so
 * a timer cleared or replaced while its callback waited for the lock has no effect. Methods ending
 * in Locked expect the caller to hold m_lock.
 */
#include "CHeartBeat.h"

#include <cstring>

#include "KVMoniterClient.h"
#include "Kelvo_AutoLock.h"
#include "KelvoPduHeader.h"
#include "Kelvo_String.h"
#include "Kelvo_Thread.h"
#include "TcpHandler.h"

CHeartBeat::CHeartBeat(TcpHandler* handler)
    : m_handler(handler), m_idleId(0), m_replyId(0), m_reconnectId(0), m_missed(0), m_sequence(0),
      m_shutdown(false) {}

CHeartBeat::~CHeartBeat() { StopTimers(); }

Kelvo_String* CHeartBeat::BuildHeartbeat(uint32_t seq) {
  KelvoPduHeader header{};
  header.version = KelvoPdu::VersionMonitor;
  header.messageId = KelvoPdu::MsgHeartbeat;
  header.bodyLength = 0;
  header.requestId = seq;
  header.tick = Kelvo_THREAD_GetTickCount();
  Kelvo_String* packet = new Kelvo_String;
  packet->memcpy(&header, sizeof header);
  return packet;
}

// Leaves the reconnect timer alone, so neither Start nor Stop cancels a reconnect that is already
// scheduled.
void CHeartBeat::ClearTimersLocked() {
  if (m_idleId != 0) ClearTimer(m_idleId);
  if (m_replyId != 0) ClearTimer(m_replyId);
  m_idleId = 0;
  m_replyId = 0;
}

void CHeartBeat::Start() {
  Kelvo_AutoLock guard(&m_lock);
  if (m_shutdown) return;
  m_missed = 0;
  ClearTimersLocked();
  m_idleId = SetTimer(m_handler->Timings().idleMs, IdleTimer);
}

void CHeartBeat::Stop() {
  Kelvo_AutoLock guard(&m_lock);
  ClearTimersLocked();
}

void CHeartBeat::EndReplyWaitLocked() {
  if (m_replyId != 0) {
    ClearTimer(m_replyId);
    m_replyId = 0;
    m_missed = 0;
  }
  if (m_idleId != 0) ClearTimer(m_idleId);
  m_idleId = SetTimer(m_handler->Timings().idleMs, IdleTimer);
}

void CHeartBeat::RestartIdle() {
  Kelvo_AutoLock guard(&m_lock);
  if (!m_shutdown) EndReplyWaitLocked();
}

// m_sequence is already one past the heartbeat sent last: after heartbeat 7 it is 8, so a reply
// with 7 passes and a late reply to 6 leaves the wait running.
void CHeartBeat::OnReply(uint32_t seq) {
  Kelvo_AutoLock guard(&m_lock);
  // Only the reply to the newest heartbeat counts.
  if (!m_shutdown && seq == m_sequence - 1) EndReplyWaitLocked();
}

void CHeartBeat::ScheduleReconnect(uint32_t ms) {
  Kelvo_AutoLock guard(&m_lock);
  if (m_shutdown) return;
  if (m_reconnectId != 0) ClearTimer(m_reconnectId);
  m_reconnectId = SetTimer(ms, ReconnectTimer);
}

void CHeartBeat::Shutdown() {
  {
    Kelvo_AutoLock guard(&m_lock);
    m_shutdown = true;
    ClearTimersLocked();
    if (m_reconnectId != 0) ClearTimer(m_reconnectId);
    m_reconnectId = 0;
  }
  // Runs without the lock: a running OnTimer may itself be waiting for m_lock, and waiting for it
  // with the lock held would never end.
  StopTimers();
}

void CHeartBeat::SendHeartbeatLocked() {
  const uint32_t seq = m_sequence++;
  Kelvo_String* packet = BuildHeartbeat(seq);
  // The reply wait is armed before the heartbeat is handed over, so a reply
  // that comes at once finds it.
  m_replyId = SetTimer(m_handler->Timings().replyMs, ReplyTimer, seq);
  const int sent = m_handler->SendData(packet);
  if (sent == 0) {
    ClearTimer(m_replyId);
    m_replyId = 0;
  }
  delete packet;  // null when the engine took it
}

void CHeartBeat::OnTimer(uint32_t id, uint32_t, uint32_t owner, uint32_t, uint32_t, const char*) {
  if (owner == ReconnectTimer) {
    {
      Kelvo_AutoLock guard(&m_lock);
      if (id != m_reconnectId || m_shutdown) return;
      m_reconnectId = 0;
    }
    m_handler->Owner()->RequestConnectSameFront();
    return;
  }
  Kelvo_AutoLock guard(&m_lock);
  if (m_shutdown) return;
  if (owner == ReplyTimer) {
    if (id != m_replyId) return;
    m_missed += 1;
    // With maxMissed 3, the idle expiry sends the first heartbeat, misses 1 and 2 send the second
    // and third, and miss 3 asks for the next front.
    if (m_missed >= m_handler->Timings().maxMissed) {
      m_replyId = 0;
      m_missed = 0;
      guard.Unlock();
      m_handler->Owner()->RequestReConnect();
      return;
    }
    SendHeartbeatLocked();
    return;
  }
  if (owner == IdleTimer) {
    if (id != m_idleId) return;
    m_idleId = 0;
    SendHeartbeatLocked();
    m_missed = 0;
  }
}

uint32_t CHeartBeat::Sequence() {
  Kelvo_AutoLock guard(&m_lock);
  return m_sequence;
}

int CHeartBeat::Missed() {
  Kelvo_AutoLock guard(&m_lock);
  return m_missed;
}

bool CHeartBeat::WaitingForReply() {
  Kelvo_AutoLock guard(&m_lock);
  return m_replyId != 0;
}
