// The market view gives the positions pane every quote it shows, right
// after the fund-account view, whatever instruments the pane's subject holds:
// the pane checks the per-trade ratios of every fund account on it.
#include "MarketViewTestSupport.h"

namespace markettest {
namespace {

class MarketAlertQuoteTest : public MarketViewTest {};

TEST_F(MarketAlertQuoteTest, ThePositionsPaneHasEveryShownQuoteRightAfterTheFundAccountView) {
  AddInstrument("rb2405");
  AddInstrument("cu2406");
  std::vector<std::string> calls;
  RecordingQuoteReceiver totalPos("TotalPosSelect", &calls), realAccount("RealAccount", &calls),
      positions("AccountInfo", &calls), realGroup("RealGroup", &calls);
  m_frame.totalPosSelectView = &totalPos;
  m_frame.realAccountView = &realAccount;
  m_frame.accountInfoQuoteReceiver = &positions;
  m_frame.realGroupView = &realGroup;
  MakeView();
  Text(UM_MarketText, "rb2405");
  Text(UM_MarketText, "cu2406");
  // Neither instrument was registered for the pane's subject.
  Quote(mdtest::Quote("rb2405", 3500));
  Quote(mdtest::Quote("cu2406", 70000));
  // An index quote prices the index only.
  Quote(mdtest::Quote("SH 000300", 3800));
  EXPECT_EQ(calls, (std::vector<std::string>{"TotalPosSelect rb2405", "RealAccount rb2405", "AccountInfo rb2405",
                                             "RealGroup rb2405", "TotalPosSelect cu2406", "RealAccount cu2406",
                                             "AccountInfo cu2406", "RealGroup cu2406", "RealGroup SH 000300"}));
  EXPECT_TRUE(m_account.quotes.empty());
}

}  // namespace
}  // namespace markettest
