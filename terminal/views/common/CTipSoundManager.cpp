/*
 * Keeps the sound settings in a linked list read from SOUNDTIP and plays notices on a thread of
 * its own. Callers queue items; RunLoop takes them one at a time and Handle plays a sound, changes
 * an entry or beeps. The list is shared between the sound thread and the settings page, so m_lock
 * guards it. A settings change goes to memory first and then to the database, and ApplyEntries
 * undoes both when a step fails. LoadConfig starts the thread, so queued items wait until it has
 * run.
 */
#include "CTipSoundManager.h"

#include <memory>

#include "ConfigDB.h"
#include "ConfigTransaction.h"
#include "KelvoDBParam.h"
#include "KelvoRecordSet.h"
#include "Kelvo_AutoLock.h"
#include "Kelvo_Log.h"
#include "Kelvo_Thread.h"
#include "SoundPlayer.h"
#include "SoundTipItem.h"

namespace {

constexpr const char* kLoadSql = "select ID,SoundType,FileName from SOUNDTIP";
// The parameters are bound by position, so UpdateEntry has to list them as type, file name, id.
constexpr const char* kWriteFileSql = "update SOUNDTIP set SoundType = ?, FileName = ? where ID = ?";
constexpr const char* kWriteTypeSql = "update SOUNDTIP set SoundType = ? where ID = ?";
constexpr int32_t kTakeWaitMs = 10;

}  // namespace

CTipSoundManager::CTipSoundManager(ConfigDB* db, Kelvo_Log* log, SoundPlayer* player)
    : m_pDB(db), m_pLog(log), m_pPlayer(player) {}

CTipSoundManager::~CTipSoundManager() {
  // The thread reads the entries: it goes first.
  m_bStopping = true;
  // The flag is set before the signal, so a loop woken from its wait finds it and ends instead of
  // handling another item.
  m_queue.Signal();
  if (m_pThread != nullptr) {
    m_pThread->Stop();
    delete m_pThread;
    m_pThread = nullptr;
  }
  m_queue.RemoveAll();
  FreeEntries();
}

void CTipSoundManager::FreeEntries() {
  Kelvo_AutoLock guard(&m_lock);
  while (m_pHead != nullptr) {
    SoundEntry* next = m_pHead->next;
    delete m_pHead;
    m_pHead = next;
  }
  m_pTail = nullptr;
}

int CTipSoundManager::LoadConfig() {
  int result = -1;
  KelvoRecordSet* rows = nullptr;
  const int error = m_pDB != nullptr ? m_pDB->Query(kLoadSql, &rows) : -1;
  if (error != 0) {
    if (rows != nullptr) rows->Release();
    if (m_pLog) m_pLog->Trace(1, "<Error>Execute sql:[-%s] fail, error code:[-%d]", kLoadSql, error);
  } else if (rows == nullptr) {
    if (m_pLog) m_pLog->Trace(1, "<Error> CTipSoundManager::LoadConfig() pRecordSet = NULL");
  } else {
    Kelvo_AutoLock guard(&m_lock);
    for (; !rows->IsEOF(); rows->Next()) {
      auto* entry = new SoundEntry();
      entry->ID = rows->GetInt(0);
      entry->soundType = rows->GetInt(1);
      // Only a wave entry takes its file name from the row; with another type it stays empty in
      // memory, although the row may hold one.
      if (entry->soundType == SoundEntry::kWaveFile) {
        const char* file = rows->GetText(2);
        entry->fileName = file != nullptr ? file : "";
      }
      if (m_pTail != nullptr)
        m_pTail->next = entry;
      else
        m_pHead = entry;
      m_pTail = entry;
    }
    rows->Release();
    result = 0;
  }
  // Even without entries the thread runs, so queued items are taken, not kept.
  if (m_pThread == nullptr) {
    // The pointer is stored before Resume because RunLoop reads m_pThread in its loop condition.
    // The null test above keeps a second call from starting another thread.
    m_pThread = new Kelvo_Thread(&CTipSoundManager::ThreadEntry, this, 0, "KVSound");
    m_pThread->Resume();
  }
  return result;
}

void CTipSoundManager::AddItemAtTail(SoundTipItem* item) {
  if (item != nullptr) m_queue.AddItemAtTail(item);
}

// Takes the lock even when GetEntry or ChangeEntry already holds it, so m_lock must allow nested
// locking by one thread. If two entries share an id, the one loaded first is found.
SoundEntry* CTipSoundManager::FindEntry(int id) {
  Kelvo_AutoLock guard(&m_lock);
  for (SoundEntry* entry = m_pHead; entry != nullptr; entry = entry->next)
    if (entry->ID == id) return entry;
  return nullptr;
}

bool CTipSoundManager::GetEntry(int id, SoundEntry& out) {
  Kelvo_AutoLock guard(&m_lock);
  SoundEntry* entry = FindEntry(id);
  if (entry == nullptr) return false;
  out.ID = entry->ID;
  out.soundType = entry->soundType;
  out.fileName = entry->fileName;
  // The copy is used outside the lock, so it carries no link into the shared list.
  out.next = nullptr;
  return true;
}

void CTipSoundManager::PlayEntry(int id) {
  SoundEntry entry;
  // Played outside the lock: a beep must not hold up the page.
  if (!GetEntry(id, entry) || m_pPlayer == nullptr) return;
  if (entry.soundType == SoundEntry::kBeep)
    m_pPlayer->Beep(kBeepHz, kBeepMs);
  else if (entry.soundType == SoundEntry::kWaveFile)
    m_pPlayer->PlaySoundFile(entry.fileName.c_str());
}

void CTipSoundManager::PreviewFile(const char* path) {
  if (m_pPlayer != nullptr && path != nullptr) m_pPlayer->PlaySoundFile(path);
}

int CTipSoundManager::ChangeEntry(int id, int soundType, const char* fileName) {
  Kelvo_AutoLock guard(&m_lock);
  SoundEntry* entry = FindEntry(id);
  if (entry == nullptr) return -1;
  entry->soundType = soundType;
  entry->fileName = fileName != nullptr ? fileName : "";
  return 0;
}

// Memory changes first and stays changed when the write fails with -2; ApplyEntries puts the old
// values back from its own copies.
int CTipSoundManager::UpdateEntry(int id, int soundType, const char* fileName) {
  if (ChangeEntry(id, soundType, fileName) != 0) return -1;
  if (m_pDB == nullptr) return -2;
  const KelvoDBParam type = KelvoDBParam::MakeInt(soundType);
  const KelvoDBParam key = KelvoDBParam::MakeInt(id);
  int error;
  if (soundType == SoundEntry::kWaveFile) {
    // The local string keeps the bytes valid until ExecuteBound has returned.
    const std::string file = fileName != nullptr ? fileName : "";
    error = m_pDB->ExecuteBound(kWriteFileSql,
                                {type, KelvoDBParam::MakeText(file.c_str(), static_cast<int32_t>(file.size())), key});
  } else {
    // The file name stays in the row, so choosing the file again finds it.
    error = m_pDB->ExecuteBound(kWriteTypeSql, {type, key});
  }
  if (error != 0) {
    if (m_pLog) m_pLog->Trace(1, "<Error> CTipSoundManager::UpdateEntry(%d) write fail, error code:[%d]", id, error);
    return -2;
  }
  return 0;
}

bool CTipSoundManager::ApplyEntries(const std::vector<SoundEntry>& working) {
  std::vector<SoundEntry> before;
  ConfigTransaction transaction(m_pDB);
  bool ok = transaction.GetBeginResult() == 0;
  for (const SoundEntry& change : working) {
    // After a failed begin the loop ends at once, with nothing changed and nothing in before to
    // restore.
    if (!ok) break;
    if (change.ID == -1) continue;  // a combo box never changed
    SoundEntry old;
    if (!GetEntry(change.ID, old)) {
      ok = false;
      break;
    }
    // Saved ahead of the update, because UpdateEntry can fail after it has changed memory; the
    // failing entry is then restored too.
    before.push_back(old);
    ok = UpdateEntry(change.ID, change.soundType, change.fileName.c_str()) == 0;
  }
  if (ok) ok = transaction.Commit() == 0;
  if (ok) return true;
  transaction.Rollback();
  // Newest first, so an id listed twice ends at its oldest value: a type changed from 0 to 1 and
  // then to 2 goes back to 1, then to 0.
  for (auto old = before.rbegin(); old != before.rend(); ++old)
    ChangeEntry(old->ID, old->soundType, old->fileName.c_str());
  return false;
}

uint32_t CTipSoundManager::ThreadEntry(void* argument) {
  static_cast<CTipSoundManager*>(argument)->RunLoop();
  return 0;
}

void CTipSoundManager::RunLoop() {
  while (!m_bStopping && m_pThread->Running()) {
    std::unique_ptr<SoundTipItem> item(static_cast<SoundTipItem*>(m_queue.RemoveItemAtHead(kTakeWaitMs)));
    // The flag is tested again after the wait: an item taken while the manager stops is freed
    // unplayed by the unique_ptr.
    if (item != nullptr && !m_bStopping) Handle(*item);
  }
}

void CTipSoundManager::DropWaitingPlays(int id) {
  // Only this thread takes items out, and producers only append: the indices
  // of the items still queued stay put while this runs.
  for (int32_t i = 0; i < static_cast<int32_t>(m_queue.GetItemCount());) {
    auto* waiting = static_cast<SoundTipItem*>(m_queue.PeekItemAt(i, 0));
    if (waiting != nullptr && waiting->kind == SoundTipItem::kPlay && waiting->ID == id)
      delete m_queue.RemoveItemAt(i, 0);
    else
      ++i;
  }
}

void CTipSoundManager::Handle(SoundTipItem& item) {
  switch (item.kind) {
    case SoundTipItem::kPlay:
      // A burst of events of one kind gives one notice.
      DropWaitingPlays(item.ID);
      // A play queued from here on was not dropped above, so it gives a notice of its own
      // afterwards.
      PlayEntry(item.ID);
      break;
    case SoundTipItem::kChange:
      // The argument is the sound type here. Only the entry in memory changes; no row is written.
      ChangeEntry(item.ID, item.argument, item.fileName.c_str());
      break;
    case SoundTipItem::kBeep:
      // For a beep, ID carries the frequency and argument the duration, so no entry is looked up.
      if (m_pPlayer != nullptr) m_pPlayer->Beep(item.ID, item.argument);
      break;
    default:
      break;
  }
}
