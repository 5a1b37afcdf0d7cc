// The status list and the total row: which orders each filter lists, what
// the untraded copies hold, and the sums and first cell of the total row.
#include "AccountOrderViewTestSupport.h"
#include "CKelvoReportControl.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRecords.h"

namespace ordertest {
namespace {

using namespace AccountOrderColumns;
using Strings = std::vector<std::string>;

class AccountOrderFiltersTest : public AccountOrderViewTest {
 protected:
  void SetUp() override {
    AccountOrderViewTest::SetUp();
    MakeView();
    Select("8001");
  }
  // One order of each status, the later the further up the list.
  static std::vector<OrderField> OneOfEach() {
    std::vector<OrderField> orders;
    const char* const times[] = {"09:00:01", "09:00:02", "09:00:03", "09:00:04", "09:00:05", "09:00:06", "09:00:07"};
    const char statuses[] = {'0', '1', '2', '3', '4', '5', 'a'};
    for (int i = 0; i < 7; ++i) orders.push_back(Order(std::string(1, statuses[i]).c_str(), statuses[i], "8001", times[i]));
    return orders;
  }
};

// The orders are named after their status.
TEST_F(AccountOrderFiltersTest, EachFilterListsItsStatusesOfTheOrdersQuery) {
  const struct {
    int filter;
    Strings shown;
  } cases[] = {
      {CAccountOrderView::FilterAll, {"a", "5", "4", "3", "2", "1", "0"}},
      // 部分成交不在队列中 is listed, 部分成交还在队列中 is not.
      {CAccountOrderView::FilterFilled, {"2", "0"}},
      {CAccountOrderView::FilterCancelled, {"5", "4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    m_view->SetStatusFilter(c.filter);
    m_view->OnRefresh();
    AnswerOrders(OneOfEach());
    EXPECT_EQ(ShownOrders(), c.shown);
    // The untraded copies are the orders still queued, whatever is listed.
    EXPECT_EQ(m_view->GetUntradedCount(), 3u);
  }
}

TEST_F(AccountOrderFiltersTest, TheUntradedFilterListsTheUntradedAnswerLatestFirst) {
  m_view->OnRefresh();
  AnswerOrders(OneOfEach());
  m_view->SetStatusFilter(CAccountOrderView::FilterUntraded);
  m_view->OnRefresh();
  EXPECT_EQ(m_view->GetOrdersTable()->GetRowCount(), 0);
  AnswerUntraded({Order("u1", '3', "8001", "10:00:00"), Order("u2", '1', "8001", "11:00:00")});
  EXPECT_EQ(ShownOrders(), (Strings{"u2", "u1"}));
  // The orders query's answer stays queued for 全撤.
  EXPECT_EQ(m_view->GetOrderCount(), 7u);
  EXPECT_EQ(Total(nullptr), "合计:");
}

TEST_F(AccountOrderFiltersTest, TheTotalRowSumsTheListedVolumesAndSaysWhenTheQueryEnded) {
  m_view->SetStatusFilter(CAccountOrderView::FilterFilled);
  m_view->OnRefresh();
  OrderField filled = Order("1", '0');
  filled.VolumeTraded = 4;
  filled.VolumeTotal = 0;
  filled.VolumeTotalOriginal = 4;
  OrderField part = Order("2", '2');
  part.VolumeTraded = 2;
  part.VolumeTotal = 3;
  part.VolumeTotalOriginal = 5;
  AnswerOrders({filled, part, Order("3", '3')});
  EXPECT_EQ(Total(nullptr), "合计:");
  EXPECT_EQ(Total(m_view->GetSlot(VolumeTraded)), "6");
  EXPECT_EQ(Total(m_view->GetSlot(VolumeOriginal)), "9");
  EXPECT_EQ(Total(m_view->GetSlot(VolumeTotal)), "3");
  CKelvoReportControl* grid = m_view->GetOrdersGrid();
  EXPECT_TRUE(grid->IsFooterRowsVisible());
  EXPECT_FALSE(grid->IsFooterRowsPinned());
  EXPECT_EQ(grid->GetPaintManager()->GetFooterRowsDividerStyle(), 2);
  EXPECT_EQ(static_cast<int32_t>(grid->GetPaintManager()->m_clrFooterBack), 0x969696);

  // A new query empties the total row; an empty answer ends it with zeros.
  m_view->OnRefresh();
  EXPECT_EQ(Total(nullptr), "");
  EXPECT_EQ(Total(m_view->GetSlot(VolumeTraded)), "");
  AnswerOrders({});
  EXPECT_EQ(Total(nullptr), "查询结束");
  EXPECT_EQ(Total(m_view->GetSlot(VolumeTraded)), "0");
  EXPECT_EQ(grid->GetFooterRecords()->GetCount(), 1);
}

}  // namespace
}  // namespace ordertest
