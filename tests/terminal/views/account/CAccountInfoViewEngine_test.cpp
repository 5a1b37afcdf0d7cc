// The positions pane over the real data manager's queue: the pane names its
// window and its operation account, and the data manager's snapshot of that
// account comes back as the pane's rows. The data manager's messages are run
// on the test's thread.
#include "CAccountInfoViewTestSupport.h"
#include "DataManager.h"
#include "DataManagerAccountInfoQueue.h"

namespace infotest {
namespace {

class AccountInfoEngineTest : public AccountInfoViewTest {
 protected:
  void SetUp() override {
    AccountInfoViewTest::SetUp();
    m_dm = std::make_unique<DataManager>();
    m_dm->Init(nullptr, m_log.get(), &m_public, m_instruments.get());
    m_dmQueue = std::make_unique<DataManagerAccountInfoQueue>(m_dm.get());
  }
  void TearDown() override {
    m_view.reset();
    m_dmQueue.reset();
    m_dm.reset();
    AccountInfoViewTest::TearDown();
  }
  void RunDataManager() {
    while (std::unique_ptr<AdmMsg> message = m_dm->TakeQueued()) m_dm->Dispatch(*message);
  }

  std::unique_ptr<DataManager> m_dm;
  std::unique_ptr<DataManagerAccountInfoQueue> m_dmQueue;
};

TEST_F(AccountInfoEngineTest, TheShownOperationAccountsSnapshotComesBackAsItsRows) {
  VirtualAccount* shown = AddOperation("8001");
  // The risk engine's own copy of the account, as the operation-account pane hands it over.
  auto copy = std::make_unique<VirtualAccount>(m_instruments.get(), m_log.get());
  copy->accountId = "8001";
  copy->AddPosition(MakePosition("8001", {.instrument = "rb2405", .speculation = 2}).release());
  copy->AddPosition(MakePosition("8001", {.instrument = "cu2406", .direction = '1', .hedge = 1}).release());
  m_dm->VirAccToQueue(std::move(copy));
  MakeView([this](AccountInfoViewContext& context) { context.queue = m_dmQueue.get(); });
  Show(shown);
  RunDataManager();
  WndSystem::Queue().Pump();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"rb2405 买", "cu2406 卖"}));
  ASSERT_NE(m_view->GetSnapshot(), nullptr);
  EXPECT_EQ(m_view->GetSnapshot()->Positions.size(), 2u);

  // A fund account shown from now on: the engine sends no snapshot.
  Show(AddFund("9001"));
  RunDataManager();
  EXPECT_EQ(WndSystem::Queue().GetPendingCount(), 0u);
  EXPECT_EQ(RowCount(), 0);
}

}  // namespace
}  // namespace infotest
