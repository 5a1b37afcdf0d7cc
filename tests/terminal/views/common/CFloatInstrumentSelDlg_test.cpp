/*
 * Checks an account search popup that lists operation and fund accounts together. LoadAccounts
 * takes the ids from the stores, Filter fills the grid and chooses the first match, and arrows or
 * a click move that choice. Enter or a click then shows the pane for the chosen account's kind and
 * posts to its window, provided that window was registered beforehand.
 */
#include "CFloatInstrumentSelDlg.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "AccountStoresTestSupport.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRow.h"
#include "CKelvoReportRows.h"
#include "WndMessageIds.h"

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Reads the grid's rows in display order as pairs of id and kind, so a comparison covers the order
// and the kind as well as the matches.
Rows Shown(CFloatInstrumentSelDlg& popup) {
  Rows out;
  CKelvoReportRows* rows = popup.GetGrid().GetRows();
  for (int i = 0; i < rows->GetCount(); ++i)
    out.emplace_back(rows->GetAt(i)->GetRecord()->GetItem(0)->GetCaption(),
                     rows->GetAt(i)->GetRecord()->GetItem(1)->GetCaption());
  return out;
}

const std::string kOp = CFloatInstrumentSelDlg::kOperationKind;
const std::string kFund = CFloatInstrumentSelDlg::kFundKind;

// Gives each test a popup with both panes registered and the accounts already loaded.
class CFloatInstrumentSelDlgTest : public ::testing::Test {
 protected:
  // The operation ids are passed unsorted, so the expected order shows the popup's sorting.
  // "op-fund" lies in the fund store, which lets the one text "op" match accounts of both kinds.
  CFloatInstrumentSelDlgTest() : m_stores({"op-b", "op-A1", "x9"}, {"8001abc", "ABCD", "op-fund"}), m_popup(&m_panes) {
    m_popup.SetShowEdit(1);
    m_popup.SetVirtualView(m_operationPane.Handle());
    m_popup.SetRealView(m_fundPane.Handle());
    m_popup.LoadAccounts();
  }
  // Members are built in this order and destroyed in reverse: the stores and panes exist before
  // the popup that uses them and outlive it.
  AccountStores m_stores;
  RecordingPanes m_panes;
  RecordingWindow m_operationPane;
  RecordingWindow m_fundPane;
  CFloatInstrumentSelDlg m_popup;
};

TEST_F(CFloatInstrumentSelDlgTest, FiltersByCaseFreeSubstringOperationAccountsFirst) {
  const struct {
    std::string text;
    Rows rows;
    std::string chosen;  // after the filter
  } cases[] = {
      {"op", {{"op-A1", kOp}, {"op-b", kOp}, {"op-fund", kFund}}, "op-A1"},
      {"A", {{"op-A1", kOp}, {"8001abc", kFund}, {"ABCD", kFund}}, "op-A1"},  // upper case finds lower case
      {"bc", {{"8001abc", kFund}, {"ABCD", kFund}}, "8001abc"},
      {"X9", {{"x9", kOp}}, "x9"},
      {"zzz", {}, ""},       // no match empties the chosen id
      {"", {}, ""},          // empty text keeps it (empty from the case before)
      {"ABCD", {{"ABCD", kFund}}, "ABCD"},
      {"", {}, "ABCD"},      // empty text keeps the last chosen account
      // Only the first 19 characters of the text count.
      {"abcd" + std::string(15, 'q') + "ignored", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    m_popup.Filter(c.text.c_str());
    EXPECT_EQ(Shown(m_popup), c.rows);
    EXPECT_EQ(m_popup.GetChosenId(), c.chosen);
    // A filter with matches highlights row 0, and one without rows leaves -1.
    EXPECT_EQ(m_popup.GetHighlightedRow(), c.rows.empty() ? -1 : 0);
  }
}

TEST(CFloatInstrumentSelDlg, OnlyTheFirst19CharactersOfAnIdAreSearched) {
  const std::string id = std::string(18, '1') + "ab";  // 'a' is the 19th character, 'b' the 20th
  AccountStores stores({id}, {});
  CFloatInstrumentSelDlg popup;
  popup.LoadAccounts();
  popup.Filter("a");
  EXPECT_EQ(Shown(popup).size(), 1u);
  popup.Filter("b");
  EXPECT_TRUE(Shown(popup).empty());
  // The id holds just 18 ones before its 'a', so 19 of them match nothing.
  popup.Filter(std::string(19, '1').c_str());
  EXPECT_TRUE(Shown(popup).empty());
}

TEST_F(CFloatInstrumentSelDlgTest, EnterAndClickShowThePaneAndPostToIt) {
  // "abcd" finds the fund account "ABCD" alone, so Enter must go to pane 2.
  m_popup.Filter("abcd");
  m_popup.OnEnter();
  EXPECT_EQ(m_panes.shown, (std::vector<std::pair<int, bool>>{{2, true}}));
  ASSERT_EQ(m_fundPane.Pump().size(), 1u);
  m_popup.Filter("op");
  // Row 1 of "op" is "op-b", an operation account. The click both moves the choice there from row
  // 0 and switches to pane 1.
  m_popup.OnRowClick(m_popup.GetGrid().GetRows()->GetAt(1));
  EXPECT_EQ(m_popup.GetChosenId(), "op-b");
  EXPECT_EQ(m_popup.GetHighlightedRow(), 1);
  EXPECT_EQ(m_panes.shown.back(), (std::pair<int, bool>{1, true}));
  const auto seen = m_operationPane.Pump();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].message, static_cast<uint32_t>(UM_FindAccount));
  std::string chosen;
  m_popup.GetSelectedText(chosen);
  EXPECT_EQ(chosen, "op-b");
  m_popup.OnRowClick(nullptr);  // no row: nothing
  EXPECT_EQ(m_panes.shown.size(), 2u);
}

TEST(CFloatInstrumentSelDlg, EnterWithNothingChosenGoesToTheFundPaneAndAClickBeforeRegistrationOnlyHighlights) {
  AccountStores stores({"a1", "a2"}, {});
  RecordingPanes panes;
  RecordingWindow fundPane;
  CFloatInstrumentSelDlg popup(&panes);
  popup.SetRealView(fundPane.Handle());
  // No accounts are loaded yet, so there is no chosen kind, and the fund pane is the fallback.
  popup.OnEnter();
  EXPECT_EQ(panes.shown, (std::vector<std::pair<int, bool>>{{2, true}}));
  EXPECT_EQ(fundPane.Pump().size(), 1u);
  // Loading with a text also filters by it, so the grid has rows to click without a call to
  // Filter.
  popup.LoadAccounts("a");
  popup.OnRowClick(popup.GetGrid().GetRows()->GetAt(1));
  EXPECT_EQ(popup.GetChosenId(), "a2");
  EXPECT_EQ(panes.shown.size(), 1u);  // the operation pane has not registered
}

TEST_F(CFloatInstrumentSelDlgTest, ArrowsMoveTheHighlightAndStopAtBothEnds) {
  m_popup.Filter("op");
  m_popup.MoveUp();
  EXPECT_EQ(m_popup.GetHighlightedRow(), 0);
  m_popup.MoveDown();
  m_popup.MoveDown();
  // The rows are op-A1, op-b and op-fund, so two steps from row 0 cross from the operation
  // accounts into the fund accounts, and the kind must change with the id.
  EXPECT_EQ(m_popup.GetHighlightedRow(), 2);
  EXPECT_EQ(m_popup.GetChosenId(), "op-fund");
  EXPECT_EQ(m_popup.GetChosenKind(), kFund);
  // The grid's focused row has to move along with the popup's own highlight.
  EXPECT_EQ(m_popup.GetGrid().GetFocusedRow(), m_popup.GetGrid().GetRows()->GetAt(2));
  m_popup.MoveDown();
  EXPECT_EQ(m_popup.GetHighlightedRow(), 2);
  m_popup.MoveUp();
  EXPECT_EQ(m_popup.GetChosenId(), "op-b");
  EXPECT_EQ(m_popup.GetChosenKind(), kOp);
  m_popup.Filter("zzz");
  m_popup.MoveDown();  // no highlighted row: nothing
  EXPECT_EQ(m_popup.GetHighlightedRow(), -1);
}

TEST_F(CFloatInstrumentSelDlgTest, AccountsAddedAfterTheFirstShowAreNotListed) {
  m_stores.AddOperation("op-new");
  // The fixture has already loaded the accounts, so this second call keeps the first list and does
  // not read the store again.
  m_popup.LoadAccounts("op");
  m_popup.Filter("op");
  EXPECT_EQ(Shown(m_popup).size(), 3u);
  // The ids are in byte order, which puts the upper case 'A' before 'b'.
  EXPECT_EQ(m_popup.GetOperationIds(), (std::vector<std::string>{"op-A1", "op-b", "x9"}));
}

TEST(CFloatInstrumentSelDlg, LayoutLeavesTheBorderAndPutsTheEditOnTop) {
  CFloatInstrumentSelDlg popup;
  using Rect = CFloatInstrumentSelDlg::Rect;
  // Two pixels stay free on each side: 260 - 4 = 256 and 150 - 4 = 146.
  EXPECT_EQ(popup.GridRect(260, 150), (Rect{2, 2, 256, 146}));
  popup.SetShowEdit(1);
  EXPECT_EQ(popup.EditRect(260, 150), (Rect{2, 2, 256, 20}));
  // The grid starts below the border, the edit and a gap, 2 + 20 + 2 = 24, and keeps the lower
  // border: 150 - 24 - 2 = 124.
  EXPECT_EQ(popup.GridRect(260, 150), (Rect{2, 24, 256, 124}));
}

}  // namespace
