#pragma once
// The sounds of the three notices (risk accounts 0, exception messages 1,
// order review 2), kept from table SOUNDTIP and played on the thread
// "KVSound", so that no window waits for a sound. Reports on any thread queue
// items; the sound thread plays them, reading the entries under the lock; the
// settings page changes and writes entries on the user-interface thread.
#include <atomic>
#include <string>
#include <vector>

#include "Kelvo_Lock.h"
#include "Kelvo_Queue.h"
#include "SoundEntry.h"

class ConfigDB;
class Kelvo_Log;
class Kelvo_Thread;
class SoundPlayer;
class SoundTipItem;

class CTipSoundManager {
 public:
  static constexpr int kBeepHz = 750;
  static constexpr int kBeepMs = 250;

  // All borrowed; they outlive the manager.
  CTipSoundManager(ConfigDB* db, Kelvo_Log* log, SoundPlayer* player);
  // Stops the thread, then frees the entries and what is still queued.
  ~CTipSoundManager();
  CTipSoundManager(const CTipSoundManager&) = delete;
  CTipSoundManager& operator=(const CTipSoundManager&) = delete;

  // Reads the table and starts the thread; -1 when the table could not be
  // read (the thread then starts anyway and takes items silently).
  int LoadConfig();
  // Any thread; the manager owns the item from now on.
  void AddItemAtTail(SoundTipItem* item);
  // The entry of id, or null. The pointer stays valid for the manager's life;
  // read its fields under the lock when the sound thread runs.
  SoundEntry* FindEntry(int id);
  void PlayEntry(int id);
  // The settings page's preview of a chosen file: the player starts it and
  // returns at once, so the page's thread does not wait.
  void PreviewFile(const char* path);
  // Changes the entry and writes its row (SoundType, and FileName for a wave
  // file). 0; -1 without an entry of id; -2 when the write failed.
  int UpdateEntry(int id, int soundType, const char* fileName);
  // The page's apply: every working entry with an id, in one transaction.
  // False (all rolled back, memory too) when an id has no entry or a write failed.
  bool ApplyEntries(const std::vector<SoundEntry>& working);
  // A copy of the entry of id under the lock; false without one.
  bool GetEntry(int id, SoundEntry& out);

  // The number of items still queued (tests).
  unsigned long GetQueuedCount() { return m_queue.GetItemCount(); }

 private:
  static uint32_t ThreadEntry(void* argument);
  void RunLoop();
  void Handle(SoundTipItem& item);
  void DropWaitingPlays(int id);
  int ChangeEntry(int id, int soundType, const char* fileName);
  void FreeEntries();

  ConfigDB* m_pDB;
  Kelvo_Log* m_pLog;
  SoundPlayer* m_pPlayer;
  SoundEntry* m_pHead = nullptr;
  SoundEntry* m_pTail = nullptr;
  Kelvo_Queue m_queue{1, 1};
  Kelvo_Lock m_lock;
  Kelvo_Thread* m_pThread = nullptr;
  std::atomic<bool> m_bStopping{false};
};
