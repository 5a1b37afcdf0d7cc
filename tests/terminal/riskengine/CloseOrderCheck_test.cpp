// Force-close requests checked against the data manager's copy of the account.
#include <gtest/gtest.h>

#include "CloseOrderCheck.h"
#include "Kelvo_String.h"
#include "QuoteChecksTestSupport.h"
#include "WndMessageIds.h"

namespace quotechecks {
namespace {

std::unique_ptr<ClosePositionField> Close(const char* account, const char* instrument, char direction,
                                          char offset = '1', char hedge = '1', int volume = 7) {
  auto order = std::make_unique<ClosePositionField>();
  *order = ClosePositionField{};
  CopyText(order->AccountID, account);
  CopyText(order->InstrumentID, instrument);
  order->Direction = direction;
  order->Volume = volume;
  order->Price = 71230;
  order->CombOffsetFlag = offset;
  order->HedgeFlag = hedge;
  return order;
}

class CloseOrderTest : public QuoteChecksTest {
 protected:
  // The refusal text the dialog got, or "" when the request went out.
  std::string Run(std::unique_ptr<ClosePositionField> order, int mode) {
    const size_t before = m_dialog.received.size();
    m_check.OnCloseOrder(std::move(order), mode, m_dialog.handle);
    Pump();
    if (m_dialog.received.size() == before) return "";
    EXPECT_EQ(m_dialog.received.back().message, UM_CloseOrderRefused);
    return m_dialog.received.back().As<Kelvo_String>()->c_str();
  }

  Window m_dialog;
  CloseOrderCheck m_check{m_virtual, m_services};
};

TEST_F(CloseOrderTest, RefusalsComeInTheirOrderAndFrozenVolumeOnlyInMode1) {
  VirtualAccount& account = OperationAccount("v1", 1000);
  PositionInfo& longs = Hold(account, "cu2702", '0', 5);
  longs.FrozenVolume = 2;
  PositionInfo& shorts = Hold(account, "m2705", '1', 5);
  shorts.HedgeFrozenVolume = 1;
  struct Case {
    const char* account;
    const char* instrument;
    char direction;
    char hedge;
    int mode;
    const char* refusal;
  };
  const Case cases[] = {
      {"nobody", "cu2702", '1', '1', 1, "未找到账户"},
      {"v1", "cu2702", '0', '1', 1, "请检查持仓"},  // a buy closes shorts; there are none
      {"v1", "cu2702", '1', '1', 1, "投机持仓存在冻结,请先将投机持仓挂单撤单,再进行平仓"},
      {"v1", "cu2702", '1', '1', 0, ""},
      {"v1", "cu2702", '1', '3', 1, ""},  // only the speculation part is frozen
      {"v1", "m2705", '0', '3', 1, "套保持仓存在冻结,请先将套保持仓挂单撤单,再进行平仓"},
      {"v1", "m2705", '0', '3', 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(Close(c.account, c.instrument, c.direction, '1', c.hedge), c.mode), c.refusal)
        << c.account << " " << c.instrument << " mode " << c.mode;
  }
  // What went out: the whole volume, a request id each.
  ASSERT_EQ(m_services.sent.size(), 3u);
  EXPECT_EQ(m_services.sent[0].Volume, 7);
  EXPECT_EQ(m_services.sentIds, (std::vector<int>{101, 102, 103}));
}

TEST_F(CloseOrderTest, ExchangesThatSplitClosesGetTodayOrYesterdayByThePartClosed) {
  VirtualAccount& account = OperationAccount("v1", 1000);
  PositionInfo& cu = Hold(account, "cu2702", '0', 5);  // SHFE
  PositionInfo& sc = Hold(account, "sc2702", '0', 5);  // "shfe" in lower case
  Hold(account, "m2705", '0', 5);                      // DCE
  struct Case {
    PositionInfo* position;
    int specToday;
    int hedgeVolume;
    int hedgeToday;
    char offset;
    char hedge;
    char sent;
  };
  const Case cases[] = {
      {&cu, 5, 0, 0, '1', '1', '3'},  // all of it today
      {&cu, 3, 0, 0, '1', '1', '4'},  // some of yesterday's
      {&sc, 3, 0, 0, '1', '1', '4'},
      {&cu, 5, 4, 0, '1', '1', '3'},  // yesterday's volume is hedge volume: a speculation close is today's
      {&cu, 5, 4, 0, '1', '3', '4'},
      {&cu, 5, 4, 4, '1', '3', '3'},
      {&cu, 3, 0, 0, '3', '1', '3'},  // a flag from the dialog stays
      {&cu, 5, 0, 0, '4', '1', '4'},
  };
  for (const Case& c : cases) {
    c.position->SpecVolume = 5;
    c.position->TodayVolume = c.specToday;
    c.position->HedgeVolume = c.hedgeVolume;
    c.position->HedgeTodayVolume = c.hedgeToday;
    m_services.sent.clear();
    ASSERT_EQ(Run(Close("v1", c.position->InstrumentID, '1', c.offset, c.hedge), 0), "");
    ASSERT_EQ(m_services.sent.size(), 1u);
    EXPECT_EQ(m_services.sent[0].CombOffsetFlag, c.sent) << c.position->InstrumentID << " today " << c.specToday;
  }
  m_services.sent.clear();
  ASSERT_EQ(Run(Close("v1", "m2705", '1', '1', '1'), 0), "");
  EXPECT_EQ(m_services.sent[0].CombOffsetFlag, '1');
}

TEST_F(CloseOrderTest, ADisconnectedWrapperRefusesInsteadOfLosingTheRequest) {
  VirtualAccount& account = OperationAccount("v1", 1000);
  Hold(account, "m2705", '0', 5);
  m_services.loggedIn = false;
  EXPECT_EQ(Run(Close("v1", "m2705", '1'), 1), "与服务器连接断开");
  EXPECT_TRUE(m_services.sent.empty());
  m_services.loggedIn = true;
  m_services.sendResult = -1;
  EXPECT_EQ(Run(Close("v1", "m2705", '1'), 1), "与服务器连接断开");
  // The refusal reaches nobody when the dialog has gone; its text is freed.
  m_dialog.Close();
  m_check.OnCloseOrder(Close("nobody", "m2705", '1'), 1, m_dialog.handle);
}

}  // namespace
}  // namespace quotechecks
