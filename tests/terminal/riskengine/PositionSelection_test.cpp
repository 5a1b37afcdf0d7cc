// The position-selection view's list over both stores, its pages and exports,
// the position summaries and the instrument summary's upkeep.
#include <gtest/gtest.h>

#include <cstdio>

#include "PositionFilter.h"
#include "PositionSelection.h"
#include "PositionSnapshot.h"
#include "PositionTree.h"
#include "QuoteChecksTestSupport.h"
#include "TotalPosUpdate.h"
#include "WndMessageIds.h"

namespace quotechecks {
namespace {

// Fills the operation-account and fund-account stores, sends requests to PositionSelection and
// checks the messages that arrive in plain test windows. A filter built here picks the kind of
// account, the account and the sort mode, and is handed over whole with the request. A selection
// request fills the shared list, which later sort, page, export and drop requests then work on, so
// a selection has to come first. Answers are posted, so a test calls Pump before it reads a
// window, while the list and the stores can be read straight after the call.
std::unique_ptr<PositionFilter> Filter(int kind, const char* account = "全部", int sortMode = 0) {
  auto filter = std::make_unique<PositionFilter>();
  filter->accountKind = kind;
  filter->account = account;
  filter->sortMode = sortMode;
  return filter;
}

// The three windows keep apart who is told: the view registered for selections, the pane
// registered for summary upkeep, and a window that is passed as the asker of a single request.
class PositionSelectionTest : public QuoteChecksTest {
 protected:
  void SetUp() override {
    QuoteChecksTest::SetUp();
    // m_selection was built before these handles were set, so it has to look them up in m_services
    // when a request comes. Tests rely on that when they write 0 to unregister a view halfway
    // through.
    m_services.totalPos = m_selectView.handle;
    m_services.virPos = m_summaryPane.handle;
  }
  // n operation accounts with one cu2702 long each, and two fund accounts.
  void Accounts(int n) {
    char id[16];
    for (int k = 0; k < n; ++k) {
      // Padding to three digits makes text order equal creation order up to v249, so the first and
      // last listed ids can be predicted.
      std::snprintf(id, sizeof id, "v%03d", k);
      Hold(OperationAccount(id, 1000), "cu2702", '0');
    }
    // One position per fund account gives a filter of kind 1 exactly two matches, whatever n is.
    HoldFund(FundAccount("f1"), "m2705", '1');
    HoldFund(FundAccount("f2"), "cu2702", '0');
  }
  // Reads the whole list, not just the visible page, and gives one id per position, so an account
  // with several listed positions appears several times.
  std::vector<std::string> ListedAccounts() {
    std::vector<std::string> ids;
    auto all = m_list.CopyAll();
    for (const auto& position : all->Positions) ids.push_back(position->AccountID);
    return ids;
  }

  Window m_selectView;
  Window m_summaryPane;
  Window m_asker;
  PositionSelection m_selection{m_virtual, m_real, m_list, m_summary, &m_instruments, m_services};
};

TEST_F(PositionSelectionTest, ASelectionCountsEveryMatchAndShowsTheFirstHundredAtMost) {
  Accounts(250);
  struct Case {
    int kind;
    const char* account;
    int count;
    int lastVisible;
  };
  // The last visible index is the smaller of count and 100, less one: 250 matches give 99, two
  // give 1 and a single one gives 0. Kind 2 adds both stores, 250 + 2 = 252.
  for (const Case& c : {Case{0, "全部", 250, 99}, Case{1, "", 2, 1}, Case{2, "全部", 252, 99}, Case{0, "v007", 1, 0}}) {
    // Without this the messages of earlier cases would add up and the size check of one would fail
    // from the second case on.
    m_selectView.received.clear();
    m_selection.OnReqSelectPos(Filter(c.kind, c.account));
    Pump();
    ASSERT_EQ(m_selectView.Of(UM_PosSelResult).size(), 1u);
    EXPECT_EQ(m_selectView.Of(UM_PosSelResult)[0].wParam, c.count) << c.kind << c.account;
    // An lParam of 0 goes with a new selection; a re-sort of the same list answers with 1, as the
    // sorting test below shows.
    EXPECT_EQ(m_selectView.Of(UM_PosSelResult)[0].lParam, 0);
    EXPECT_EQ(m_list.GetFirstVisible(), 0);
    EXPECT_EQ(m_list.GetLastVisible(), c.lastVisible);
  }
  // Both kinds: the operation accounts first.
  m_selection.OnReqSelectPos(Filter(2));
  const auto ids = ListedAccounts();
  EXPECT_EQ(ids.front(), "v000");
  EXPECT_EQ(ids[249], "v249");
  // The 250 operation positions take indexes 0 to 249, so the fund accounts start at 250.
  EXPECT_EQ(ids[250], "f1");
  EXPECT_EQ(ids[251], "f2");
}

TEST_F(PositionSelectionTest, ThirtyMatchesAreAllVisibleAndAnUnregisteredViewGetsNothing) {
  Accounts(30);
  m_selection.OnReqSelectPos(Filter(0));
  // Read before Pump: the list is filled within the request itself, and only the answer waits in
  // the queue.
  EXPECT_EQ(m_list.GetLastVisible(), 29);
  m_services.totalPos = 0;
  m_selection.OnReqSelectPos(Filter(1));
  Pump();
  // The one message is the answer to the first request. Had the second one run, the list would
  // hold the two fund positions and not 30.
  EXPECT_EQ(m_selectView.Of(UM_PosSelResult).size(), 1u);
  EXPECT_EQ(m_list.GetCount(), 30) << "no selection without the view";
}

TEST_F(PositionSelectionTest, SortingPagingAndExportsGoToTheSelectionView) {
  Accounts(5);
  m_selection.OnReqSelectPos(Filter(0));
  // Changing the filter's sort mode re-sorts the five listed positions and answers with a second
  // count message, this time with lParam 1.
  m_selection.OnSetSelectPosFilter(Filter(0, "全部", 2));
  // Both ends count, so rows 1 to 3 are three positions. The request also moves the visible range,
  // which is why the first visible row is 1 afterwards.
  m_selection.OnReqPosSelRows(1, 3);
  // Just an address to recognise: the export hands the pointer back as its cookie, so the view can
  // tell which request the answer belongs to.
  int file = 0;
  m_selection.OnReqPosSelExport(&file);
  m_selection.OnReqPosSelExportAll("持仓筛选");
  Pump();
  const auto counts = m_selectView.Of(UM_PosSelResult);
  // An assertion that stops the test here, because the next lines index the second element.
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_EQ(counts[1].wParam, 5);
  EXPECT_EQ(counts[1].lParam, 1);
  const auto rows = m_selectView.Of(UM_PosSelVisibleRows);
  ASSERT_EQ(rows.size(), 1u);
  const PositionSnapshot& page = *rows[0].As<PositionSnapshot>();
  EXPECT_EQ(page.FirstIndex, 1);
  EXPECT_EQ(page.LastIndex, 3);
  EXPECT_EQ(page.Positions.size(), 3u);
  EXPECT_EQ(m_list.GetFirstVisible(), 1);
  const PositionSnapshot& exported = *m_selectView.Of(UM_PosSelExport)[0].As<PositionSnapshot>();
  EXPECT_EQ(exported.Cookie, &file);
  // The visible page is still rows 1 to 3, yet the export holds all five positions: exports take
  // the list, not the page.
  EXPECT_EQ(exported.Positions.size(), 5u);
  const PositionSnapshot& all = *m_selectView.Of(UM_PosSelExportAll)[0].As<PositionSnapshot>();
  EXPECT_STREQ(all.Text.c_str(), "持仓筛选");
  EXPECT_EQ(all.Positions.size(), 5u);
}

TEST_F(PositionSelectionTest, DroppingAFundAccountUnlistsItsPositionsAndEmptiesItInTheStore) {
  RealAccount& fund = FundAccount("f1");
  // Three instruments in two directions give f1 six positions; with the one of f2 the selection
  // lists seven.
  for (const char* instrument : {"cu2702", "m2705", "sc2702"}) {
    HoldFund(fund, instrument, '0');
    HoldFund(fund, instrument, '1');
  }
  HoldFund(FundAccount("f2"), "cu2702", '0');
  auto filter = Filter(1);
  filter->instrument = "";
  m_selection.OnReqSelectPos(std::move(filter));
  m_list.Remove("f1", "sc2702", '1');  // five of f1's six still listed
  m_selection.OnDropAccountSelectedPos("f1");
  // One removal is reported per row that was still listed. The sixth position had left the list
  // before, so it gets no report, although the store drops it too.
  EXPECT_EQ(m_services.removed.size(), 5u);
  for (const std::string& removed : m_services.removed) {
    EXPECT_EQ(removed.substr(0, 3), "f1/");
    EXPECT_EQ(removed.substr(removed.size() - 2), "/1") << "lParam 1: a row to remove";
  }
  EXPECT_EQ(m_real.GetRealAccount("f1", "b1")->GetPositionCount(), 0);
  // f2 has the same broker id b1, so this shows that the drop goes by account and not by broker.
  EXPECT_EQ(m_real.GetRealAccount("f2", "b1")->GetPositionCount(), 1);
  EXPECT_EQ(ListedAccounts(), (std::vector<std::string>{"f2"}));
}

TEST_F(PositionSelectionTest, SummariesAnswerTheAskerAndRefreshesTheRegisteredPane) {
  Accounts(3);
  m_selection.OnReqAllVirPos(m_asker.handle, false);
  m_selection.OnReqAllVirPosByProduct(m_asker.handle, false);  // cached: its rows refresh
  // The fund side keeps its product summary in the store, and the assertion below proves it is
  // there. Otherwise the null check after the refresh would pass without anything having been
  // dropped.
  m_selection.OnReqRealPosByProduct(m_asker.handle, false);  // the store caches one
  ASSERT_NE(m_real.GetPositionSummary(), nullptr);
  // This refresh only discards the cached summary. It sends the asker nothing, hence three
  // messages in all and not four.
  m_selection.OnRefreshRealPosByProduct(m_asker.handle);
  m_selection.OnReqVirPosProductRefresh(m_asker.handle);
  m_selection.OnReqVirPosInstrumentRefresh(m_asker.handle);
  Pump();
  EXPECT_EQ(m_asker.Of(UM_VirPosInstrumentSummary).size(), 1u);
  EXPECT_EQ(m_asker.Of(UM_VirPosProductSummary).size(), 1u);
  EXPECT_EQ(m_asker.Of(UM_RealPosProductSummary).size(), 1u);
  EXPECT_EQ(m_real.GetPositionSummary(), nullptr) << "type 62 drops the cached summary";
  EXPECT_EQ(m_asker.received.size(), 3u);
  const PositionSummary& byInstrument = *m_asker.Of(UM_VirPosInstrumentSummary)[0].As<PositionSummary>();
  // Three operation accounts hold one cu2702 long each; the summary adds them up across accounts.
  EXPECT_EQ(byInstrument.GetInstrumentVolume("cu2702", '0'), 3);
  // The refreshes go to the registered summary pane, whatever window asked;
  // without the store's summary there is nothing to refresh.
  EXPECT_EQ(m_summaryPane.Of(UM_VirPosProductRefresh).size(), 1u);
  EXPECT_EQ(m_summaryPane.Of(UM_VirPosInstrumentRefresh).size(), 0u);
}

TEST_F(PositionSelectionTest, TheInstrumentSummaryPostsAddedChangedAndRemovedRowsWhileThePaneIsRegistered) {
  VirtualAccount& account = OperationAccount("v1", 1000);
  PositionInfo& position = Hold(account, "cu2702", '0', 3);
  // The two margins are added in the posted row: 100 + 20 = 120.
  position.Margin = 100;
  position.HedgeMargin = 20;
  Quote("cu2702", 70000);
  m_selection.AddSummaryPosition(position, account);
  // The update takes the position as it stands at the call, so the new volume has to be written
  // before it. The row then shows 5, not the difference of 2.
  position.Volume = 5;
  m_selection.UpdateSummaryPosition(position);
  m_selection.RemoveSummaryPosition(position);
  Pump();
  ASSERT_EQ(m_summaryPane.received.size(), 3u);
  const TotalPosUpdate& added = *m_summaryPane.Of(UM_VirPosInstrumentAdd)[0].As<TotalPosUpdate>();
  EXPECT_STREQ(added.AccountName.c_str(), "name-v1");
  EXPECT_EQ(added.InstrumentVolume, 3);
  EXPECT_EQ(added.AccountMargin, 120);
  const TotalPosUpdate& changed = *m_summaryPane.Of(UM_VirPosInstrumentChanged)[0].As<TotalPosUpdate>();
  EXPECT_EQ(changed.InstrumentVolume, 5);
  // A changed row leaves the account name empty; the added row is the one that carries it.
  EXPECT_STREQ(changed.AccountName.c_str(), "");
  const TotalPosUpdate& removed = *m_summaryPane.Of(UM_VirPosInstrumentDeleted)[0].As<TotalPosUpdate>();
  // The row reports what is left of the instrument after the removal, and this was its only
  // position.
  EXPECT_EQ(removed.InstrumentVolume, 0);

  // Unregistered: the summary still changes, nothing is posted; a position
  // without an instrument link is left out.
  m_services.virPos = 0;
  m_selection.AddSummaryPosition(position, account);
  // This position is never given to an account, so the test has to own and free it.
  std::unique_ptr<PositionInfo> unknown(NewPosition("v1", "", "zz9999", '0', 1));
  m_selection.AddSummaryPositionQuietly(*unknown, account);
  Pump();
  EXPECT_EQ(m_summaryPane.received.size(), 3u);
  // The silent add still counted: the removal had brought the volume to 0 and the position came
  // back with 5.
  EXPECT_EQ(m_summary.GetInstrumentVolume("cu2702", '0'), 5);
  EXPECT_EQ(m_summary.FindInstrument("zz9999"), nullptr);
}

}  // namespace
}  // namespace quotechecks
