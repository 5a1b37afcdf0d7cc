// The panes' layouts written inside the main frame's closing transaction and
// on their own, with statements that fail.
#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportControl.h"
#include "LayoutWriter.h"
#include "ReportPaneLayout.h"
#include "ViewsTestSupport.h"

namespace {

using Layout = ReportPaneLayout;

// Ties one grid to the layout that reads and writes it under listId. The layout gets the grid's
// raw pointer, so grid is declared first: it exists before layout is built and is destroyed after
// it.
struct Pane {
  Pane(int listId, Layout::StyleRead read, Layout::StyleWrite write)
      : grid(std::make_unique<CKelvoReportControl>()), layout(grid.get(), listId, read, write) {}
  std::unique_ptr<CKelvoReportControl> grid;
  Layout layout;
};

// Each test starts with three panes whose layouts differ from what is stored: the first column is
// 177 wide and rows are 33 high in memory only. A stored 177 or 33 therefore proves that a write
// was committed.
class LayoutWriterTest : public UpgradedConfigTest {
 protected:
  void SetUp() override {
    UpgradedConfigTest::SetUp();
    // The order matters: CloseFrame writes lists 5, 9 and 12 in turn, so a trigger on list 9 fails
    // with one pane already written and one still to come.
    m_panes.push_back(std::make_unique<Pane>(5, Layout::ReadLong, Layout::WriteWithRiskAndFlash));
    m_panes.push_back(std::make_unique<Pane>(9, Layout::ReadShort, Layout::WritePlain));
    m_panes.push_back(std::make_unique<Pane>(12, Layout::ReadLong, Layout::WriteWithFlash));
    for (auto& pane : m_panes) {
      ASSERT_TRUE(pane->layout.ReadColumns(*m_db, m_log.get()));
      ASSERT_TRUE(pane->layout.ReadStyle(*m_db, m_log.get()));
      // The user widened the first column and chose a fixed row height.
      pane->layout.GetColumnAt(0)->SetWidth(177);
      ListStyle style = pane->layout.GetStyle();
      style.rowHeight = 33;
      pane->layout.ApplyStyle(style);
    }
  }
  // The frame's close: one transaction around every pane's writer and a
  // view's own setting.
  bool CloseFrame(LayoutWriter& writer) {
    // Begin comes before the panes so that their writes and the setting stand or fall together. A
    // rollback at list 9 also takes back list 5, which was written before it.
    writer.Begin();
    for (auto& pane : m_panes) pane->layout.WriteLayout(writer);
    writer.WriteSystemSetting(8, 1);
    return writer.Commit();
  }
  // front() needs at least one stored column. It is the column that SetUp widened.
  int FirstWidth(int listId) { return StoredColumns(listId).front().width; }
  int StoredRowHeight(int listId) { return std::stoi(ListValue(listId, "RowHeight")); }

  std::vector<std::unique_ptr<Pane>> m_panes;
};

TEST_F(LayoutWriterTest, AStatementThatFailsAloneCostsNoOtherPaneItsLayout) {
  // In SQLite raise(abort) undoes only the statement that fired the trigger and leaves the
  // transaction open, so the writes before and after it can still be committed.
  ASSERT_EQ(m_db->Execute("create trigger refuse9 before update on listscolumns when new.listid=9 "
                          "begin select raise(abort,'refused'); end"),
            0);
  const int width9 = FirstWidth(9);
  LayoutWriter writer(m_db.get(), m_log.get());
  // Commit reports the transaction, not the single statements: it is true here although three
  // updates were refused.
  EXPECT_TRUE(CloseFrame(writer));
  EXPECT_EQ(writer.GetDepth(), 0);
  EXPECT_EQ(writer.GetFailureCount(), 3);  // the three columns of list 9
  m_db = OpenConfigDB();
  EXPECT_EQ(FirstWidth(5), 177);
  EXPECT_EQ(FirstWidth(12), 177);
  EXPECT_EQ(FirstWidth(9), width9);
  // List 9 is included because the trigger watches listscolumns only; its style is still written.
  for (int list : {5, 9, 12}) EXPECT_EQ(StoredRowHeight(list), 33) << list;
  EXPECT_EQ(Int("select value from systemconfig where id=8"), 1);
  m_log->FFlush();
  EXPECT_EQ(LogCount("<Error> Save layout statement fail"), 3);
  EXPECT_EQ(LogCount("transaction was ended"), 0);
}

TEST_F(LayoutWriterTest, AFailureThatEndsTheTransactionIsReportedOnceAndTheCloseFinishes) {
  // Unlike abort, raise(rollback) ends the whole transaction from inside the statement, so nothing
  // is left for the closing Commit to commit.
  ASSERT_EQ(m_db->Execute("create trigger end9 before update on listscolumns when new.listid=9 "
                          "begin select raise(rollback,'disk gone'); end"),
            0);
  const int width5 = FirstWidth(5);
  LayoutWriter writer(m_db.get(), m_log.get());
  EXPECT_FALSE(CloseFrame(writer));
  EXPECT_EQ(writer.GetDepth(), 0);
  // The ended mark no longer stands once Commit has returned, and the depth is back at 0.
  EXPECT_FALSE(writer.IsTransactionEnded());
  // One failure, not three: after the first column of list 9 ends the transaction, the statements
  // that follow add no failures.
  EXPECT_EQ(writer.GetFailureCount(), 1);
  m_log->FFlush();
  EXPECT_EQ(LogCount("transaction was ended"), 1);
  EXPECT_EQ(LogCount("<Error> Save layout statement fail"), 0);
  EXPECT_EQ(LogCount("<Error> Save layout commit fail"), 0);
  EXPECT_EQ(FirstWidth(5), width5);  // the engine undid the whole transaction

  // The database is usable again: the next layout written on its own is kept.
  ASSERT_EQ(m_db->Execute("drop trigger end9"), 0);
  LayoutWriter next(m_db.get(), m_log.get());
  // No Begin here: WriteLayout opens and commits its own transaction. The pane still holds 177,
  // since the failed close changed only the database.
  m_panes[0]->layout.WriteLayout(next);
  EXPECT_EQ(next.GetFailureCount(), 0);
  m_db = OpenConfigDB();
  EXPECT_EQ(FirstWidth(5), 177);
}

TEST_F(LayoutWriterTest, ALayoutWrittenOnItsOwnCommitsWithoutTheRest) {
  ASSERT_EQ(m_db->Execute("create trigger refuse9 before update on listscolumns when new.listid=9 "
                          "begin select raise(abort,'refused'); end"),
            0);
  LayoutWriter writer(m_db.get(), m_log.get());
  m_panes[1]->layout.WriteLayout(writer);  // list 9: its columns fail, its style is kept
  EXPECT_EQ(writer.GetDepth(), 0);
  m_db = OpenConfigDB();
  EXPECT_EQ(StoredRowHeight(9), 33);
  EXPECT_EQ(StoredRowHeight(5), 0);  // not written
}

TEST_F(LayoutWriterTest, ASystemSettingIsUpdatedOrInserted) {
  // With the row gone, the first pass has to insert 1 and the second has to update it to 0. The
  // count of 1 after each pass shows that no second row was added.
  ASSERT_EQ(m_db->Execute("delete from systemconfig where id=8"), 0);
  LayoutWriter writer(m_db.get(), m_log.get());
  for (int value : {1, 0}) {
    writer.Begin();
    writer.WriteSystemSetting(8, value);
    EXPECT_TRUE(writer.Commit());
    EXPECT_EQ(Int("select value from systemconfig where id=8"), value);
    EXPECT_EQ(Int("select count(*) from systemconfig where id=8"), 1);
  }
}

}  // namespace
