#include "CAccountSelectDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "AccountStoresTestSupport.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "KelvoPrompt.h"

namespace {

using Ids = std::vector<std::string>;
using Available = std::vector<std::pair<std::string, bool>>;

class CAccountSelectDlgTest : public ::testing::Test {
 protected:
  CAccountSelectDlgTest() : m_stores({"A", "B", "C", "ab1"}, {"F1", "F2"}), m_picker(m_prompt) {}
  void Open(const Ids& initial) {
    m_picker.SetVirtualMode().SetSelectedAccounts(initial);
    m_picker.OnInitDialog();
  }
  CKelvoReportRow* AvailableRow(int i) { return m_picker.GetAvailableGrid().GetRows()->GetAt(i); }
  CKelvoReportRow* ChosenRow(int i) { return m_picker.GetChosenGrid().GetRows()->GetAt(i); }
  AccountStores m_stores;
  ScriptedPrompt m_prompt;
  CAccountSelectDlg m_picker;
};

TEST(CAccountSelectDlgOrder, IdsSortByBytesTakenAsSigned) {
  Ids ids = {"b", "B", "\xB2\xD9\xD7\xF7", "", "a1", "a", "\xB2\xD9", "A", "Z9", "a"};
  CAccountSelectDlg::SortIds(ids);
  // GBK bytes are negative: they sort before ASCII and before the end of an
  // id (a 0), so a GBK id sorts before its own prefix, an ASCII one after it.
  EXPECT_EQ(ids, (Ids{"\xB2\xD9\xD7\xF7", "\xB2\xD9", "", "A", "B", "Z9", "a", "a", "a1", "b"}));
}

TEST_F(CAccountSelectDlgTest, OpensWithTheInitialIdsSortedTickedAndUnknownOnesKept) {
  Open({"C", "gone", "A"});
  EXPECT_EQ(m_picker.ChosenIds(), (Ids{"A", "C", "gone"}));
  EXPECT_EQ(m_picker.AvailableRows(), (Available{{"A", true}, {"B", false}, {"C", true}, {"ab1", false}}));
  EXPECT_FALSE(m_picker.IsSelectAllChecked());
  EXPECT_EQ(m_picker.GetCountText(), "(3)");
  EXPECT_STREQ(m_picker.GetTitle(), "操作账户筛选");
  ASSERT_TRUE(m_picker.OnOK());
  EXPECT_EQ(m_picker.GetResultIds(), (Ids{"A", "C", "gone"}));
}

TEST_F(CAccountSelectDlgTest, TickingAndDeletingKeepBothGridsInStep) {
  Open({"C"});
  m_picker.OnAvailableClick(AvailableRow(1), 1);  // the id column: only the count
  EXPECT_EQ(m_picker.ChosenIds(), (Ids{"C"}));
  m_picker.OnAvailableClick(AvailableRow(1), 0);  // tick B
  EXPECT_EQ(m_picker.ChosenIds(), (Ids{"B", "C"}));
  EXPECT_EQ(m_picker.GetCountText(), "(2)");
  m_picker.OnAvailableClick(AvailableRow(0), 0);
  m_picker.OnAvailableClick(AvailableRow(3), 0);
  EXPECT_EQ(m_picker.ChosenIds(), (Ids{"A", "B", "C", "ab1"}));
  EXPECT_TRUE(m_picker.IsSelectAllChecked());
  m_picker.OnChosenClick(ChosenRow(1), 0);  // not the delete mark
  EXPECT_EQ(m_picker.ChosenIds().size(), 4u);
  m_picker.OnChosenClick(ChosenRow(1), 1);  // delete B
  EXPECT_EQ(m_picker.ChosenIds(), (Ids{"A", "C", "ab1"}));
  EXPECT_EQ(m_picker.AvailableRows()[1], (std::pair<std::string, bool>{"B", false}));
  EXPECT_FALSE(m_picker.IsSelectAllChecked());
  EXPECT_EQ(m_picker.GetCountText(), "(3)");
  m_picker.OnAvailableClick(AvailableRow(2), 0);  // untick C
  EXPECT_EQ(m_picker.ChosenIds(), (Ids{"A", "ab1"}));
}

TEST_F(CAccountSelectDlgTest, SelectAllAndItsUndoTouchOnlyTheListedAccounts) {
  Open({"gone"});
  m_picker.Search("A", false);  // case-free: A and ab1
  EXPECT_EQ(m_picker.AvailableRows(), (Available{{"A", false}, {"ab1", false}}));
  m_picker.OnSelectAllButton();
  EXPECT_TRUE(m_picker.IsSelectAllChecked());
  EXPECT_EQ(m_picker.ChosenIds(), (Ids{"A", "ab1", "gone"}));
  EXPECT_EQ(m_picker.GetCountText(), "(3)");
  m_picker.Search("", false);
  EXPECT_EQ(m_picker.AvailableRows(), (Available{{"A", true}, {"B", false}, {"C", false}, {"ab1", true}}));
  m_picker.Search("b", false);
  m_picker.OnSelectAllButton();  // B and ab1 listed, not all ticked: on
  EXPECT_EQ(m_picker.ChosenIds(), (Ids{"A", "B", "ab1", "gone"}));
  m_picker.OnSelectAllButton();  // off: only B and ab1 go
  EXPECT_EQ(m_picker.ChosenIds(), (Ids{"A", "gone"}));
  // A search that lists nothing shows select-all on and keeps the chosen ids.
  m_picker.Search("zzz", false);
  EXPECT_TRUE(m_picker.AvailableRows().empty());
  EXPECT_TRUE(m_picker.IsSelectAllChecked());
  EXPECT_EQ(m_picker.ChosenIds(), (Ids{"A", "gone"}));
  // While the placeholder shows, the search text is empty.
  m_picker.Search(CAccountSelectDlg::kPlaceholder, true);
  EXPECT_EQ(m_picker.AvailableRows().size(), 4u);
}

TEST_F(CAccountSelectDlgTest, UnselectAllTakesOneRowOfEachListedIdAndKeepsTheRestInPlace) {
  // Chosen: an id twice, ids not listed after the search, one no store knows.
  Open({"gone", "ab1", "C", "A", "B", "A"});
  EXPECT_EQ(m_picker.ChosenIds(), (Ids{"A", "A", "B", "C", "ab1", "gone"}));
  m_picker.Search("a", false);
  ASSERT_EQ(m_picker.AvailableRows(), (Available{{"A", true}, {"ab1", true}}));
  m_picker.GetChosenGrid().SetFocusedRow(ChosenRow(3));  // C stays
  m_picker.OnSelectAllButton();
  EXPECT_FALSE(m_picker.IsSelectAllChecked());
  EXPECT_EQ(m_picker.ChosenIds(), (Ids{"A", "B", "C", "gone"}));
  EXPECT_EQ(m_picker.AvailableRows(), (Available{{"A", false}, {"ab1", false}}));
  EXPECT_EQ(m_picker.GetCountText(), "(4)");
  ASSERT_NE(m_picker.GetChosenGrid().GetFocusedRow(), nullptr);
  EXPECT_EQ(m_picker.GetChosenGrid().GetFocusedRow()->GetRecord()->GetItem(0)->GetCaption(), "C");

  // On a list ticked in part: ids listed but not chosen change nothing, and
  // a focused row that goes takes the focus with it.
  m_picker.Search("", false);
  m_picker.GetChosenGrid().SetFocusedRow(ChosenRow(1));  // B
  m_picker.UnselectAll();
  EXPECT_EQ(m_picker.ChosenIds(), (Ids{"gone"}));
  EXPECT_EQ(m_picker.AvailableRows(), (Available{{"A", false}, {"B", false}, {"C", false}, {"ab1", false}}));
  EXPECT_EQ(m_picker.GetChosenGrid().GetFocusedRow(), nullptr);
  ASSERT_TRUE(m_picker.OnOK());
  EXPECT_EQ(m_picker.GetResultIds(), (Ids{"gone"}));
}

TEST_F(CAccountSelectDlgTest, ClearEmptiesAndOkIsRefusedUntilSomethingIsChosen) {
  Open({"A", "B"});
  m_picker.ClearChosen();
  EXPECT_TRUE(m_picker.ChosenIds().empty());
  EXPECT_EQ(m_picker.GetCountText(), "(0)");
  EXPECT_FALSE(m_picker.IsSelectAllChecked());
  for (const auto& row : m_picker.AvailableRows()) EXPECT_FALSE(row.second) << row.first;
  EXPECT_FALSE(m_picker.OnOK());
  EXPECT_FALSE(m_picker.OnOK());
  EXPECT_TRUE(m_picker.GetResultIds().empty());
  ASSERT_EQ(m_prompt.GetAsked().size(), 2u);
  EXPECT_EQ(m_prompt.GetAsked()[1].text, CAccountSelectDlg::kNoneChosenText);
  m_picker.OnAvailableClick(AvailableRow(3), 0);
  EXPECT_TRUE(m_picker.OnOK());
  EXPECT_EQ(m_picker.GetResultIds(), (Ids{"ab1"}));
}

TEST(CAccountSelectDlg, FundModeListsTheFundStore) {
  AccountStores stores({"A"}, {"F2", "F1"});
  ScriptedPrompt prompt;
  CAccountSelectDlg picker(prompt);
  picker.SetRealMode().SetSelectedAccounts({"F2"});
  picker.OnInitDialog();
  EXPECT_EQ(picker.GetMode(), 0);
  EXPECT_STREQ(picker.GetTitle(), "资金账户筛选");
  EXPECT_EQ(picker.AvailableRows(), (Available{{"F1", false}, {"F2", true}}));
}

}  // namespace
