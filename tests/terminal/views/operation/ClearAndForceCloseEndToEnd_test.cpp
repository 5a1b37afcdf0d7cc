// Clearing an account through the clear-positions dialog and one forced
// close through the force-close dialog, end to end: the real session and
// client library, the cache centre and the data manager, the scripted risk
// server on loopback serving an SHFE position with lots opened today.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationObjects.h"
#include "CClearPosConfirmDlg.h"
#include "CForceCloseDlg.h"
#include "CKelvoReportRecord.h"
#include "CKelvoReportRecordItem.h"
#include "CKelvoReportRecords.h"
#include "DataManagerAccountQueue.h"
#include "InstrumentManager.h"
#include "InstrumentTestSupport.h"
#include "KelvoPrompt.h"
#include "OperationViewTestSupport.h"
#include "RiskServerSessionSupport.h"
#include "ServerCloseRequests.h"
#include "WndMessageLog.h"

using namespace operationtest;

namespace {

// v1 holds 5 lots of rb2410 long, 2 of them opened today, and 3 of m2409 short.
const char* const kBook =
    "user risk01 pass01\n"
    "position InvestorID=v1 ProductID=rb InstrumentID=rb2410 HedgeFlag=1 Direction=0 Volume=5 todayvol=2 "
    "Margin=18000 priceByVol=3600 price=3600\n"
    "position InvestorID=v1 ProductID=m InstrumentID=m2409 HedgeFlag=1 Direction=1 Volume=3 "
    "Margin=3000 priceByVol=3300 price=3300\n"
    "money AccountID=v1 PreBalance=300000 CurrMargin=21000 Available=279000\n";

using Sent = ReceivedClose;

class ClearEndToEndTest : public OperationViewTest {
 protected:
  void SetUp() override {
    OperationViewTest::SetUp();
    SetWndMessageLog(m_log.get());
    m_instruments = std::make_unique<InstrumentManager>(nullptr, m_log.get(), &m_publicData);
    m_instruments->AddInstrument(MakeFutures("rb2410", "rb", "SHFE"));
    m_instruments->AddInstrument(MakeFutures("m2409", "m", "DCE"));
    SetApplicationObjects(m_instruments.get(), &m_publicData, nullptr);
    std::string error;
    ASSERT_TRUE(m_session.StartWithDataManager(m_log.get(), kBook, &m_publicData, m_instruments.get(), m_dm, &error))
        << error;
    m_engine = std::make_unique<DataManagerAccountQueue>(m_dm.get());
    AddAccount("v1");
    // The pane hands its copy of v1 to the engine as it starts.
    MakeView([this](VirtualAccountViewContext& context) {
      context.monitorApi = m_session.Api();
      context.cacheCenter = GetAppCacheCenter();
      context.instruments = m_instruments.get();
      context.queue = m_engine.get();
    });
    m_session.Api()->RegisterWnd(m_view->GetWnd(), SlotVirtualAccountView);
    m_view->SetPrompt(&m_prompt);
    // The start-up's position query gives the engine the book's positions.
    ASSERT_TRUE(m_session.QueryOperationAccounts());
    ASSERT_TRUE(RunUntil([this] {
      VirtualAccount* held = m_dm->GetVirAccounts()->GetVirtualAccount("v1");
      return held != nullptr && held->positions.size() == 2;
    }));
  }
  void TearDown() override {
    m_view.reset();
    m_dm.reset();
    m_session.Stop();
    SetApplicationObjects(nullptr, nullptr, nullptr);
    SetWndMessageLog(nullptr);
    OperationViewTest::TearDown();
  }
  template <class Done>
  bool RunUntil(Done done) {
    return m_session.RunUntil(*m_dm, done);
  }
  void RunQueued() {
    while (std::unique_ptr<AdmMsg> message = m_dm->TakeQueued()) m_dm->Dispatch(*message);
  }
  std::vector<Sent> Closes() { return ReceivedCloses(m_session.Server()); }
  std::unique_ptr<CForceCloseDlg> ForceCloseDialog(const ForceClosePresets& presets) {
    CForceCloseDlg::Services services;
    services.accounts = m_accounts.get();
    services.instruments = m_instruments.get();
    services.systemConfig = m_system.get();
    services.log = m_log.get();
    services.queue = m_engine.get();
    auto dialog = std::make_unique<CForceCloseDlg>(services, m_prompt);
    dialog->SetPresets(presets);
    dialog->OnInitDialog();
    return dialog;
  }

  std::unique_ptr<InstrumentManager> m_instruments;
  riskserversession::RiskServerSession m_session;
  std::unique_ptr<DataManager> m_dm;
  std::unique_ptr<DataManagerAccountQueue> m_engine;
  ScriptedPrompt m_prompt;
};

}  // namespace

TEST_F(ClearEndToEndTest, AClearArrivesSplitAndAForcedCloseWithTheEnginesOffset) {
  CClearPosConfirmDlg clear(*m_accounts, *m_view, m_prompt);
  clear.OnInitDialog();
  clear.GetGrid().GetRecords()->GetAt(0)->GetItem(0)->SetChecked(true);
  clear.OnOK();
  ASSERT_TRUE(RunUntil([this] { return m_session.Server().Count(kMsgClosePosition) >= 3; }));
  RunQueued();
  WndSystem::Queue().Pump();

  // 平多 平仓 of all 5 lots: the engine names yesterday's, as the part has yesterday's lots.
  ForceClosePresets presets;
  presets.accountId = "v1";
  presets.instrumentId = "rb2410";
  presets.direction = '0';
  presets.offset = '1';
  presets.volume = 5;
  std::unique_ptr<CForceCloseDlg> dialog = ForceCloseDialog(presets);
  ASSERT_TRUE(dialog->SetPriceText("3590"));
  dialog->OnOrderButton();
  ASSERT_TRUE(RunUntil([this] { return m_session.Server().Count(kMsgClosePosition) >= 4; }));
  // The hedge clear found no hedge lots: nothing between the clear's three and the forced close.
  EXPECT_EQ(Closes(), (std::vector<Sent>{{"rb2410", '1', 3, '4', '1', 0},
                                         {"rb2410", '1', 2, '3', '1', 0},
                                         {"m2409", '0', 3, '1', '1', 0},
                                         {"rb2410", '1', 5, '4', '1', 3590}}));
  EXPECT_EQ(m_prompt.GetAsked().size(), 2u) << "the two questions of the clear, no box";
}

TEST_F(ClearEndToEndTest, TheEnginesRefusalReachesTheOpenDialogAndOneAfterItEndedIsFreed) {
  // v1 holds m2409 short only: closing a long m2409 is refused.
  ForceClosePresets presets;
  presets.accountId = "v1";
  presets.instrumentId = "m2409";
  std::unique_ptr<CForceCloseDlg> dialog = ForceCloseDialog(presets);
  dialog->OnOrderButton();
  ASSERT_TRUE(RunUntil([this] { return !m_prompt.GetAsked().empty(); }));
  EXPECT_EQ(m_prompt.GetAsked()[0].text, "请检查持仓");

  // The same refusal for a dialog that has ended: the engine's post fails and it frees the text.
  dialog->OnOrderButton();
  dialog.reset();
  RunQueued();
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_prompt.GetAsked().size(), 1u);
  EXPECT_EQ(LogCount("<error> Msg fail [0x000004cc]"), 1);
  EXPECT_EQ(m_session.Server().Count(kMsgClosePosition), 0u);
}
