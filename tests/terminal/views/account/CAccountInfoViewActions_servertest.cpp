// The positions pane's 强平 end to end: the scripted risk server serves an
// operation account's SHFE position of 10 lots, 4 of them opened today; the
// real client library, the risk-monitor wrapper, the cache centre and the data
// manager bring the engine's snapshot of the account into the pane; its close
// requests reach the server as the wire carries them. With the server gone
// the pane says the link is down and nothing goes.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CAccountInfoViewTestSupport.h"
#include "DataManagerAccountInfoQueue.h"
#include "KelvoPrompt.h"
#include "RiskServerSessionSupport.h"

namespace infotest {
namespace {

constexpr uint32_t kMsgClosePosition = 0x40008;

const char kBook[] =
    "user demo demo priority=0 OrderRight=0\n"
    "position InvestorID=91001 ProductID=rb InstrumentID=rb2405 HedgeFlag=1 Direction=0 Volume=10 Margin=35000 "
    "priceByVol=3500 price=3500 todayvol=4\n"
    "money AccountID=91001 PreBalance=500000 CurrMargin=35000 Available=465000\n";

class AccountInfoActionsServerTest : public AccountInfoViewTest {
 protected:
  void SetUp() override {
    AccountInfoViewTest::SetUp();
    m_account = AddOperation("91001");
    std::string error;
    ASSERT_TRUE(m_session.StartWithDataManager(m_log.get(), kBook, &m_public, m_instruments.get(), m_dm, &error))
        << error;
    // The engine's copy of the account, as the operation-account pane hands it over at its start.
    auto copy = std::make_unique<VirtualAccount>(m_instruments.get(), m_log.get());
    copy->CopyFrom(*m_account);
    m_dm->VirAccToQueue(std::move(copy));
    m_infoQueue = std::make_unique<DataManagerAccountInfoQueue>(m_dm.get());
    MakeView([&](AccountInfoViewContext& context) {
      context.queue = m_infoQueue.get();
      context.monitorApi = m_session.Api();
      context.cacheCenter = GetAppCacheCenter();
    });
    m_view->SetPrompt(&m_prompt);
    ASSERT_TRUE(m_session.QueryOperationAccounts());
    ASSERT_TRUE(m_session.RunUntil(*m_dm, [this] {
      VirtualAccount* held = m_dm->GetVirAccounts()->GetVirtualAccount("91001");
      return held != nullptr && held->FindPosition("rb2405", '0') != nullptr;
    }));
    // Shown as its pane shows it: the engine's snapshot gives the row.
    Show(m_account);
    ASSERT_TRUE(m_session.RunUntil(*m_dm, [this] { return RowCount() == 1; }));
    ClickRow(0);
  }
  void TearDown() override {
    m_view.reset();
    m_infoQueue.reset();
    m_dm.reset();
    m_session.Stop();
    AccountInfoViewTest::TearDown();
  }

  // What the server received of close requests.
  std::vector<riskpeer::Frame> ReceivedCloses() {
    std::vector<riskpeer::Frame> closes;
    for (const riskpeer::Frame& frame : m_session.Server().Received())
      if (frame.header.messageId == kMsgClosePosition) closes.push_back(frame);
    return closes;
  }
  // The request as it must arrive: 88 bytes, zero but for its fields.
  static std::string Expected(int volume, char offset) {
    ClosePositionField close;
    std::memset(&close, 0, sizeof close);
    std::strcpy(close.AccountID, "91001");
    std::strcpy(close.InstrumentID, "rb2405");
    close.Direction = '1';
    close.Volume = volume;
    close.CombOffsetFlag = offset;
    close.HedgeFlag = '1';
    return std::string(reinterpret_cast<const char*>(&close), sizeof close);
  }

  riskserversession::RiskServerSession m_session;
  std::unique_ptr<DataManager> m_dm;
  std::unique_ptr<DataManagerAccountInfoQueue> m_infoQueue;
  VirtualAccount* m_account = nullptr;
  ScriptedPrompt m_prompt;
};

TEST_F(AccountInfoActionsServerTest, SevenOfTenLotsWithFourOfTodayArriveAsSixOfYesterdayThenOneOfToday) {
  EXPECT_EQ(ControlText(View::IdInstrumentBox), "rb2405");
  m_view->SetVolumeText("7");
  m_view->OnClickForceClose();
  ASSERT_EQ(m_prompt.GetAsked().size(), 1u);
  EXPECT_EQ(m_prompt.GetAsked()[0].text, View::kConfirmText);
  ASSERT_TRUE(m_session.Server().WaitFor(kMsgClosePosition, 2, 10000));
  const std::vector<riskpeer::Frame> closes = ReceivedCloses();
  ASSERT_EQ(closes.size(), 2u);
  EXPECT_EQ(closes[0].body, Expected(6, '4'));
  EXPECT_EQ(closes[1].body, Expected(1, '3'));
  EXPECT_NE(closes[0].header.requestId, closes[1].header.requestId);
}

TEST_F(AccountInfoActionsServerTest, WithTheServerGoneTheLinkIsDownAndNothingIsSent) {
  m_session.Server().Stop();
  ASSERT_TRUE(m_session.RunUntil(*m_dm, [this] { return !m_session.Api()->IsLoggedIn(); }));
  m_view->SetVolumeText("7");
  m_prompt.AddAnswer(KelvoPrompt::kYes);
  m_view->OnClickForceClose();
  ASSERT_EQ(m_prompt.GetAsked().size(), 1u);
  EXPECT_EQ(m_prompt.GetAsked()[0].text, View::kDisconnectedText);
  EXPECT_TRUE(ReceivedCloses().empty());
}

}  // namespace
}  // namespace infotest
