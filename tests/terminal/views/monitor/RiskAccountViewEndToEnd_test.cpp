// The accounts-at-risk pane behind the real risk engine and session: a
// position pushed by the scripted risk server goes through the client
// library, the wrapper's push batch and the data manager's volume-limit
// alert to a row of the pane, and the push that brings the position back
// under the limit removes the row again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ApplicationObjects.h"
#include "DataManager.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "PublicData.h"
#include "RiskAccountViewTestSupport.h"
#include "RiskServerSessionSupport.h"

namespace risktest {
namespace {

using riskserversession::OperationPosition;
using riskserversession::RiskServerSession;

class RiskAccountViewEndToEndTest : public RiskAccountViewTest {
 protected:
  void SetUp() override {
    RiskAccountViewTest::SetUp();
    m_instruments = std::make_unique<InstrumentManager>(nullptr, m_log.get(), &m_publicData);
    m_instruments->AddInstrument(MakeFutures("rb2410", "rb", "SHFE"));
    SetApplicationObjects(m_instruments.get(), &m_publicData, nullptr);
    std::string error;
    ASSERT_TRUE(m_session.StartWithDataManager(m_log.get(), "user risk01 secret\n", &m_publicData,
                                               m_instruments.get(), m_dm, &error))
        << error;
  }
  void TearDown() override {
    m_dm.reset();
    m_session.Stop();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    m_instruments.reset();
    RiskAccountViewTest::TearDown();
  }

  template <class Done>
  bool RunUntil(Done done) {
    return m_session.RunUntil(*m_dm, done);
  }

  PublicData m_publicData;
  std::unique_ptr<InstrumentManager> m_instruments;
  RiskServerSession m_session;
  std::unique_ptr<DataManager> m_dm;
};

TEST_F(RiskAccountViewEndToEndTest, APushOverTheTotalVolumeLimitShowsARowAndOneBackUnderItRemovesIt) {
  // The operation-account pane's account, limited to 10 lots in all; its
  // engine copy and notice percentages queued as that pane queues them.
  VirtualAccount* account = Operation("v1");
  account->positionVolume = 10;
  auto copy = std::make_unique<VirtualAccount>(m_instruments.get(), m_log.get());
  copy->CopyFrom(*account);
  m_dm->VirAccToQueue(std::move(copy));
  m_dm->SetGlConfigToQueue(80, 80);
  // The pane names its window to the engine (type 34) as it starts.
  MakeView([this](WndHandle wnd) { m_dm->SetRiskWndToQueue(wnd); });
  ASSERT_TRUE(RunUntil([&] { return m_dm->GetRiskWnd() == m_view->GetWnd(); }));

  ASSERT_TRUE(m_session.PushPosition(OperationPosition("v1", "rb", "rb2410", '0', 12, 43200, 3600, 3600)));
  ASSERT_TRUE(RunUntil([&] { return Rows() == 1; }));
  EXPECT_EQ(Row(0), "操作账户|v1|持仓总量达到限制: 账户持仓总量限制为10手\r\n");
  EXPECT_EQ(Cleared(m_virtualView, account), 0);

  ASSERT_TRUE(m_session.PushPosition(OperationPosition("v1", "rb", "rb2410", '0', 5, 18000, 3600, 3600)));
  ASSERT_TRUE(RunUntil([&] { return Rows() == 0; }));
  ASSERT_TRUE(RunUntil([&] { return Cleared(m_virtualView, account) == 1; }));
  EXPECT_EQ(m_dm->GetVirAccounts()->GetVirtualAccount("v1")->FindPosition("rb2410", '0')->Volume, 5);
}

}  // namespace
}  // namespace risktest
