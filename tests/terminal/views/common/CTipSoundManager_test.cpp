/*
 * Checks how notices queued to the sound manager turn into calls on a recording player. The
 * manager loads one entry per id from the SOUNDTIP table, and its own thread takes the queued
 * items and plays, beeps or changes an entry. ApplyEntries writes to the table and to the loaded
 * entries together, and a failure must leave both as they were. Since the thread runs beside the
 * test, results are read through Drain, which waits for a marker beep, or after WaitForCalls.
 */
#include "CTipSoundManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "RecordingSoundPlayer.h"
#include "SoundTipItem.h"
#include "ViewsTestSupport.h"

namespace {

using Call = RecordingSoundPlayer::Call;

// The player is a fixture member and each manager a local of its test, so the manager and its
// thread end before the player they use.
class CTipSoundManagerTest : public UpgradedConfigTest {
 protected:
  std::unique_ptr<CTipSoundManager> Make() {
    return std::make_unique<CTipSoundManager>(m_db.get(), m_log.get(), &m_player);
  }
  void Sql(const std::string& sql) { ASSERT_EQ(m_db->Execute(sql.c_str()), 0) << sql; }
  // The item is filled completely before AddItemAtTail and not touched afterwards, because the
  // thread may already be working on it.
  static void Queue(CTipSoundManager& manager, int kind, int id, int argument = -1, const char* file = "") {
    auto* item = new SoundTipItem(kind, id, argument);
    item->fileName = file;
    manager.AddItemAtTail(item);
  }
  // A beep of 1 Hz: once the player has it, every item queued before was handled.
  std::vector<Call> Drain(CTipSoundManager& manager) {
    // The first wait may be met by a sound queued earlier, so the loop goes on until the marker is
    // the last call. The marker is taken off the result, which otherwise holds every call since
    // the player was made. No test may use a beep of (1, 1) itself.
    const size_t before = m_player.Calls().size();
    Queue(manager, SoundTipItem::kBeep, 1, 1);
    EXPECT_TRUE(m_player.WaitForCalls(before + 1));
    for (;;) {
      std::vector<Call> calls = m_player.Calls();
      if (!calls.empty() && calls.back() == Call(RecordingSoundPlayer::BeepCall(1, 1))) {
        calls.pop_back();
        return calls;
      }
      EXPECT_TRUE(m_player.WaitForCalls(calls.size() + 1));
    }
  }
  // One text per row as id|type|file, so "2|1|a.wav" would be id 2 set to the beep with a file
  // name still stored.
  std::vector<std::string> Rows() const { return Column("select ID||'|'||SoundType||'|'||FileName from SOUNDTIP order by ID"); }
  static SoundEntry Working(int id, int type, const char* file = "") {
    SoundEntry entry;
    entry.ID = id;
    entry.soundType = type;
    entry.fileName = file;
    return entry;
  }
  RecordingSoundPlayer m_player;
};

// Four items give two calls: id 0 is silent, 1 beeps at the fixed 750 and 250, 2 plays its file,
// and 7 has no entry.
TEST_F(CTipSoundManagerTest, EachSoundTypePlaysItsWay) {
  Sql("update SOUNDTIP set SoundType=1 where ID=1");
  Sql("update SOUNDTIP set SoundType=2, FileName='alarm.wav' where ID=2");
  auto manager = Make();
  ASSERT_EQ(manager->LoadConfig(), 0);
  for (int id : {0, 1, 2, 7}) Queue(*manager, SoundTipItem::kPlay, id);
  EXPECT_EQ(Drain(*manager), (std::vector<Call>{RecordingSoundPlayer::BeepCall(750, 250),
                                                RecordingSoundPlayer::FileCall("alarm.wav")}));
}

TEST_F(CTipSoundManagerTest, AChangeItemChangesMemoryOnlyAndABeepItemBeeps) {
  auto manager = Make();
  ASSERT_EQ(manager->LoadConfig(), 0);
  const std::vector<std::string> stored = Rows();
  // In a change item the argument carries the new sound type. The play item behind it must already
  // use that type, so the items are handled in the order queued.
  Queue(*manager, SoundTipItem::kChange, 0, SoundEntry::kWaveFile, "m.wav");
  Queue(*manager, SoundTipItem::kPlay, 0);
  Queue(*manager, SoundTipItem::kBeep, 440, 100);
  EXPECT_EQ(Drain(*manager), (std::vector<Call>{RecordingSoundPlayer::FileCall("m.wav"),
                                                RecordingSoundPlayer::BeepCall(440, 100)}));
  EXPECT_EQ(Rows(), stored);
}

TEST_F(CTipSoundManagerTest, ApplyWritesOnlyChangedIdsAndAWaveFileSurvivesARestart) {
  // The quotes would end an SQL text early if they were not escaped. The space after \xBE is
  // needed too: a hex escape runs on through any hex digits that follow it.
  const std::string file = "C:\\Sound\\\xCC\xE1\xCA\xBE 'a'.wav";  // GBK, with quotes
  {
    auto manager = Make();
    ASSERT_EQ(manager->LoadConfig(), 0);
    // The other four entries stay as constructed, and rows 0, 1, 3 and 4 must come out unchanged.
    std::vector<SoundEntry> working(5);
    working[2] = Working(2, SoundEntry::kWaveFile, file.c_str());
    ASSERT_TRUE(manager->ApplyEntries(working));
  }
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0|0|", "1|0|", "2|2|" + file, "3|0|", "4|0|"}));
  {
    // A second manager on the same database plays the part of the restart.
    auto manager = Make();
    ASSERT_EQ(manager->LoadConfig(), 0);
    Queue(*manager, SoundTipItem::kPlay, 2);
    EXPECT_EQ(Drain(*manager), (std::vector<Call>{RecordingSoundPlayer::FileCall(file)}));
    // Back to the beep: the file name stays in the row.
    ASSERT_TRUE(manager->ApplyEntries({Working(2, SoundEntry::kBeep)}));
  }
  EXPECT_EQ(Rows(), (std::vector<std::string>{"0|0|", "1|0|", "2|1|" + file, "3|0|", "4|0|"}));
}

TEST_F(CTipSoundManagerTest, AnIdWithoutARowIsSilentAndItsApplyRollsEverythingBack) {
  Sql("delete from SOUNDTIP where ID=1");
  auto manager = Make();
  ASSERT_EQ(manager->LoadConfig(), 0);
  EXPECT_EQ(manager->FindEntry(1), nullptr);
  EXPECT_EQ(manager->UpdateEntry(1, SoundEntry::kBeep, ""), -1);
  Queue(*manager, SoundTipItem::kPlay, 1);
  EXPECT_TRUE(Drain(*manager).empty());
  const std::vector<std::string> stored = Rows();
  // Id 0 comes first and could be saved alone. The missing row of id 1 then fails the whole call,
  // so the change to id 0 has to be undone in the table and in memory.
  EXPECT_FALSE(manager->ApplyEntries({Working(0, SoundEntry::kBeep), Working(1, SoundEntry::kBeep)}));
  EXPECT_EQ(Rows(), stored);
  SoundEntry zero;
  ASSERT_TRUE(manager->GetEntry(0, zero));
  EXPECT_EQ(zero.soundType, SoundEntry::kSilent);
}

TEST_F(CTipSoundManagerTest, ADroppedTableStillTakesItemsAndCannotSave) {
  Sql("drop table SOUNDTIP");
  auto manager = Make();
  EXPECT_EQ(manager->LoadConfig(), -1);
  EXPECT_EQ(LogCount("<Error>Execute sql:[-select ID,SoundType,FileName from SOUNDTIP] fail, error code:[-"), 1);
  for (int id : {0, 1, 2}) Queue(*manager, SoundTipItem::kPlay, id);
  EXPECT_TRUE(Drain(*manager).empty());
  // The marker beep was queued last, so once Drain has seen it the queue must be empty.
  EXPECT_EQ(manager->GetQueuedCount(), 0u);
  EXPECT_FALSE(manager->ApplyEntries({Working(0, SoundEntry::kBeep)}));
}

TEST_F(CTipSoundManagerTest, AFailedWriteRollsBackTheRowsAndTheEntries) {
  auto manager = Make();
  ASSERT_EQ(manager->LoadConfig(), 0);
  // Rows stay readable, writes of ID 2 fail.
  Sql("create trigger refuse before update on SOUNDTIP when new.ID = 2 begin select raise(abort, 'refused'); end");
  const std::vector<std::string> stored = Rows();
  // The trigger refuses only id 2, so the failure comes after id 0 was accepted. Here the row
  // exists and the write itself fails, unlike the case of a missing row.
  EXPECT_FALSE(manager->ApplyEntries({Working(0, SoundEntry::kBeep), Working(2, SoundEntry::kBeep)}));
  EXPECT_EQ(Rows(), stored);
  SoundEntry zero;
  ASSERT_TRUE(manager->GetEntry(0, zero));
  EXPECT_EQ(zero.soundType, SoundEntry::kSilent);
}

TEST_F(CTipSoundManagerTest, ABurstOfOneKindGivesOneNotice) {
  Sql("update SOUNDTIP set SoundType=2, FileName='a.wav' where ID in (0,1)");
  auto manager = Make();
  ASSERT_EQ(manager->LoadConfig(), 0);
  m_player.SetBeepBlocks(true);
  Queue(*manager, SoundTipItem::kBeep, 2, 60000);  // holds the thread while the burst queues
  // Waits until the thread is inside the blocked beep. Otherwise it might take items while the
  // burst is still being queued, and the number of notices would vary from run to run.
  ASSERT_TRUE(m_player.WaitForCalls(1));
  for (int i = 0; i < 5; ++i) Queue(*manager, SoundTipItem::kPlay, 0);
  Queue(*manager, SoundTipItem::kPlay, 1);
  // This item follows one of another id, yet it adds no sound. Seven items give two file calls,
  // one for id 0 and one for id 1, so repeats are dropped even when they are not neighbours.
  Queue(*manager, SoundTipItem::kPlay, 0);
  m_player.Release();
  EXPECT_EQ(Drain(*manager), (std::vector<Call>{RecordingSoundPlayer::BeepCall(2, 60000),
                                                RecordingSoundPlayer::FileCall("a.wav"),
                                                RecordingSoundPlayer::FileCall("a.wav")}));
}

TEST_F(CTipSoundManagerTest, DestructionStopsWithItemsQueuedAndASoundPlaying) {
  Sql("update SOUNDTIP set SoundType=1 where ID=0");
  auto manager = Make();
  ASSERT_EQ(manager->LoadConfig(), 0);
  m_player.SetBeepBlocks(true);
  for (int i = 0; i < 20; ++i) Queue(*manager, SoundTipItem::kPlay, 0, -1);
  for (int i = 0; i < 20; ++i) Queue(*manager, SoundTipItem::kBeep, 750, 250);
  // Makes sure a sound is under way when the manager is destroyed, with most of the 40 items still
  // waiting.
  ASSERT_TRUE(m_player.WaitForCalls(1));
  const auto start = std::chrono::steady_clock::now();
  manager.reset();
  // The thread's stop waits at most 2 s; the beep under way ends first.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // The waiting items must be dropped and not played out: beyond the beep under way, at most one
  // more may start.
  EXPECT_LE(m_player.Calls().size(), 2u);
}

}  // namespace
