// The positions pane's actions: 强平 over a real risk-monitor wrapper whose
// client records each request's bytes, with scripted answers to its boxes;
// the force-close dialog's presets, 全部清仓, 只显示套保 and the part radios;
// the double-click and 第三方报单 handing presets to the proxy-order dialog;
// and the enable rules of both grids' menus.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CAccountInfoViewTestSupport.h"
#include "CloseRequestFields.h"
#include "KVMonitorTradingRecords.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "MonitorApi.h"
#include "MonitorApiTestSupport.h"
#include "PositionTypeAsker.h"
#include "ProxyOrderDialog.h"
#include "RecordingClient.h"
#include "ThirdOrderPreset.h"
#include "VirtualAccountClearing.h"

namespace infotest {
namespace {

using sessiontest::RecordingClient;

// The presets each fill was given: "position v1 rb2405 1 1 0 0 0 SHFE".
class RecordingProxyDialog : public ProxyOrderDialog {
 public:
  // Only the text of the preset is kept and the base method is not called. The "position " or
  // "order " prefix is the one trace of which of the two fills the pane chose, so the two
  // overrides must keep different prefixes.
  void FillFromPosition(const ThirdOrderPreset& preset) override { fills.push_back("position " + Text(preset)); }
  void FillFromOrder(const ThirdOrderPreset& preset) override { fills.push_back("order " + Text(preset)); }
  // An unset direction or offset is printed as '-', since a zero char printed with %c would end
  // the string early. %g drops trailing zeros, so 3500.0 reads "3500" and 3901.3 stays "3901.3".
  // An empty exchange id leaves a blank at the end, which expected texts must carry too.
  static std::string Text(const ThirdOrderPreset& p) {
    char text[200];
    std::snprintf(text, sizeof text, "%s %s %c %c %g %d %d %s", p.accountId.c_str(), p.instrumentId.c_str(),
                  p.direction != 0 ? p.direction : '-', p.offset != 0 ? p.offset : '-', p.price, p.volume, p.hedge,
                  p.exchangeId.c_str());
    return text;
  }
  std::vector<std::string> fills;
};

// Stands in for the question whether the speculation or the hedge part is meant. In the
// double-click cases 1 picks speculation and 2 hedge, while 0 and 3 pick neither.
class ScriptedAsker : public PositionTypeAsker {
 public:
  // Counts the call before answering, so a test can tell a question that was never put from one
  // whose answer led to nothing.
  int GetChoice() override {
    ++asked;
    return choice;
  }
  int choice = 0;
  int asked = 0;
};

// Notes the account's id as text at the moment of the call and clears nothing, so positions stay
// as they were for the checks that follow.
class RecordingClearing : public VirtualAccountClearing {
 public:
  void ClearAccountPositions(VirtualAccount* account) override { cleared.push_back(account->accountId.c_str()); }
  std::vector<std::string> cleared;
};

class AccountInfoActionsTest : public AccountInfoViewTest {
 protected:
  // The base set-up runs first because the instruments are added to its store. "shfe" in lower
  // case is deliberate: it shows where the exchange id is compared exactly. The frame gets bare
  // pointers to members of this fixture. Its proxyOrderDlg is not set here, so a test that needs
  // the dialog already open sets it itself.
  void SetUp() override {
    AccountInfoViewTest::SetUp();
    m_instruments->AddInstrument(MakeFutures("sc2406", "sc", "INE", 0.1, 1000));
    m_instruments->AddInstrument(MakeFutures("m2409", "m", "DCE", 1, 10));
    m_instruments->AddInstrument(MakeFutures("al2406", "al", "shfe", 5, 5));
    m_frame.proxyOrderDlgToOpen = &m_dialog;
    m_frame.positionTypeAsker = &m_asker;
    m_frame.virtualAccountClearing = &m_clearing;
  }
  // The view goes first because its context holds a bare pointer to the wrapper, then the wrapper,
  // and last the clients it used. The base tears down its own stores only after all three are
  // gone.
  void TearDown() override {
    m_view.reset();
    m_api.reset();
    m_clients.clear();
    AccountInfoViewTest::TearDown();
  }

  // A new wrapper (logged in when connected) and the view over it, answering with m_prompt.
  void Prepare(bool connected = true, const std::function<void(AccountInfoViewContext&)>& configure = nullptr) {
    // The old view must go before the next line replaces the wrapper it points to.
    m_view.reset();
    m_api = std::make_unique<MonitorApi>(m_log.get(), "127.0.0.1", 1);
    // Hooked up before Connect below, so that the client in use while logging in and sending is a
    // recording one.
    sessiontest::RecordEveryClient(*m_api, m_clients);
    MakeView([&](AccountInfoViewContext& context) {
      context.monitorApi = m_api.get();
      // Runs after the wrapper is set, so a test can override any field of the context, the
      // wrapper included.
      if (configure) configure(context);
    });
    // A new prompt drops both the boxes noted so far and the answers left unused. Without this, a
    // Yes queued for a close that was refused early would answer a question of the next case.
    m_prompt = ScriptedPrompt();
    m_view->SetPrompt(&m_prompt);
    if (!connected) return;
    m_api->Connect();
    RspUserLoginField login = sessiontest::LoginAnswer();
    RspInfoField ok{};
    m_api->OnRspUserLogin(&login, &ok, 2);
    // A failed ASSERT leaves only this function, not the test that called it. That is why callers
    // wrap Prepare in ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a wrapper that is
    // not logged in.
    ASSERT_TRUE(m_api->IsLoggedIn());
  }

  // v1 shown with the engine's snapshot of its positions.
  VirtualAccount* ShowOperation(const std::vector<Lots>& positions, const char* id = "v1") {
    // The account is made once per id and reused, so a test may show it again with other
    // positions. These do not go into the account here: they reach the pane only through the
    // snapshot message, delivered after the account is shown and marked with its id.
    VirtualAccount* account = m_operation->GetVirtualAccount(id);
    if (account == nullptr) account = AddOperation(id);
    Show(account);
    auto snapshot = std::make_unique<PositionSnapshot>();
    snapshot->Text = id;
    for (const Lots& held : positions) snapshot->Positions.push_back(MakePosition(id, held));
    Deliver(UM_RspAccountPositions, WndPayload(std::move(snapshot)));
    return account;
  }
  // A fund account of the store, made with its positions the first time.
  RealAccount* Fund(const char* id, const std::vector<Lots>& positions = {}, const char* broker = "9999") {
    // An account already in the store is returned as it is and the positions passed are ignored. A
    // second call with other lots in the same test therefore still shows the first ones.
    if (RealAccount* held = m_fund->GetRealAccount(id, broker)) return held;
    RealAccount* account = AddFund(id, broker);
    // release() gives up the pointer, so from here the account is responsible for the position.
    for (const Lots& held : positions) account->AddPosition(MakePosition(id, held).release());
    return account;
  }
  // Uses the id 80001, which is also a member of ShowGroup's group. Calling this first is what
  // gives the group a row to click; ShowGroup alone would make both members without positions.
  RealAccount* ShowFund(const std::vector<Lots>& positions) {
    RealAccount* account = Fund("80001", positions);
    Show(account);
    return account;
  }
  // 80001 and 80002 shown as their group.
  void ShowGroup() { Show(AddGroup("g", {Fund("80001"), Fund("80002")})); }
  // Moves the grid's focus without a click. The force-close dialog and the proxy order go by this
  // focused row, whereas the force-close button's tests choose their row with ClickRow.
  void Focus(int row) {
    CKelvoReportControl* grid = m_view->GetPositionsGrid();
    grid->SetFocusedRow(grid->GetRows()->GetAt(row));
  }
  // Goes in through the grid's own row-click entry, so the path from the grid's notice to the pane
  // is tested as well. The row must exist.
  void DoubleClick(int row) {
    CKelvoReportControl* grid = m_view->GetPositionsGrid();
    grid->OnRowClick(NM_DBLCLK, grid->GetRows()->GetAt(row), nullptr, 5, 5);
  }
  // The answers are queued before the click because the boxes are put while the handler runs. The
  // handler is called directly, even when the button is off or hidden, so these tests also show
  // that the handler itself refuses.
  void Close(const char* volume, const std::vector<int>& answers = {KelvoPrompt::kYes}) {
    m_view->SetVolumeText(volume);
    for (int answer : answers) m_prompt.AddAnswer(answer);
    m_view->OnClickForceClose();
  }

  // The close requests the client was given, as "account|broker|instrument|direction|volume|offset|hedge";
  // each must be the 88-byte record with nothing but zeros beside its fields
  // and the price 0, each with a request id of its own.
  std::vector<std::string> Sent() {
    std::vector<std::string> out;
    int lastId = 0;
    // Only the newest client is read, so requests made before the last connected Prepare do not
    // show up. The list can be empty when no connection was made, and then nothing was sent.
    for (const sessiontest::ClientCall& call :
         m_clients.empty() ? std::vector<sessiontest::ClientCall>() : m_clients.back()->Named("ReqOffsetOrder")) {
      ClosePositionField sent;
      EXPECT_EQ(call.record.size(), sizeof sent);
      // EXPECT does not stop the loop, so a record of another size has to be skipped here, or the
      // copy below could read past its end.
      if (call.record.size() != sizeof sent) continue;
      std::memcpy(&sent, call.record.data(), sizeof sent);
      EXPECT_TRUE(HasOnlyItsFields(sent)) << sent.InstrumentID;
      EXPECT_EQ(sent.Price, 0) << sent.InstrumentID;
      // Starting from 0 and compared with the call before, this demands ids that are positive and
      // strictly rising, so the two legs of one close can never share an id.
      EXPECT_GT(call.requestId, lastId);
      lastId = call.requestId;
      // The second field is the broker, which is empty for an operation account:
      // "v1||rb2405|1|6|4|1" sells 6 lots of v1 with offset 4 and hedge flag 1. A fund account's
      // request reads "80001|9999|...".
      out.push_back(std::string(sent.AccountID) + "|" + sent.SecondAccountID + "|" + sent.InstrumentID + "|" +
                    sent.Direction + "|" + std::to_string(sent.Volume) + "|" + sent.CombOffsetFlag + "|" +
                    sent.HedgeFlag);
    }
    return out;
  }
  // A question gets "? " in front, so a plain message with the same wording would not pass for it.
  std::vector<std::string> Asked() const {
    std::vector<std::string> out;
    for (const ScriptedPrompt::Asked& asked : m_prompt.GetAsked())
      out.push_back((asked.kind == ScriptedPrompt::kQuestion ? "? " : "") + asked.text);
    return out;
  }

  // The view's context points to this object without owning it, so it may be replaced or freed
  // only while no view exists.
  std::unique_ptr<MonitorApi> m_api;
  // Released by the wrapper, kept for the test, freed after it.
  std::vector<std::unique_ptr<RecordingClient>> m_clients;
  // The view keeps the address of this member. Assigning a new value to it, as Prepare does, is
  // fine, but it must not move.
  ScriptedPrompt m_prompt;
  RecordingProxyDialog m_dialog;
  ScriptedAsker m_asker;
  RecordingClearing m_clearing;
};

// The leading "? " is the mark Asked() puts on a question and not part of the box's text.
constexpr const char* kConfirm = "? 是否确认强平?";
// 10 lots of speculation, 4 of them today, and 2 of hedge from yesterday.
const Lots kRb{.instrument = "rb2405", .speculation = 10, .hedge = 2, .speculationToday = 4};

// Each case runs the whole path from the volume text to the bytes of the requests. For SHFE and
// INE the close takes yesterday's lots first with offset 4 and the rest from today's with offset
// 3: of 10 lots with 4 of today, closing 7 sends 6 and then 1. Other exchanges get a single
// request with offset 1. The direction sent is the opposite of the one held.
TEST_F(AccountInfoActionsTest, ForceCloseChecksInOrderThenSplitsYesterdaysFromTodaysLots) {
  // A case names just what differs from these defaults, which describe a close of 7 speculation
  // lots of kRb that is allowed and confirmed. Designated initialisers must follow the order of
  // declaration, so a new field has to be placed with that in mind. Empty asked and sent mean that
  // no box and no request are expected.
  struct Case {
    const char* name;
    std::vector<Lots> positions = {kRb};
    const char* volume = "7";
    bool hedge = false;
    bool connected = true;
    bool right = true;
    bool select = true;
    int checkFrozen = 0;  // system setting 20
    std::vector<int> answers = {KelvoPrompt::kYes};
    std::vector<std::string> asked = {};
    std::vector<std::string> sent = {};
    // The focus the volume edit is asked for: 0 none, 1 focus, 2 focus with the text selected.
    int focus = 0;
  };
  // The three limits are told apart by kRb's 10 + 2 lots: 13 exceeds the total of 12, 11 fits the
  // total but not the 10 of speculation, and 3 exceeds the 2 of hedge. Only the total's box asks
  // for the focus. A number too large for an int counts as too many, not as unreadable. The
  // instrument is looked up after the question, so the unknown one shows two boxes.
  const std::vector<Case> cases = {
      {.name = "the link down", .connected = false, .asked = {"与服务器连接断开"}},
      {.name = "no row chosen", .select = false},
      {.name = "without the right the button is hidden", .right = false},
      {.name = "0", .volume = "0", .asked = {"请输入正确的数量"}, .focus = 1},
      {.name = "empty", .volume = "", .asked = {"请输入正确的数量"}, .focus = 1},
      {.name = "letters", .volume = "ab", .asked = {"请输入正确的数量"}, .focus = 1},
      {.name = "past an int", .volume = "99999999999", .asked = {"平仓量大于持仓量，请重设"}, .focus = 2},
      {.name = "above the total", .volume = "13", .asked = {"平仓量大于持仓量，请重设"}, .focus = 2},
      {.name = "above the speculation", .volume = "11", .asked = {"平仓量大于投机持仓量，请重设"}},
      {.name = "above the hedge", .volume = "3", .hedge = true, .asked = {"平仓量大于套保持仓量，请重设"}},
      {.name = "frozen speculation with setting 20",
       .positions = {{.speculation = 10, .hedge = 2, .speculationToday = 4, .speculationFrozen = 1}},
       .checkFrozen = 1,
       .asked = {"投机持仓存在冻结,请先将投机持仓挂单撤单,再进行平仓"}},
      {.name = "frozen hedge with setting 20",
       .positions = {{.speculation = 10, .hedge = 2, .speculationToday = 4, .hedgeFrozen = 1}},
       .volume = "1",
       .hedge = true,
       .checkFrozen = 1,
       .asked = {"套保持仓存在冻结,请先将套保持仓挂单撤单,再进行平仓"}},
      {.name = "frozen hedge does not stop a close of speculation",
       .positions = {{.speculation = 10, .hedge = 2, .speculationToday = 4, .hedgeFrozen = 1}},
       .checkFrozen = 1,
       .asked = {kConfirm},
       .sent = {"v1||rb2405|1|6|4|1", "v1||rb2405|1|1|3|1"}},
      {.name = "frozen lots with setting 20 off",
       .positions = {{.speculation = 10, .hedge = 2, .speculationToday = 4, .speculationFrozen = 3}},
       .asked = {kConfirm},
       .sent = {"v1||rb2405|1|6|4|1", "v1||rb2405|1|1|3|1"}},
      {.name = "No", .answers = {KelvoPrompt::kNo}, .asked = {kConfirm}},
      {.name = "an unknown instrument",
       .positions = {{.instrument = "zz9999", .speculation = 10}},
       .asked = {kConfirm, "合约非法"},
       .focus = 2},
      {.name = "SHFE 10 lots, 4 today, close 7", .asked = {kConfirm}, .sent = {"v1||rb2405|1|6|4|1", "v1||rb2405|1|1|3|1"}},
      {.name = "SHFE all of today, close 3",
       .positions = {{.instrument = "cu2406", .direction = '1', .speculation = 3, .speculationToday = 3}},
       .volume = "3",
       .asked = {kConfirm},
       .sent = {"v1||cu2406|0|3|3|1"}},
      {.name = "SHFE yesterday's lots cover the close",
       .volume = "6",
       .asked = {kConfirm},
       .sent = {"v1||rb2405|1|6|4|1"}},
      {.name = "INE", .positions = {{.instrument = "sc2406", .speculation = 3, .speculationToday = 1}},
       .volume = "3", .asked = {kConfirm}, .sent = {"v1||sc2406|1|2|4|1", "v1||sc2406|1|1|3|1"}},
      {.name = "DCE, close 5",
       .positions = {{.instrument = "m2409", .direction = '1', .speculation = 8, .speculationToday = 2}},
       .volume = "5",
       .asked = {kConfirm},
       .sent = {"v1||m2409|0|5|1|1"}},
      {.name = "a lower-case shfe is another exchange",
       .positions = {{.instrument = "al2406", .speculation = 4, .speculationToday = 1}},
       .volume = "4",
       .asked = {kConfirm},
       .sent = {"v1||al2406|1|4|1|1"}},
      {.name = "the hedge part, 5 lots with 2 today, close 4",
       .positions = {{.speculation = 1, .hedge = 5, .hedgeToday = 2}},
       .volume = "4",
       .hedge = true,
       .asked = {kConfirm},
       .sent = {"v1||rb2405|1|3|4|3", "v1||rb2405|1|1|3|3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The setting would otherwise stay from the case before. Since 0 writes no row, the cases with
    // checkFrozen 0 run with the setting missing, not with a stored 0.
    ASSERT_EQ(m_db->ExecuteBound("delete from systemconfig where id=?", {KelvoDBParam::MakeInt(20)}), 0);
    if (c.checkFrozen != 0) SetSetting(View::kCheckFrozenSetting, c.checkFrozen);
    ASSERT_NO_FATAL_FAILURE(Prepare(c.connected, [&](AccountInfoViewContext& context) {
      context.forceCloseRight = c.right;
    }));
    ShowOperation(c.positions);
    if (c.select) ClickRow(0);
    if (c.hedge) m_view->OnClickHedge();
    // The serial and the log count are taken after the row and the part are chosen and just before
    // the close. Only the differences are compared, so what earlier cases or the set-up added does
    // not matter.
    const int focusSerial = m_view->GetFocusRequest().serial;
    const int logged = LogCount("[UI] [AccountInfo Vew Click Close]");
    Close(c.volume, c.answers);
    EXPECT_EQ(Asked(), c.asked);
    EXPECT_EQ(Sent(), c.sent);
    const View::FocusRequest& focus = m_view->GetFocusRequest();
    // One request raises the serial by exactly one. Comparing the control alone could not show a
    // repeated request, nor that none was made.
    EXPECT_EQ(focus.serial, focusSerial + (c.focus != 0 ? 1 : 0));
    if (c.focus != 0) {
      EXPECT_EQ(focus.control, View::IdVolumeEdit);
      EXPECT_EQ(focus.selectAll, c.focus == 2);
    }
    // The click is logged even when the close is then refused, as with the link down or no row
    // chosen. Only the hidden button leaves no line.
    EXPECT_EQ(LogCount("[UI] [AccountInfo Vew Click Close]") - logged, c.right ? 1 : 0);
  }
}

// The two legs are separate requests, so a close can end half done. With 7 lots split into 6 and
// 1, a refusal of the first stops everything, while a refusal of the second leaves the 6 already
// sent; both end in the same box.
TEST_F(AccountInfoActionsTest, AFailedLegShowsTheLinkDownAndSendsNoFurtherLeg) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  ShowOperation({kRb});
  ClickRow(0);
  // The first leg refused: the second is never tried.
  m_clients.back()->FailNext(1, -1, "ReqOffsetOrder");
  Close("7");
  EXPECT_EQ(Asked(), (std::vector<std::string>{kConfirm, "与服务器连接断开"}));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"v1||rb2405|1|6|4|1"}));
  // The second leg refused after the first went.
  ASSERT_NO_FATAL_FAILURE(Prepare());
  ShowOperation({kRb});
  ClickRow(0);
  // The last argument lets one call through before the failure, so here the leg of 6 lots goes and
  // the leg of 1 lot is refused.
  m_clients.back()->FailNext(1, -1, "ReqOffsetOrder", "", 1);
  Close("7");
  EXPECT_EQ(Asked(), (std::vector<std::string>{kConfirm, "与服务器连接断开"}));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"v1||rb2405|1|6|4|1", "v1||rb2405|1|1|3|1"}));
}

// Showing a fund account turns the button off, and going to the cancel tab and back turns it on
// again. After that the close is split like an operation account's: of 5 lots with 2 of today, 4
// become 3 of yesterday's and 1 of today's, each with the broker id filled in.
TEST_F(AccountInfoActionsTest, AFundAccountClosesWithItsBrokerOnceTheTabsGaveTheButtonBack) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  ShowFund({{.speculation = 5, .speculationToday = 2}});
  ClickRow(0);
  EXPECT_FALSE(Enabled(View::IdForceClose));
  // The button is off, so neither the question nor a request may come, although the volume is
  // valid and a row is chosen.
  Close("4");
  EXPECT_TRUE(Asked().empty());
  EXPECT_TRUE(Sent().empty());
  m_view->OnSelectCancelTab();
  m_view->OnSelectPositionsTab();
  EXPECT_TRUE(Enabled(View::IdForceClose));
  Close("4");
  EXPECT_EQ(Asked(), std::vector<std::string>{kConfirm});
  EXPECT_EQ(Sent(), (std::vector<std::string>{"80001|9999|rb2405|1|3|4|1", "80001|9999|rb2405|1|1|3|1"}));
  // A group's rows close nothing: the button is off again.
  ShowGroup();
  ClickRow(0);
  Close("1");
  // The count covers the whole life of this client, so 2 means the group's close added nothing to
  // the fund account's two legs.
  EXPECT_EQ(Sent().size(), 2u);
}

// The preset offers one leg only: for rb2405 yesterday's 6 of 10 lots with offset 4, for al2406
// its 3 lots of today with offset 3. So "shfe" in lower case is split by day here, unlike with the
// force-close button, which sends offset 1 for it. IF2406 and the unknown instrument get offset 1
// and all their 2 lots. The hedge lots are never offered: the flag is 1 each time.
TEST_F(AccountInfoActionsTest, TheForceCloseDialogIsPresetFromTheFocusedRowOfAnOperationAccount) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  // Row order is the snapshot's.
  ShowOperation({kRb,
                 {.instrument = "al2406", .direction = '1', .speculation = 3, .hedge = 1, .speculationToday = 3, .hedgeToday = 1},
                 {.instrument = "IF2406", .speculation = 2, .speculationToday = 1},
                 {.instrument = "zz9999", .speculation = 2}});
  struct Case {
    int row;  // -1: no focused row
    std::string expected;  // account instrument direction offset volume hedge, "none" for no preset
  };
  // Both the account and the offset must be unset to count as "none", so a half-filled preset
  // shows up as a mismatch.
  const auto text = [](const ForceClosePresets& p) {
    if (p.accountId.empty() && p.offset == ForceClosePresets::kNone) return std::string("none");
    return p.accountId + " " + p.instrumentId + " " + p.direction + " " + p.offset + " " + std::to_string(p.volume) +
           " " + p.hedge;
  };
  for (const Case& c : {Case{0, "v1 rb2405 0 4 6 1"}, Case{1, "v1 al2406 1 3 3 1"}, Case{2, "v1 IF2406 0 1 2 1"},
                        Case{3, "v1 zz9999 0 1 2 1"}}) {
    SCOPED_TRACE(c.row);
    Focus(c.row);
    ScriptedFilePicker picker;
    m_view->OnCommand(View::CmdForceCloseDialog, picker, m_prompt);
    // back() on an empty list is undefined, so the test has to stop here if the command opened no
    // dialog.
    ASSERT_FALSE(m_frame.forceCloseRuns.empty());
    EXPECT_EQ(text(m_frame.forceCloseRuns.back()), c.expected);
  }
  // No focused row, a fund account, a group: the dialog opens empty.
  m_view->GetPositionsGrid()->SetFocusedRow(nullptr);
  m_view->OnForceCloseMenu(m_prompt);
  EXPECT_EQ(text(m_frame.forceCloseRuns.back()), "none");
  ShowFund({{.speculation = 5, .speculationToday = 2}});
  Focus(0);
  m_view->OnForceCloseMenu(m_prompt);
  EXPECT_EQ(text(m_frame.forceCloseRuns.back()), "none");
  ShowGroup();
  Focus(0);
  m_view->OnForceCloseMenu(m_prompt);
  EXPECT_EQ(text(m_frame.forceCloseRuns.back()), "none");
  // Four rows and three empty presets make 7 runs. The dialog opens even when there is nothing to
  // preset; only the missing right below keeps it shut, and the count stays at 7.
  EXPECT_EQ(m_frame.forceCloseRuns.size(), 7u);
  EXPECT_TRUE(m_prompt.GetAsked().empty());

  // Without the right: its box, and no dialog.
  ASSERT_NO_FATAL_FAILURE(Prepare(true, [](AccountInfoViewContext& context) { context.forceCloseRight = false; }));
  m_view->OnForceCloseMenu(m_prompt);
  EXPECT_EQ(Asked(), std::vector<std::string>{"你的权限不能强平"});
  EXPECT_EQ(m_frame.forceCloseRuns.size(), 7u);
}

// The list of cleared ids is never emptied, so after each later click the single "v1" proves that
// nothing was added.
TEST_F(AccountInfoActionsTest, ClearAllReachesTheOperationAccountsClearingOnly) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  m_view->OnClickClearAll();  // no subject
  ShowOperation({kRb});
  m_view->OnClickClearAll();
  EXPECT_EQ(m_clearing.cleared, std::vector<std::string>{"v1"});
  // Two lines for one clearing: the first click, with no subject shown, is logged as well though
  // it clears nothing.
  EXPECT_EQ(LogCount("[UI] [AccountInfo Vew Click Clear Position]"), 2);
  // A fund account and a group: the button is off; given back by the tabs it still clears nothing.
  ShowFund({kRb});
  m_view->OnClickClearAll();
  // The way to the cancel tab and back turns the button on again. The next click thus gets past
  // the button, and it is the kind of subject that stops it.
  m_view->OnSelectCancelTab();
  m_view->OnSelectPositionsTab();
  m_view->OnClickClearAll();
  ShowGroup();
  m_view->OnClickClearAll();
  EXPECT_EQ(m_clearing.cleared, std::vector<std::string>{"v1"});
  // No operation-account view, or the button hidden (setting 21): nothing.
  m_frame.virtualAccountClearing = nullptr;
  ShowOperation({kRb});
  m_view->OnClickClearAll();
  // Put back before the setting is tried, so that the hidden button is the only thing left that
  // can stop the last click.
  m_frame.virtualAccountClearing = &m_clearing;
  SetSetting(View::kHideClearAllSetting, 1);
  ASSERT_NO_FATAL_FAILURE(Prepare());
  ShowOperation({kRb});
  m_view->OnClickClearAll();
  EXPECT_EQ(m_clearing.cleared, std::vector<std::string>{"v1"});
}

// With the filter on, only positions with hedge lots are listed: rb2405 has 2 and stays, cu2406
// has none and goes. The same must hold for each kind of subject, since their rows come from
// different places: a snapshot for the operation account, the stored positions for the others.
TEST_F(AccountInfoActionsTest, TheHedgeOnlyToggleRebuildsEachSubjectsRowsAndThePartRadiosArePaired) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  const std::vector<Lots> positions = {{.instrument = "rb2405", .speculation = 3, .hedge = 2},
                                       {.instrument = "cu2406", .speculation = 4}};
  const std::vector<std::string> hedged = {"rb2405 买"};
  // An operation account's rows follow the snapshot, which has rb2405 first, so the rows are
  // sorted before they are compared with one common list.
  const auto sortedRows = [&] {
    std::vector<std::string> rows = Rows();
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  const std::vector<std::string> all = {"cu2406 买", "rb2405 买"};
  const auto toggle = [&](const std::vector<std::string>& expected) {
    m_view->OnClickShowHedgeOnly();
    // The pane's flag and the check box are two separate states, and each toggle must leave them
    // equal.
    EXPECT_EQ(m_view->IsHedgeOnly(), m_view->GetControl(View::IdHedgeOnly)->checked);
    EXPECT_EQ(sortedRows(), expected);
  };
  ShowOperation(positions);
  toggle(hedged);
  // The row shows the hedge lots alone under the filter, 2 and not the 5 of both parts.
  EXPECT_EQ(Text(0, Cols::Volume), "2");
  toggle(all);
  ShowFund(positions);
  toggle(hedged);
  toggle(all);
  // The filter was just switched off, and 80001 still holds the lots given by ShowFund, so the
  // group has its rb2405 row to show when it is switched on again.
  ShowGroup();
  toggle(hedged);
  // The filter stays over a subject change.
  ShowOperation(positions);
  EXPECT_EQ(Rows(), hedged);
  toggle(all);
  EXPECT_EQ(LogCount("[UI] [AccountInfo Vew Click Show Hedge]"), 6);

  EXPECT_TRUE(m_view->GetControl(View::IdSpeculation)->checked);
  // The second round clicks a radio that is already chosen: it has to stay checked and not flip
  // back.
  for (int round = 0; round < 2; ++round) {
    m_view->OnClickHedge();
    EXPECT_TRUE(m_view->GetControl(View::IdHedge)->checked);
    EXPECT_FALSE(m_view->GetControl(View::IdSpeculation)->checked);
  }
  m_view->OnClickSpeculation();
  EXPECT_FALSE(m_view->GetControl(View::IdHedge)->checked);
  EXPECT_TRUE(m_view->GetControl(View::IdSpeculation)->checked);
  EXPECT_EQ(LogCount("[UI] [AccountInfo Vew Client Ar]"), 2);
  EXPECT_EQ(LogCount("[UI] [AccountInfo Vew Click hedge]"), 1);
}

// The proxy order needs the order right, an operation account and a click on a data or total row.
// The force close in the menu needs only its right, so it is on even without a subject; the dialog
// then opens with an empty preset.
TEST_F(AccountInfoActionsTest, TheMenusCarryTheActionsEnabledByRightAndSubject) {
  struct Case {
    const char* name;
    bool forceRight;
    bool orderRight;
    int subject;  // 0 none, 1 operation, 2 fund, 3 group
    PaneMenuTarget::Place place;
    bool proxyOrder;
    bool forceClose;
  };
  const std::vector<Case> cases = {
      {"operation account, a row", true, true, 1, PaneMenuTarget::DataRow, true, true},
      {"operation account, the total row", true, true, 1, PaneMenuTarget::TotalRow, true, true},
      {"operation account, no row", true, true, 1, PaneMenuTarget::Outside, false, true},
      {"no subject", true, true, 0, PaneMenuTarget::DataRow, false, true},
      {"fund account", true, true, 2, PaneMenuTarget::DataRow, false, true},
      {"group", true, true, 3, PaneMenuTarget::DataRow, false, true},
      {"no order right", true, false, 1, PaneMenuTarget::DataRow, false, true},
      {"no force-close right", false, true, 1, PaneMenuTarget::DataRow, true, false},
      {"neither right", false, false, 2, PaneMenuTarget::DataRow, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(Prepare(true, [&](AccountInfoViewContext& context) {
      context.forceCloseRight = c.forceRight;
      context.orderRight = c.orderRight;
    }));
    if (c.subject == 1) ShowOperation({kRb});
    // A group also passes through here, because ShowFund gives 80001 its position before ShowGroup
    // puts it into the group.
    if (c.subject >= 2) ShowFund({kRb});
    if (c.subject == 3) ShowGroup();
    // Both grids offer the same six items in the same order. In the cancel grid the first two are
    // off in every case, and the last three carry no bitmaps.
    for (int gridId : {View::kPositionsGridId, View::kCancelGridId}) {
      const bool positions = gridId == View::kPositionsGridId;
      const PaneMenuItems items = m_view->ContextMenu({gridId, c.place});
      // Must be an ASSERT, since the lines below index the items without a check.
      ASSERT_EQ(items.size(), 6u);
      EXPECT_EQ(items[0].command, View::CmdProxyOrder);
      EXPECT_EQ(std::string(items[0].text), "第三方报单");
      EXPECT_EQ(items[0].enabled, positions && c.proxyOrder) << gridId;
      EXPECT_EQ(items[1].command, View::CmdForceCloseDialog);
      EXPECT_EQ(std::string(items[1].text), "强平");
      EXPECT_EQ(items[1].enabled, positions && c.forceClose) << gridId;
      // Command 0 marks the separator between the two actions and the grid's own commands.
      EXPECT_EQ(items[2].command, 0);
      const std::vector<int> commands = {items[3].command, items[4].command, items[5].command};
      EXPECT_EQ(commands, (std::vector<int>{View::CmdTextAndColors, View::CmdAutoFit, View::CmdExportRecords}));
      const std::vector<int> bitmaps = {items[3].bitmap, items[4].bitmap, items[5].bitmap};
      EXPECT_EQ(bitmaps, (positions ? std::vector<int>{186, 185, 187} : std::vector<int>{0, 0, 0}));
      for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i].bitmap, 0);
    }
  }
  // A right click on a data row remembers its index.
  ASSERT_NO_FATAL_FAILURE(Prepare());
  ShowOperation({kRb, {.instrument = "cu2406", .speculation = 1}});
  m_view->ContextMenu({View::kPositionsGridId, PaneMenuTarget::DataRow, 1});
  EXPECT_EQ(m_view->GetSelectedRow(), 1);
}

// The pane first sees whether any lots are left from yesterday. If so, only parts with such lots
// are candidates, otherwise those with lots of today; two candidates bring up the question. For
// speculation 10 with 4 of today and hedge 5 with 1, SHFE offers yesterday's 6 or 4 lots, while
// DCE offers the whole 10 or 5. Only SHFE lots that are all of today get offset 3.
TEST_F(AccountInfoActionsTest, ADoubleClickHandsTheOpenProxyOrderDialogTheCloseOfTodaysOrYesterdaysPart) {
  struct Case {
    const char* name;
    Lots held;
    int choice;  // the part question's answer; -1: not asked
    const char* expected;  // FillFromOrder's preset, empty: no fill
  };
  // Speculation: total, today; hedge: total, today.
  const auto shfe = [](int s, int sToday, int h, int hToday) {
    return Lots{.instrument = "rb2405", .speculation = s, .hedge = h, .speculationToday = sToday, .hedgeToday = hToday};
  };
  const auto dce = [](int s, int sToday, int h, int hToday) {
    return Lots{.instrument = "m2409", .speculation = s, .hedge = h, .speculationToday = sToday, .hedgeToday = hToday};
  };
  // The last numbers of a preset are the volume and the part, 0 for speculation and 1 for hedge.
  // The price is the chosen part's open price rounded to the tick's decimals: 3901.26 becomes
  // 3901.3 and 3900.24 becomes 3900.2. A short position is closed by a buy, direction 0.
  const std::vector<Case> cases = {
      {"SHFE all today, no hedge of today", shfe(3, 3, 0, 0), -1, "v1 rb2405 1 3 3500 3 0 SHFE"},
      {"SHFE all today, no speculation of today", shfe(0, 0, 2, 2), -1, "v1 rb2405 1 3 3500 2 1 SHFE"},
      {"SHFE all today, both: speculation", shfe(3, 3, 2, 2), 1, "v1 rb2405 1 3 3500 3 0 SHFE"},
      {"SHFE all today, both: hedge", shfe(3, 3, 2, 2), 2, "v1 rb2405 1 3 3500 2 1 SHFE"},
      {"SHFE all today, both: neither", shfe(3, 3, 2, 2), 3, ""},
      {"SHFE hedge all today", shfe(10, 4, 0, 0), -1, "v1 rb2405 1 1 3500 6 0 SHFE"},
      {"SHFE speculation all today", shfe(2, 2, 5, 1), -1, "v1 rb2405 1 1 3500 4 1 SHFE"},
      {"SHFE both from yesterday: speculation", shfe(10, 4, 5, 1), 1, "v1 rb2405 1 1 3500 6 0 SHFE"},
      {"SHFE both from yesterday: hedge", shfe(10, 4, 5, 1), 2, "v1 rb2405 1 1 3500 4 1 SHFE"},
      {"DCE all today, no hedge of today", dce(3, 3, 0, 0), -1, "v1 m2409 1 1 3500 3 0 DCE"},
      {"DCE all today, no speculation of today", dce(0, 0, 2, 2), -1, "v1 m2409 1 1 3500 2 1 DCE"},
      {"DCE all today, both: speculation", dce(3, 3, 2, 2), 1, "v1 m2409 1 1 3500 3 0 DCE"},
      {"DCE all today, both: hedge", dce(3, 3, 2, 2), 2, "v1 m2409 1 1 3500 2 1 DCE"},
      {"DCE hedge all today", dce(10, 4, 0, 0), -1, "v1 m2409 1 1 3500 10 0 DCE"},
      {"DCE speculation all today", dce(2, 2, 5, 1), -1, "v1 m2409 1 1 3500 5 1 DCE"},
      {"DCE both from yesterday: speculation", dce(10, 4, 5, 1), 1, "v1 m2409 1 1 3500 10 0 DCE"},
      {"DCE both from yesterday: hedge", dce(10, 4, 5, 1), 2, "v1 m2409 1 1 3500 5 1 DCE"},
      {"DCE both from yesterday: neither", dce(10, 4, 5, 1), 0, ""},
      {"a short position buys",
       {.instrument = "cu2406", .direction = '1', .speculation = 2, .speculationToday = 2},
       -1,
       "v1 cu2406 0 3 3500 2 0 SHFE"},
      {"the open price at the tick's precision, the hedge's without speculation",
       {.instrument = "IF2406", .hedge = 1, .openPrice = 3900.26, .hedgeOpenPrice = 3901.26},
       -1,
       "v1 IF2406 1 1 3901.3 1 1 CFFEX"},
      {"the speculation's open price", {.instrument = "IF2406", .speculation = 1, .openPrice = 3900.24, .hedgeOpenPrice = 1},
       -1, "v1 IF2406 1 1 3900.2 1 0 CFFEX"},
      {"an unknown instrument", {.instrument = "zz9999", .speculation = 1}, -1, ""},
  };
  ASSERT_NO_FATAL_FAILURE(Prepare());
  m_frame.proxyOrderDlg = &m_dialog;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case's position is put in row 1 behind kRb, so a remembered index of 1 cannot be
    // mistaken for the initial 0.
    ShowOperation({kRb, c.held});
    // One pane and one dialog serve all cases, so fills, count and answer are set anew before each
    // double-click.
    m_dialog.fills.clear();
    m_asker.asked = 0;
    m_asker.choice = c.choice;
    DoubleClick(1);
    EXPECT_EQ(m_dialog.fills, c.expected[0] != '\0' ? std::vector<std::string>{std::string("order ") + c.expected}
                                                    : std::vector<std::string>{});
    EXPECT_EQ(m_asker.asked, c.choice >= 0 ? 1 : 0);
    const bool known = std::strcmp(c.held.instrument, "zz9999") != 0;
    // For the unknown instrument the index reads 0 although the case before left 1, and there is
    // no close row: the click stores nothing of such a row.
    EXPECT_EQ(m_view->GetSelectedRow(), known ? 1 : 0);
    EXPECT_EQ(m_view->GetCloseRow(), known ? m_view->GetPositionsTable()->GetRow(1) : nullptr);
  }
  // Without a part question to ask nothing goes.
  m_frame.positionTypeAsker = nullptr;
  // This position has lots of today in both parts, so it cannot be filled without an answer.
  ShowOperation({kRb, shfe(3, 3, 2, 2)});
  m_dialog.fills.clear();
  DoubleClick(1);
  EXPECT_TRUE(m_dialog.fills.empty());
  m_frame.positionTypeAsker = &m_asker;
  // The dialog closed: the row's index is remembered, nothing else; the
  // double-click does not open it.
  m_frame.proxyOrderDlg = nullptr;
  ShowOperation({kRb, shfe(3, 3, 0, 0)});
  DoubleClick(1);
  EXPECT_EQ(m_view->GetSelectedRow(), 1);
  // The close row is kept only when a dialog was there to fill, whereas the index is kept either
  // way.
  EXPECT_EQ(m_view->GetCloseRow(), nullptr);
  EXPECT_EQ(m_frame.CountCalls("ShowProxyOrderDlg"), 0);
  // A fund account's rows fill it too; a group's never.
  m_frame.proxyOrderDlg = &m_dialog;
  ShowFund({shfe(3, 3, 0, 0)});
  DoubleClick(0);
  EXPECT_EQ(m_dialog.fills.back(), "order 80001 rb2405 1 3 3500 3 0 SHFE");
  ShowGroup();
  m_dialog.fills.clear();
  DoubleClick(0);
  EXPECT_TRUE(m_dialog.fills.empty());
  // The total row is no position.
  ShowOperation({kRb});
  CKelvoReportControl* grid = m_view->GetPositionsGrid();
  // Footer rows are a list of their own in the grid, so the total is clicked through it and not
  // through DoubleClick.
  grid->OnRowClick(NM_DBLCLK, grid->GetFooterRows()->GetAt(0), nullptr, 5, 5);
  EXPECT_TRUE(m_dialog.fills.empty());
}

// The menu's proxy order opens the dialog itself, unlike the double-click, and then fills it as
// from a position. For the short cu2406 the preset has only the opposite direction 0 and offset 1;
// price and volume stay 0 despite the 2 lots held, and the exchange is empty, hence the blank at
// the end of the expected text.
TEST_F(AccountInfoActionsTest, ProxyOrderOpensTheDialogForAnOperationAccountsFocusedRow) {
  ASSERT_NO_FATAL_FAILURE(Prepare());
  ShowOperation({kRb, {.instrument = "cu2406", .direction = '1', .speculation = 2}});
  // No focused row: nothing.
  m_view->OnProxyOrder();
  EXPECT_EQ(m_frame.CountCalls("ShowProxyOrderDlg"), 0);
  Focus(1);
  ScriptedFilePicker picker;
  m_view->OnCommand(View::CmdProxyOrder, picker, m_prompt);
  EXPECT_EQ(m_frame.CountCalls("ShowProxyOrderDlg"), 1);
  EXPECT_EQ(m_dialog.fills, std::vector<std::string>{"position v1 cu2406 0 1 0 0 0 "});
  // A fund account's row opens nothing.
  ShowFund({kRb});
  Focus(0);
  m_view->OnProxyOrder();
  // Both counts are totals of the test, so unchanged values show that the fund account's row
  // neither opened the dialog nor filled it.
  EXPECT_EQ(m_frame.CountCalls("ShowProxyOrderDlg"), 1);
  EXPECT_EQ(m_dialog.fills.size(), 1u);
}

}  // namespace
}  // namespace infotest
