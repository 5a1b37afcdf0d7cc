// The start-up: login and the query chain against the scripted risk server
// serving the demo book, through the client library, the wrapper and the
// cache centre.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "InstrumentInfo.h"
#include "PositionLimitState.h"
#include "RealAccount.h"
#include "StartupDialogsTestSupport.h"
#include "VirtualAccount.h"

namespace sessiontest {
namespace {

using Chain = StartupDialogsTest;

// Runs the start-up from login to the last of eight queries against the scripted server and checks
// what each answer leaves in memory. RunLogin must succeed before OpenQueryDialog, whose dialog
// sends one query, waits for its end and then sends the next. Pumping messages drives all of this,
// and request ids tie answers to steps. The other tests disturb that chain with lost links,
// failures and refused logins. This one ends with a second start that takes the instruments from
// the database.
TEST_F(Chain, TheWholeStartUpFromTheDemoBook) {
  ASSERT_EQ(RunLogin("demo", "demo"), CLoginDlg::kIdOk);
  EXPECT_EQ(m_fields.m_chRiskManager, '1');
  EXPECT_EQ(m_fields.m_chInvestManager, '1');
  EXPECT_EQ(m_fields.m_chFundManager, '0');
  EXPECT_EQ(m_fields.m_chAutoForceClose, '1');
  EXPECT_STREQ(m_publicData.ManagerRoleName.c_str(), "DemoFundManager");
  EXPECT_STREQ(m_publicData.RiskRoleName.c_str(), "DemoRiskManager");
  EXPECT_STREQ(m_publicData.InvestRoleName.c_str(), "DemoInvest");
  EXPECT_EQ(m_publicData.TradingDay, m_publicData.GetToday());
  EXPECT_NE(m_publicData.ServerTime, 0);
  EXPECT_EQ(LogCount("<App> login name:DemoFundManager-DemoRiskManager-DemoInvest"), 1);
  EXPECT_EQ(m_api->GetWnd(SlotLoginDlg), 0u);

  std::unique_ptr<QueryRun> run = OpenQueryDialog();
  EXPECT_NE(m_api->GetWnd(SlotQryInfoDlg), 0u);
  ASSERT_TRUE(PumpUntil([&] { return Ended(*run); }));
  EXPECT_EQ(run->dialog->GetResult(), CQryInfoDlg::kIdOk);
  EXPECT_EQ(m_api->GetWnd(SlotQryInfoDlg), 0u);
  // One status for each step, in the order of the queries, so a step that is repeated or skipped
  // shows up here as well.
  EXPECT_EQ(run->statuses,
            (std::vector<std::string>{"正在查合约信息...", "开始查询所有被监控账户...", "开始查询账户分组...",
                                      "开始查询账户状态...", "开始查询账户资金...", "开始查询持仓限制...",
                                      "开始查询用户撤单限制...", "开始查询账户全局配置"}));

  // One query at a time, in order, with the bodies the server reads.
  EXPECT_EQ(ChainQueriesReceived(), ChainQueries());
  // The expected body size for each step, in chain order.
  const size_t sizes[] = {408, 24, 16, 16, 16, 55, 55, 24};
  for (size_t step = 0; step < ChainQueries().size(); ++step) {
    const riskpeer::Frame frame = Frames(ChainQueries()[step]).at(0);
    EXPECT_EQ(frame.body.size(), sizes[step]) << step;
    EXPECT_EQ(static_cast<int>(frame.header.requestId), run->dialog->GetStepRequestId(static_cast<int>(step)));
    // The 16-byte bodies carry the user id padded with zero bytes, here "demo" and twelve zeros.
    // The other bodies are compared with zeros alone.
    const std::string text = sizes[step] == 16 ? "demo" : "";
    // In step 0 only the first 400 of the 408 bytes are compared; the last 8 are left open.
    const size_t zeros = step == 0 ? 400 : sizes[step];
    EXPECT_EQ(frame.body.substr(0, zeros), text + std::string(zeros - text.size(), '\0')) << step;
  }

  // Instruments, with their formats, delivery dates and linked options, saved.
  ASSERT_EQ(m_instruments->GetCount(), 6);
  const InstrumentInfo* index = m_instruments->FindInstrument("IF2403");
  ASSERT_NE(index, nullptr);
  EXPECT_STREQ(index->PriceFormat, "%.1f");
  EXPECT_EQ(index->StartDeliveryDate, 20240315);
  EXPECT_EQ(index->EndDeliveryDate, 20240315);
  EXPECT_STREQ(m_instruments->FindInstrument("rb2405")->PriceFormat, "%.0f");
  const InstrumentInfo* call = m_instruments->FindInstrument("m2405-C-3000");
  const InstrumentInfo* put = m_instruments->FindInstrument("m2405-P-3000");
  ASSERT_NE(call, nullptr);
  ASSERT_NE(put, nullptr);
  EXPECT_TRUE(call->IsOption());
  EXPECT_EQ(call->OPDirect, '1');
  EXPECT_EQ(put->OPDirect, '2');
  EXPECT_EQ(call->StartDeliveryDate, 20240409);
  EXPECT_EQ(put->EndDeliveryDate, 20240408);
  // Compares pointers: an option must refer to the entry for m2405 in the catalogue itself, not to
  // a copy of it.
  EXPECT_EQ(call->Underlying, m_instruments->FindInstrument("m2405"));
  EXPECT_EQ(put->Underlying, m_instruments->FindInstrument("m2405"));

  // Accounts with their groups, statuses, amounts and limits.
  EXPECT_EQ(m_realAccounts->GetAccountCount(), 3);
  ASSERT_EQ(m_virtualAccounts->GetAccountCount(), 1);
  // Fund accounts are found by account and broker id together, the operation account further down
  // by its id alone.
  RealAccount* fund1 = m_realAccounts->GetRealAccount("80001", "9999");
  RealAccount* fund3 = m_realAccounts->GetRealAccount("80003", "9999");
  ASSERT_NE(fund1, nullptr);
  ASSERT_NE(fund3, nullptr);
  EXPECT_STREQ(fund1->accountName.c_str(), "DemoFund1");
  ASSERT_EQ(fund1->GetGroupLinks().size(), 1u);
  EXPECT_EQ(fund1->GetGroupLinks()[0]->groupId, 1);
  EXPECT_STREQ(fund1->GetGroupLinks()[0]->groupName.c_str(), "Metals");
  EXPECT_EQ(fund3->accountStatus, '1');
  EXPECT_DOUBLE_EQ(fund1->amountValues.frzamo, 1000);
  EXPECT_DOUBLE_EQ(fund1->amountValues.oriamo, 1000000);
  EXPECT_EQ(fund1->amountValues.shar, 1000000);
  EXPECT_DOUBLE_EQ(fund1->amountValues.reser2, 2);
  EXPECT_EQ(fund1->positionVolume, 500);
  EXPECT_EQ(fund1->cancelTimes, 450);
  VirtualAccount* operation = m_virtualAccounts->GetVirtualAccount("90001");
  ASSERT_NE(operation, nullptr);
  EXPECT_STREQ(operation->alias.c_str(), "oper1");
  EXPECT_STREQ(operation->investorName.c_str(), "DemoOperation1");
  EXPECT_EQ(operation->groupId, 3);
  EXPECT_STREQ(operation->groupName.c_str(), "Traders");
  EXPECT_EQ(operation->openStatus, '0');
  EXPECT_EQ(operation->shares, 300000);
  ASSERT_EQ(operation->positionLimits.size(), 2u);  // the fund account's row is dropped
  EXPECT_STREQ(operation->positionLimits[0]->ProductID, "rb");
  EXPECT_EQ(operation->positionLimits[0]->VolumeLimit, 100);
  EXPECT_DOUBLE_EQ(operation->positionLimits[1]->MarginLimit, 200000);
  EXPECT_EQ(operation->cancelLimit, 400);
  EXPECT_EQ(operation->positionVolume, 200);
  EXPECT_DOUBLE_EQ(operation->positionBalance, 1000000);
  EXPECT_EQ(operation->cancelTimes, 300);
  EXPECT_DOUBLE_EQ(operation->append, 0.5);
  EXPECT_DOUBLE_EQ(operation->forceClose, 0.3);
  EXPECT_EQ(m_publicData.VirtualRiskKind, '3');  // the fund row's empty risk type leaves it
  EXPECT_STREQ(m_publicData.GroupNames.at(2).c_str(), "Index");
  EXPECT_EQ(LogCount("<App>[RSPGroup] RealAccount[BR:9999  Account:80001 AccountName:DemoFund1] Belongs to "
                     "[GruopID:1  GroupName:Metals GroupNickName:]"),
            1);
  EXPECT_EQ(LogCount("<App> [RSPGroup] VirtaulAccount[Account:90001][GroupID:3][GroupName:Traders]"), 1);

  // A second start the same day reads the saved catalogue and skips step 0.
  run.reset();
  // Without this the queries of the first start would be counted again below.
  m_server.ClearReceived();
  m_virtualAccounts->DeleteAllAccounts();
  m_realAccounts->DeleteAllAccounts();
  // The new manager starts empty, so whatever it holds later came from the database or the server,
  // and the received queries rule out the server.
  m_instruments = std::make_unique<InstrumentManager>(m_db.get(), m_log.get(), &m_publicData);
  // The application still points to the manager just destroyed, so the new one has to be set
  // before a dialog opens.
  SetApplicationObjects(m_instruments.get(), &m_publicData, nullptr);
  std::unique_ptr<QueryRun> again = OpenQueryDialog();
  ASSERT_FALSE(again->statuses.empty());
  EXPECT_EQ(again->statuses[0], "正在查账户信息...");
  ASSERT_TRUE(PumpUntil([&] { return Ended(*again); }));
  EXPECT_EQ(again->dialog->GetResult(), CQryInfoDlg::kIdOk);
  // The expected list starts at the second query, as the instruments were not asked for again.
  EXPECT_EQ(ChainQueriesReceived(),
            std::vector<uint32_t>(ChainQueries().begin() + 1, ChainQueries().end()));
  EXPECT_EQ(m_instruments->GetCount(), 6);
  // The link from option to underlying has to be rebuilt after loading, since a pointer from the
  // first start would be of no use in the new catalogue.
  EXPECT_EQ(m_instruments->FindInstrument("m2405-P-3000")->Underlying, m_instruments->FindInstrument("m2405"));
}

// A reconnection while one step's answer is held: the server closes its
// clients once the query came; the client library reconnects, the dialog logs
// in again with the stored credentials and sends that step again with a new
// id; the late answer of the first id comes before the new one and is dropped.
struct HeldStep {
  // Index into ChainQueries, and the step whose first answer is held back.
  int step;
  // Names the record kind in the demo book and is also what PrintTo prints for the parameter.
  const char* kind;
  // Size in bytes of one record of that kind, used to cut the answer into frames.
  uint32_t size;
  // A printf format, as is endWarning. Both take the current request id first and the late one
  // second.
  const char* rowWarning;
  const char* endWarning;
  // The status expected directly after the re-login message, when the step is sent again.
  const char* status;
};

// GoogleTest finds this by its name and argument type and prints the kind in place of the raw
// bytes of the struct.
void PrintTo(const HeldStep& held, std::ostream* out) { *out << held.kind; }

class ReconnectDuringStep : public StartupDialogsTest, public ::testing::WithParamInterface<HeldStep> {};

TEST_P(ReconnectDuringStep, OnlyThatStepIsSentAgainAndTheLateAnswerIsDropped) {
  const HeldStep held = GetParam();
  const uint32_t query = ChainQueries()[static_cast<size_t>(held.step)];
  struct Hold {
    std::mutex lock;
    int calls = 0;
    riskpeer::Frame first;
  };
  // The handler stays with m_server after the test body has returned, so the state is shared and
  // not a local captured by reference.
  auto hold = std::make_shared<Hold>();
  const std::vector<std::string> records = m_book.Records(held.kind);
  const uint32_t size = held.size;
  m_server.OnRequest(query, [this, hold, records, size, step = held.step](const riskpeer::Frame& request) {
    std::lock_guard<std::mutex> guard(hold->lock);
    // The first query is kept and answered with nothing, or with rows that have no end, so the
    // step stays open until the link is dropped.
    if (++hold->calls == 1) {
      hold->first = request;
      SignalRequest();
      std::vector<riskpeer::Frame> partial;
      if (step == CQryInfoDlg::StepAccountStatuses) {
        // Rows without their end: a fund account's and the operation account's.
        for (const char* row : {"80003", "90001"}) {
          AccountStatusField status{};
          std::strcpy(status.InvestorID, row);
          // Ids starting with 8 are fund accounts and need their broker id; the operation account
          // 90001 is sent without one.
          if (row[0] == '8') {
            std::strcpy(status.BrokerID, "9999");
          }
          status.Status = '1';
          riskpeer::Frame frame = riskpeer::AnswerFrames(request, {riskpeer::Bytes(status)}, size)[0];
          // Cleared so that these rows do not finish the step.
          frame.header.isLast = 0;
          partial.push_back(frame);
        }
      }
      return partial;
    }
    // Built from the first request, so these frames carry the old id. They go out ahead of the
    // fresh ones, and the dialog has to drop them while it waits for the new id.
    std::vector<riskpeer::Frame> answer = riskpeer::AnswerFrames(hold->first, records, size);
    std::vector<std::string> fresh = records;
    // The fresh answer differs from the book's records here, so accepted late rows would leave
    // visible traces in the accounts.
    if (step == CQryInfoDlg::StepAccountStatuses) {
      AccountStatusField status{};
      std::strcpy(status.InvestorID, "80001");
      std::strcpy(status.BrokerID, "9999");
      status.Status = '0';
      fresh = {riskpeer::Bytes(status)};
    }
    for (const riskpeer::Frame& frame : riskpeer::AnswerFrames(request, fresh, size)) answer.push_back(frame);
    return answer;
  });

  ASSERT_EQ(RunLogin("demo", "demo"), CLoginDlg::kIdOk);
  std::unique_ptr<QueryRun> run = OpenQueryDialog();
  ASSERT_TRUE(PumpUntilSignalled());
  // Read before the link is dropped, because sending the step again replaces its id.
  const int firstId = run->dialog->GetStepRequestId(held.step);
  if (held.step == CQryInfoDlg::StepAccountStatuses) {
    // Makes sure the partial rows were taken in before the link goes. The row for 80003 was sent
    // ahead of this one, so it has been handled too.
    ASSERT_TRUE(PumpUntil([&] { return m_virtualAccounts->GetVirtualAccount("90001")->openStatus == '1'; }));
  }
  m_server.CloseClients();
  // The limit is longer than usual, as the client library has to reconnect before the chain can go
  // on.
  ASSERT_TRUE(PumpUntil([&] { return Ended(*run); }, 20000));
  EXPECT_EQ(run->dialog->GetResult(), CQryInfoDlg::kIdOk);

  const std::vector<riskpeer::Frame> logins = Frames(MsgLogin);
  ASSERT_EQ(logins.size(), 2u);
  ReqUserLoginField again{};
  std::memcpy(&again, logins[1].body.data(), sizeof again);
  EXPECT_STREQ(again.UserID, "demo");
  EXPECT_STREQ(again.Password, "demo");
  EXPECT_EQ(LogCount("<App> <CQryInfoDlg> Recive Front Connect"), 1);
  EXPECT_EQ(LogCount("<App> [QryInfoDlg] Network connection is broken"), 1);

  std::vector<uint32_t> expected = ChainQueries();
  // The repeated query goes in directly after its first sending. For step 3 the expected order is
  // 0, 1, 2, 3, 3, 4 and so on.
  expected.insert(expected.begin() + held.step + 1, query);
  EXPECT_EQ(ChainQueriesReceived(), expected);
  const int secondId = run->dialog->GetStepRequestId(held.step);
  EXPECT_NE(secondId, firstId);
  EXPECT_EQ(static_cast<int>(Frames(query).at(1).header.requestId), secondId);
  char warning[160];
  std::snprintf(warning, sizeof warning, held.rowWarning, secondId, firstId);
  // A late answer can hold several rows, each with its own warning, but only one end, hence "at
  // least one" here and exactly one below.
  EXPECT_GE(LogCount(warning), 1) << warning;
  std::snprintf(warning, sizeof warning, held.endWarning, secondId, firstId);
  EXPECT_EQ(LogCount(warning), 1) << warning;
  const auto relogin = std::find(run->statuses.begin(), run->statuses.end(), "已连接，正在重新登陆...");
  ASSERT_NE(relogin, run->statuses.end());
  // Guards the dereference below in case the re-login was the last status.
  ASSERT_NE(relogin + 1, run->statuses.end());
  EXPECT_EQ(*(relogin + 1), held.status);
  EXPECT_FALSE(run->dialog->IsExitShown());

  // The book's counts, so the repeated step has added no account twice.
  EXPECT_EQ(m_realAccounts->GetAccountCount(), 3);
  EXPECT_EQ(m_virtualAccounts->GetAccountCount(), 1);
  // The partial row had set 80003 to '1', and the book's late answer would set it to '1' again. It
  // ends at '0' only if the reset took place and the late rows were dropped.
  if (held.step == CQryInfoDlg::StepAccountStatuses) {
    // Only the fund accounts' statuses were reset; the new answer names 80001 alone.
    EXPECT_EQ(m_realAccounts->GetRealAccount("80003", "9999")->accountStatus, '0');
    // The opposite case: the partial row's '1' must survive, while the book's late answer would
    // have put '0' here.
    EXPECT_EQ(m_virtualAccounts->GetVirtualAccount("90001")->openStatus, '1');
  }
}

// Holds an early, a middle and the last step. The warning texts differ in spacing and wording from
// step to step and must match the log exactly. The lambda names each test after its step number.
INSTANTIATE_TEST_SUITE_P(
    Steps, ReconnectDuringStep,
    ::testing::Values(
        HeldStep{CQryInfoDlg::StepInvestors, "investor", sizeof(InvestorField),
                 "<Warn> OnReciveQryInvestor RequestID Not equal [%d][%d]",
                 "<Warn>OnReciveQryInvestorFinish RequestID Not equal [%d][%d]", "正在查账户信息..."},
        HeldStep{CQryInfoDlg::StepAccountStatuses, "accountstatus", sizeof(AccountStatusField),
                 "<Warn> OnReciveQryAccountStatus RequestID Not equal [%d][%d]",
                 "<Warn> OnReciveQryAccountStatusFinish RequestID Not equal [%d][%d]", "开始查询账户状态..."},
        HeldStep{CQryInfoDlg::StepGlobalConfig, "globalconfig", sizeof(AccountGlobleConfigField),
                 "<Warn>OnReciveQryAccountGlobleConfig RequestID Not equal [%d][%d]",
                 "<Warn>CQryInfoDlg::OnReciveQryAccountGlobleConfigFinish RequestID Not equal [%d][%d]",
                 "开始查询账户全局配置"}),
    [](const ::testing::TestParamInfo<HeldStep>& info) { return std::to_string(info.param.step); });

TEST_F(Chain, ALoginAnswerWithoutAReloginChangesNothing) {
  ASSERT_EQ(RunLogin("demo", "demo"), CLoginDlg::kIdOk);
  std::unique_ptr<QueryRun> run = OpenQueryDialog();
  // As when the dialog registered between the wrapper's posts of the start-up's login.
  m_center->PostToQueue(run->dialog->GetHandle(), UM_RspUserLoginSuccess, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Ended(*run); }));
  EXPECT_EQ(run->dialog->GetResult(), CQryInfoDlg::kIdOk);
  EXPECT_EQ(ChainQueriesReceived(), ChainQueries());
  // At least the one posted here; the login's own may have come as well.
  EXPECT_GE(LogCount("<App> [QryInfoDlg] login answer without a re-login, ignored"), 1);
}

TEST_F(Chain, AfterAnInstrumentFailureRetryCompletesTheChain) {
  ASSERT_EQ(RunLogin("demo", "demo"), CLoginDlg::kIdOk);
  std::unique_ptr<QueryRun> run = OpenQueryDialog();
  // The failure comes first; the server's rows and end follow it.
  RspInfoField error{};
  error.ErrorID = 9;
  // Calls the wrapper's callback directly with the id of the running step, so that the dialog
  // takes the failure as its own.
  m_api->OnRspQryInstrument(nullptr, &error, run->dialog->GetStepRequestId(0), false);
  ASSERT_TRUE(PumpUntil([&] { return run->dialog->IsRetryShown(); }));
  EXPECT_EQ(run->dialog->GetStatus(), "查询所有合约失败");
  EXPECT_TRUE(run->dialog->IsExitShown());
  EXPECT_GT(m_instruments->GetCount(), 0);  // kept, but not saved
  // A temporary manager on the same database finds no saved catalogue, so a failed step must not
  // store its partial result. The same call succeeds at the end of the test.
  EXPECT_FALSE(InstrumentManager(m_db.get(), m_log.get(), &m_publicData).LoadInstrumentCache());
  // The chain stops at the failed step although the server's answer to it was complete.
  EXPECT_EQ(ChainQueriesReceived(), std::vector<uint32_t>{MsgInstruments});

  run->dialog->OnRetry();
  EXPECT_FALSE(run->dialog->IsRetryShown());
  EXPECT_EQ(run->dialog->GetStatus(), "正在查合约信息...");
  ASSERT_TRUE(PumpUntil([&] { return Ended(*run); }));
  EXPECT_EQ(run->dialog->GetResult(), CQryInfoDlg::kIdOk);
  // The rows kept from the failed attempt are not doubled when the retry delivers them again.
  EXPECT_EQ(m_instruments->GetCount(), 6);
  EXPECT_EQ(Frames(MsgInstruments).size(), 2u);
  EXPECT_TRUE(InstrumentManager(m_db.get(), m_log.get(), &m_publicData).LoadInstrumentCache());
}

// A failure is matched by its request id as the rows and ends are: one of
// an older request (a step sent again after a lost link) changes nothing.
TEST_F(Chain, AFailureOfAnotherRequestIsIgnored) {
  ASSERT_EQ(RunLogin("demo", "demo"), CLoginDlg::kIdOk);
  std::unique_ptr<QueryRun> run = OpenQueryDialog();
  // An id taken from the API for no query at all, so it matches none of the steps.
  const int older = m_api->GetRequestID();
  RspInfoField error{};
  error.ErrorID = 9;
  // One failure each for instruments, cancel limits and global configuration, so a later step is
  // tested as well as the running one.
  m_api->OnRspQryInstrument(nullptr, &error, older, false);
  m_api->OnRspQryCancelLimit(nullptr, &error, older, false);
  m_api->OnRspQryAccountGlobleConfig(nullptr, &error, older, false);
  ASSERT_TRUE(PumpUntil([&] { return Ended(*run); }));
  EXPECT_EQ(run->dialog->GetResult(), CQryInfoDlg::kIdOk);
  for (const char* failure : {"查询所有合约失败", "查询账户撤单限制失败", "查询全局配置失败"})
    EXPECT_EQ(std::count(run->statuses.begin(), run->statuses.end(), failure), 0) << failure;
  char warning[160];
  // The current id comes first and the ignored one second, as in the warnings for late rows.
  std::snprintf(warning, sizeof warning, "<Warn>OnReciveQryInstrument RequestID Not equal [%d][%d]",
                run->dialog->GetStepRequestId(CQryInfoDlg::StepInstruments), older);
  EXPECT_EQ(LogCount(warning), 1) << warning;
  EXPECT_EQ(ChainQueriesReceived(), ChainQueries());
}

TEST_F(Chain, AfterAnInstrumentFailureExitEndsWithCancel) {
  ASSERT_EQ(RunLogin("demo", "demo"), CLoginDlg::kIdOk);
  std::unique_ptr<QueryRun> run = OpenQueryDialog();
  // No error block is passed here, and the missing row alone is enough to count as a failure.
  m_api->OnRspQryInstrument(nullptr, nullptr, run->dialog->GetStepRequestId(0), false);
  ASSERT_TRUE(PumpUntil([&] { return run->dialog->IsExitShown(); }));
  run->dialog->OnExit();
  EXPECT_EQ(run->dialog->GetResult(), CQryInfoDlg::kIdCancel);
  // Leaving sends nothing more; the instrument query stays the only one.
  EXPECT_EQ(ChainQueriesReceived(), std::vector<uint32_t>{MsgInstruments});
}

// A refused re-login: the dialog says so and offers 重试 (the stored
// credentials again) and 退出.
class RefusedRelogin : public StartupDialogsTest {
 protected:
  // Logs in, holds the group query and drops the connection while the server
  // refuses logins: the dialog waits with both buttons.
  std::unique_ptr<QueryRun> RefusedDuringGroups() {
    // EXPECT is used in this helper because GoogleTest's ASSERT macros need a function returning
    // void, and this one returns the dialog's run.
    EXPECT_EQ(RunLogin("demo", "demo"), CLoginDlg::kIdOk);
    // Only the first group query is held. A later one is answered from the book, so the chain can
    // go on once a login is accepted.
    m_server.OnRequest(MsgGroups, [this](const riskpeer::Frame& request) {
      std::lock_guard<std::mutex> guard(m_lock);
      if (++m_groupCalls > 1) return BookAnswer(request, "accountgroup", sizeof(AccountGroupField));
      SignalRequest();
      return std::vector<riskpeer::Frame>{};
    });
    // Set after RunLogin, so the start-up's own login succeeds and only the re-login is refused.
    m_server.OnRequest(MsgLogin, [](const riskpeer::Frame& request) {
      riskpeer::Frame answer;
      answer.header.version = KelvoPdu::VersionMonitor;
      // An answer carries the id of its request message with the answer bit set, and repeats the
      // request id.
      answer.header.messageId = MsgLogin | KelvoPdu::AnswerBit;
      answer.header.requestId = request.header.requestId;
      answer.header.isLast = 1;
      // The text in this block is what the dialog shows after "登录失败: ".
      answer.body = riskpeer::ErrorBlock(3, "暂停登录");
      return std::vector<riskpeer::Frame>{answer};
    });
    std::unique_ptr<QueryRun> run = OpenQueryDialog();
    EXPECT_TRUE(PumpUntilSignalled());
    // The group query has arrived by now, so the link breaks while that step is waiting for its
    // answer.
    m_server.CloseClients();
    EXPECT_TRUE(PumpUntil([&] { return run->dialog->IsRetryShown(); }, 20000));
    return run;
  }
  std::mutex m_lock;
  // Counts group queries and is changed only inside the handler, under m_lock.
  int m_groupCalls = 0;
};

TEST_F(RefusedRelogin, RetryLogsInAgainAndTheChainCompletes) {
  std::unique_ptr<QueryRun> run = RefusedDuringGroups();
  EXPECT_EQ(run->dialog->GetStatus(), "登录失败: 暂停登录");
  EXPECT_TRUE(run->dialog->IsExitShown());
  // Serving the book again replaces both handlers, so it has to happen before the retry sends its
  // login.
  m_book.Serve(m_server);  // logins accepted again (and the groups answered)
  run->dialog->OnRetry();
  EXPECT_FALSE(run->dialog->IsRetryShown());
  ASSERT_TRUE(PumpUntil([&] { return Ended(*run); }));
  EXPECT_EQ(run->dialog->GetResult(), CQryInfoDlg::kIdOk);
  // The start-up's login, the refused one and the retry.
  EXPECT_EQ(Frames(MsgLogin).size(), 3u);
  // The held query and the one sent after the retry. Only the second was answered, so account
  // 80001 has a single group link.
  EXPECT_EQ(Frames(MsgGroups).size(), 2u);
  EXPECT_EQ(m_realAccounts->GetRealAccount("80001", "9999")->GetGroupLinks().size(), 1u);
}

TEST_F(RefusedRelogin, ExitEndsWithCancel) {
  std::unique_ptr<QueryRun> run = RefusedDuringGroups();
  // Leaving from the refused state ends the dialog with cancel and takes the retry button away,
  // with no further login needed.
  run->dialog->OnExit();
  EXPECT_EQ(run->dialog->GetResult(), CQryInfoDlg::kIdCancel);
  EXPECT_FALSE(run->dialog->IsRetryShown());
}

}  // namespace
}  // namespace sessiontest
