// An account's memo of its instrument store's answers: it answers as the
// store does, after the store changes too.
#include "StoredInstrumentMemo.h"

#include <gtest/gtest.h>

#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"

namespace {

// Puts the same questions to the memo and to the store behind it, and expects equal answers while
// the id at a place, the store passed in and the store's contents change in turn. The order
// matters, since each question meets what earlier ones left in the memo.
TEST(StoredInstrumentMemoTest, AnswersAsTheStoreAfterEveryChangeOfItAndOfTheIds) {
  InstrumentManager store(nullptr, nullptr, nullptr);
  store.AddInstrument(MakeFutures("cu2401", "cu", "SHFE"));
  store.AddInstrument(MakeFutures("m2405", "m", "DCE"));
  InstrumentManager other(nullptr, nullptr, nullptr);
  other.AddInstrument(MakeFutures("cu2401", "cu", "SHFE"));
  StoredInstrumentMemo memo;
  EXPECT_EQ(memo.Find(store, 0, "cu2401"), store.FindInstrument("cu2401"));
  EXPECT_EQ(memo.Find(store, 1, "rb2405"), nullptr);
  EXPECT_EQ(memo.Find(store, 0, "cu2401"), store.FindInstrument("cu2401")) << "asked again";
  EXPECT_EQ(memo.Find(store, 0, "m2405"), store.FindInstrument("m2405")) << "another id at the place";
  EXPECT_EQ(memo.Find(other, 0, "cu2401"), other.FindInstrument("cu2401")) << "another store";
  // Shows that the two stores hold distinct objects for one id, without which the check above
  // could not tell them apart.
  EXPECT_NE(other.FindInstrument("cu2401"), store.FindInstrument("cu2401"));
  store.AddInstrument(MakeFutures("rb2405", "rb", "SHFE"));
  ASSERT_NE(store.FindInstrument("rb2405"), nullptr);
  // Place 1 was last asked for this id when the store lacked it, so that null must not outlive the
  // addition.
  EXPECT_EQ(memo.Find(store, 1, "rb2405"), store.FindInstrument("rb2405")) << "known once the store has it";
  EXPECT_TRUE(store.Clear());
  EXPECT_EQ(memo.Find(store, 1, "rb2405"), nullptr) << "the cleared store's answer";
}

}  // namespace
