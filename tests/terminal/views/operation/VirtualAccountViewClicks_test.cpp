// The operation-account pane's clicks, drags, menu and the commands of the
// focused account: what reaches the detail views, the risk server's client
// and the risk engine's queue.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AccountKey.h"
#include "AccountOrderQueries.h"
#include "ApplicationObjects.h"
#include "CClearPosConfirmDlg.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRows.h"
#include "DockedView.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "MonitorApi.h"
#include "MonitorApiTestSupport.h"
#include "OperationViewTestSupport.h"
#include "ProxyOrderDialog.h"
#include "RecordingClient.h"
#include "ReportTable.h"
#include "SessionTestSupport.h"
#include "VirtualBatchAccountGroup.h"
#include "../market/ScrolledGridView.h"

using namespace operationtest;
using sessiontest::ClientCall;
using sessiontest::RecordingClient;
using C = AccountGridColumns::Column;

namespace {

// Shared by both paint managers, both ScrolledGridViews and RowY, and it has to be the same in all
// of them. The header takes the first 20, so row 0 spans 20 to 40 and RowY(0) is 20 + 0 + 10 = 30.
// Drops are shifted by half of it, 10.
constexpr int kRowHeight = 20;

// A detail view's window: the messages with their account keys or accounts.
class KeyWindow : public WndReceiver {
 public:
  // m_reg is the last member, so the log and the name are set before the window is registered and
  // can receive anything.
  explicit KeyWindow(std::vector<std::string>* log, const char* name) : m_log(log), m_name(name), m_reg(this) {}
  WndHandle Handle() const { return m_reg.GetHandle(); }
  // Notes one line per message: window name, message number, lParam, then what it carries. A key
  // travels in the record and is taken over here. An account comes as a bare pointer in wParam, so
  // a message with some other nonzero wParam would be misread as one.
  void OnWndMessage(WndMessage& message) override {
    std::string line = m_name + " " + std::to_string(message.message) + " " + std::to_string(message.lParam);
    if (auto key = message.record.Take<AccountKey>()) {
      line += " key " + key->accountId + "/" + key->brokerId;
      keys.push_back(key.get());
      owned.push_back(std::move(key));
    } else if (message.wParam != 0) {
      line += std::string(" account ") + reinterpret_cast<VirtualAccount*>(message.wParam)->accountId.c_str();
    }
    m_log->push_back(line);
  }
  std::vector<const AccountKey*> keys;
  // Keeps the keys alive as long as the window. The address of a freed key could be used again,
  // and the test that compares addresses might then find two alike.
  std::vector<std::unique_ptr<AccountKey>> owned;

 private:
  std::vector<std::string>* m_log;
  std::string m_name;
  WndRegistration m_reg;
};

// Stands in for a docked detail view; the test sets its flag to make the view look as if a query
// were still running.
class BusyView : public DockedView {
 public:
  bool IsQuerying() const override { return busy; }
  bool busy = false;
};

// The order query goes through this interface and not through a window message, so the account ids
// are noted here.
class RecordingOrderQueries : public AccountOrderQueries {
 public:
  void ShowAccountOrders(const std::string& accountId) override { shown.push_back(accountId); }
  const OrderField* FindOrder(const std::string&, const std::string&) const override { return nullptr; }
  std::vector<std::string> shown;
};

// Keeps each preset the command hands over instead of filling a dialog with it.
class RecordingProxyDialog : public ProxyOrderDialog {
 public:
  void FillFromPosition(const ThirdOrderPreset& preset) override { presets.push_back(preset); }
  std::vector<ThirdOrderPreset> presets;
};

// The view runs against a MonitorApi whose client only records, detail windows that log their
// messages, and a scripted prompt. A test calls Make, then Login if requests have to reach the
// client, then acts and reads what was noted.
class ClicksTest : public OperationViewTest {
 protected:
  // 8001 may open positions, 8002 may not, and 8003 has a status that is neither, for the unknown
  // case.
  void SetUp() override {
    OperationViewTest::SetUp();
    AddAccount("8001")->openStatus = '0';
    AddAccount("8002")->openStatus = '1';
    AddAccount("8003")->openStatus = '5';
    m_api = std::make_unique<MonitorApi>(m_log.get(), "127.0.0.1", 1);
    // The api gets a bare pointer, while m_clients owns the recorder and so has to outlive the
    // api.
    m_api->SetClientFactory([this] {
      m_clients.push_back(std::make_unique<RecordingClient>());
      return m_clients.back().get();
    });
    // The view finds the detail windows through these handles; a test makes one absent by setting
    // its handle to 0.
    m_frame.accountInfoWnd = m_info.Handle();
    m_frame.posDetailWnd = m_pos.Handle();
    m_frame.accountOrderWnd = m_orders.Handle();
    m_frame.tradeDetailWnd = m_trades.Handle();
  }
  // Goes from user to used: the scrolled views work on the view's grids, the view on the api, the
  // api on the clients. Left to the members' own destruction, which runs from last to first, the
  // clients would go before the api that points to them.
  void TearDown() override {
    m_gridView.reset();
    m_batchView.reset();
    m_view.reset();
    m_api.reset();
    m_clients.clear();
    OperationViewTest::TearDown();
  }
  // Can be called again within a test to build the view anew after a right or the platform has
  // changed. The more function runs after the api is set, so it can override that as well.
  void Make(const std::function<void(VirtualAccountViewContext&)>& more = nullptr) {
    MakeView([&](VirtualAccountViewContext& context) {
      context.monitorApi = m_api.get();
      if (more) more(context);
    });
    // Serves the questions that clicks raise; OnCommand gets its prompt as an argument.
    m_view->SetPrompt(&m_prompt);
    // The drop point is moved by half of the grid's own row height.
    m_view->GetAccountGrid()->GetPaintManager()->SetRowHeight(kRowHeight);
    m_view->GetBatchGrid()->GetPaintManager()->SetRowHeight(kRowHeight);
    m_gridView = std::make_unique<ScrolledGridView>(m_view->GetAccountGrid(), kRowHeight);
    m_batchView = std::make_unique<ScrolledGridView>(m_view->GetBatchGrid(), kRowHeight);
  }
  // No server is needed: Connect has the factory make the client, and the login answer is handed
  // straight to the api. Waiting for one call means the login has gone through before the test
  // goes on, and later waits have to count that call too.
  void Login() {
    m_api->Connect();
    RspUserLoginField login = sessiontest::LoginAnswer();
    RspInfoField ok{};
    m_api->OnRspUserLogin(&login, &ok, 2);
    ASSERT_TRUE(m_clients.back()->WaitForCalls(1));
  }
  // Without a Connect there is no client yet, which counts as nothing sent.
  std::vector<ClientCall> Sent(const std::string& name) {
    return m_clients.empty() ? std::vector<ClientCall>() : m_clients.back()->Named(name);
  }

  // Looks the row up by its present index on each call, because pins, sorts and drags move rows.
  CKelvoReportRow* GridRow(VirtualAccount* account) {
    return m_view->GetAccountGrid()->GetTopRow(static_cast<ReportRow*>(account->viewRow)->GetIndex());
  }
  VirtualAccount* Account(const char* id) { return m_accounts->GetVirtualAccount(id); }
  void Click(VirtualAccount* account, int column) {
    m_view->GetAccountGrid()->OnRowClick(NM_CLICK, GridRow(account), m_view->GetColumn(column), 0, 0);
  }
  void Focus(VirtualAccount* account) { m_view->GetAccountGrid()->SetFocusedRow(GridRow(account)); }
  // The account ids in display order.
  std::vector<std::string> Order(ReportTable* table) {
    std::vector<std::string> ids;
    for (int i = 0; i < table->GetRowCount(); ++i) {
      auto* account = static_cast<VirtualAccount*>(table->GetRow(i)->GetBookmark());
      ids.push_back(account != nullptr ? account->accountId.c_str() : "?");
    }
    return ids;
  }
  std::vector<std::string> Order() { return Order(m_view->GetAccountTable()); }
  // Delivers the posted messages first and then empties the log, so each call returns what came
  // since the last one. Tests also call it just to discard earlier messages.
  std::vector<std::string> TakeMessages() {
    WndSystem::Queue().Pump();
    std::vector<std::string> out;
    out.swap(m_messages);
    return out;
  }
  // A leading question mark stands for a question whose default button is No, so comparing the
  // texts checks the default as well.
  std::vector<std::string> Asked() {
    std::vector<std::string> out;
    for (const auto& asked : m_prompt.GetAsked())
      out.push_back((asked.kind == ScriptedPrompt::kQuestionDefaultNo ? "? " : "") + asked.text);
    return out;
  }
  // The y of a display row's middle.
  static int RowY(int index) { return kRowHeight + index * kRowHeight + kRowHeight / 2; }

  std::unique_ptr<MonitorApi> m_api;
  std::vector<std::unique_ptr<RecordingClient>> m_clients;
  // Declared before the windows that hold its address, so it outlives them.
  std::vector<std::string> m_messages;
  KeyWindow m_info{&m_messages, "info"};
  KeyWindow m_pos{&m_messages, "pos"};
  KeyWindow m_orders{&m_messages, "orders"};
  KeyWindow m_trades{&m_messages, "trades"};
  ScriptedPrompt m_prompt;
  std::unique_ptr<ScrolledGridView> m_gridView;
  std::unique_ptr<ScrolledGridView> m_batchView;
};

// Records are compared whole, padding included. That is why the expected ones are zeroed with
// memset before their fields are filled.
std::string Bytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

}  // namespace

TEST_F(ClicksTest, PinningMovesRowsAndHeaderClicksSortOnlyWithoutPins) {
  // Sorted by 上日结存, which orders as the ids do.
  for (const char* id : {"8001", "8002", "8003"}) Account(id)->BeginBalance = id[3] - '0';
  Make();
  CKelvoReportColumn* idColumn = m_view->GetColumn(C::BeginBalance);
  CKelvoReportControl* grid = m_view->GetAccountGrid();
  // Without pins a header click sorts; a second one turns the order round.
  grid->OnHeaderClick(idColumn);
  // Ascending is the order the rows already have, so only this second click changes anything; the
  // third one brings the order back.
  grid->OnHeaderClick(idColumn);
  EXPECT_EQ(Order(), (std::vector<std::string>{"8003", "8002", "8001"}));
  grid->OnHeaderClick(idColumn);
  ASSERT_EQ(Order(), (std::vector<std::string>{"8001", "8002", "8003"}));
  // The last row pinned goes to the top, with icon 10, and selects.
  TakeMessages();
  Click(Account("8003"), C::Pinned);
  EXPECT_EQ(Order(), (std::vector<std::string>{"8003", "8001", "8002"}));
  EXPECT_EQ(Cell(Account("8003"), C::Pinned)->GetIcon(), 10);
  EXPECT_EQ(Account("8003")->pinned, 1);
  // Sorting by the header stays off as long as this count is above zero.
  EXPECT_EQ(m_view->GetPinnedCount(), 1);
  EXPECT_FALSE(grid->GetReportHeader()->IsAllowColumnSort());
  EXPECT_EQ(LogCount("Click Vir Top Col"), 1);
  EXPECT_EQ(LogCount("<App>virtualaccountview click.[8003]"), 1);
  // A click on the pin column still selects the account, with one message for each of the four
  // detail windows.
  EXPECT_EQ(TakeMessages().size(), 4u);
  // With a pin a header click leaves the order.
  grid->OnHeaderClick(idColumn);
  EXPECT_EQ(Order(), (std::vector<std::string>{"8003", "8001", "8002"}));
  // Unpinned, a row goes to the bottom, not back to its place; sorting is back.
  Click(Account("8001"), C::Pinned);
  // 8003 leaves the pins and goes to the end, which gives 8001, 8002, 8003 with 8001 as the only
  // pin left.
  Click(Account("8003"), C::Pinned);
  EXPECT_EQ(Order(), (std::vector<std::string>{"8001", "8002", "8003"}));
  // The last pin goes, and 8001 lands at the end although it was the first row at the start.
  Click(Account("8001"), C::Pinned);
  EXPECT_EQ(Order(), (std::vector<std::string>{"8002", "8003", "8001"}));
  EXPECT_EQ(Cell(Account("8001"), C::Pinned)->GetIcon(), 11);
  EXPECT_EQ(m_view->GetPinnedCount(), 0);
  EXPECT_TRUE(grid->GetReportHeader()->IsAllowColumnSort());
  // Descending, because the last sort was ascending: the header click that was ignored during the
  // pin did not turn the direction round.
  grid->OnHeaderClick(idColumn);
  EXPECT_EQ(Order(), (std::vector<std::string>{"8003", "8002", "8001"}));
}

TEST_F(ClicksTest, OpenStatusClickAsksAndSendsTheOppositeStatus) {
  struct Case {
    const char* account;
    int answer;
    const char* question;
    char sent;  // 0: nothing
  };
  // 8001 comes twice with different answers. That works because sending a change leaves the
  // account's own status as it was.
  const Case cases[] = {
      {"8001", KelvoPrompt::kYes, "确定将操作账户8001 修改为 不允许开仓？", '1'},
      {"8002", KelvoPrompt::kYes, "确定将操作账户8002 修改为 允许开仓？", '0'},
      // An unknown status: the question names the change Yes makes.
      {"8003", KelvoPrompt::kYes, "确定将操作账户8003 修改为 允许开仓？", '0'},
      {"8001", KelvoPrompt::kNo, "确定将操作账户8001 修改为 不允许开仓？", 0},
  };
  Make();
  Login();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    // The view holds the address of m_prompt, so assigning a new value clears the answers and
    // questions without another SetPrompt.
    m_prompt = ScriptedPrompt();
    m_prompt.AddAnswer(c.answer);
    // The recorder adds up over the cases, so each case compares with the count from before its
    // click.
    const size_t before = Sent("ReqUpdAccountStatus").size();
    TakeMessages();
    Click(Account(c.account), C::OpenStatus);
    EXPECT_EQ(Asked(), std::vector<std::string>{c.question});
    // Nothing else: no selection, the grid waits for the answer.
    EXPECT_TRUE(TakeMessages().empty());
    // After a Yes the account still shows its old status; the click sends a request and changes
    // nothing locally.
    EXPECT_EQ(Account(c.account)->openStatus, c.account[3] == '1' ? '0' : c.account[3] == '2' ? '1' : '5');
    const std::vector<ClientCall> sent = Sent("ReqUpdAccountStatus");
    if (c.sent == 0) {
      EXPECT_EQ(sent.size(), before);
      continue;
    }
    ASSERT_EQ(sent.size(), before + 1);
    AccountStatusField expected;
    std::memset(&expected, 0, sizeof expected);
    std::strcpy(expected.InvestorID, c.account);
    expected.Status = c.sent;
    EXPECT_EQ(sent.back().record, Bytes(&expected, sizeof expected));
    // Request ids must not repeat from one change to the next. The first case has no earlier
    // request to compare with.
    if (before > 0) EXPECT_NE(sent.back().requestId, sent[before - 1].requestId);
  }
}

TEST_F(ClicksTest, WithoutTheRightAnOpenStatusClickOnlySelects) {
  // Set before Make, since the view is built with the right.
  m_forceCloseRight = false;
  Make();
  Login();
  // Lacking the right, the click does what a click on the name does: four messages, no question
  // and no request.
  Click(Account("8001"), C::OpenStatus);
  EXPECT_TRUE(m_prompt.GetAsked().empty());
  EXPECT_TRUE(Sent("ReqUpdAccountStatus").empty());
  EXPECT_EQ(TakeMessages().size(), 4u);
}

TEST_F(ClicksTest, SelectionTellsTheDetailViewsInOrderWithAKeyEach) {
  Make();
  Click(Account("8002"), C::Name);
  // The info window gets the account itself, the other three a key. The part after the slash is
  // the key's broker id, empty here.
  const std::vector<std::string> expected = {"info 1069 3 account 8002", "pos 1090 3 key 8002/",
                                             "orders 1090 3 key 8002/", "trades 1090 3 key 8002/"};
  EXPECT_EQ(TakeMessages(), expected);
  // Each receiver takes over its key and frees it, so there have to be three objects; a shared one
  // would be freed three times.
  const AccountKey* keys[] = {m_pos.keys.back(), m_orders.keys.back(), m_trades.keys.back()};
  EXPECT_NE(keys[0], keys[1]);
  EXPECT_NE(keys[1], keys[2]);
  EXPECT_NE(keys[0], keys[2]);
  // -76 selects alone: no log line, no column action.
  ReportNotify notify;
  notify.code = KELVO_NM_REPORT_FOCUS_CHANGED;
  notify.pRow = GridRow(Account("8002"));
  // The pin column is filled in on purpose: with this code the column has to be ignored, or the
  // account would be pinned.
  notify.pColumn = m_view->GetColumn(C::Pinned);
  m_view->OnGridNotify(notify, false);
  EXPECT_EQ(TakeMessages(), expected);
  EXPECT_EQ(Account("8002")->pinned, 0);
  // The one line comes from the click at the start of the test.
  EXPECT_EQ(LogCount("<App>virtualaccountview click.[8002]"), 1);
  // A detail view that does not exist is skipped; the total row selects nothing.
  m_frame.posDetailWnd = 0;
  Click(Account("8001"), C::Name);
  EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"info 1069 3 account 8001", "orders 1090 3 key 8001/",
                                                      "trades 1090 3 key 8001/"}));
  m_view->GetAccountGrid()->OnRowClick(NM_CLICK, m_view->GetAccountGrid()->GetFooterRows()->GetAt(0),
                                       m_view->GetColumn(C::Name), 0, 0);
  EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(ClicksTest, DragsMoveTheRememberedRowToTheRowUnderTheShiftedDrop) {
  for (const char* id : {"8004", "8005"}) AddAccount(id);
  Make();
  CKelvoReportControl* grid = m_view->GetAccountGrid();
  ASSERT_EQ(Order(), (std::vector<std::string>{"8001", "8002", "8003", "8004", "8005"}));
  // Dragged down: the drop point moves up half a row. Just inside row 3 lands on row 2.
  grid->OnBeginDrag({}, 5, RowY(0));
  // y is 20 + 60 + 2 = 82; less 10 it is 72, and (72 - 20) / 20 falls in row 2, where 8001 ends
  // up. Without the shift it would be row 3.
  grid->OnDrop(grid, {}, nullptr, 5, kRowHeight + 3 * kRowHeight + 2);
  EXPECT_EQ(Order(), (std::vector<std::string>{"8002", "8003", "8001", "8004", "8005"}));
  EXPECT_FALSE(m_view->IsDragging(false));
  // Dragged up: down half a row. Just inside the end of row 0 lands on row 1.
  grid->OnBeginDrag({}, 5, RowY(4));
  // y is 38; plus 10 it is 48, inside row 1, which spans 40 to 60. 8005 goes in there and the rows
  // from 8003 on move down by one.
  grid->OnDrop(grid, {}, nullptr, 5, kRowHeight + kRowHeight - 2);
  EXPECT_EQ(Order(), (std::vector<std::string>{"8002", "8005", "8003", "8001", "8004"}));
  // A drop below the last row keeps the drag; the next drop on a row moves the row remembered.
  grid->OnBeginDrag({}, 5, RowY(1));
  // y is 210; less 10 it is 200, while the five rows end at 120, so there is no row to land on.
  grid->OnDrop(grid, {}, nullptr, 5, RowY(9));
  EXPECT_EQ(Order(), (std::vector<std::string>{"8002", "8005", "8003", "8001", "8004"}));
  EXPECT_TRUE(m_view->IsDragging(false));
  // y is 115; less 10 it is 105, inside row 4, which spans 100 to 120. 8005, remembered when the
  // drag began, moves there without a new OnBeginDrag.
  grid->OnDrop(grid, {}, nullptr, 5, RowY(4) + 5);
  EXPECT_EQ(Order(), (std::vector<std::string>{"8002", "8003", "8001", "8004", "8005"}));
  // The grid was rebound over the moved table.
  EXPECT_EQ(grid->GetRows()->GetCount(), 5);
  // A drop without a drag does nothing.
  grid->OnDrop(grid, {}, nullptr, 5, RowY(0));
  EXPECT_EQ(Order(), (std::vector<std::string>{"8002", "8003", "8001", "8004", "8005"}));
}

TEST_F(ClicksTest, BatchGridDragsItsOwnRowsAndClicksSelectAccountsOnly) {
  // The groups have to be there before Make, which builds one row for each. One shared member is
  // enough, since only the group names are compared.
  for (const char* name : {"A", "B", "C"}) {
    VirtualBatchAccountGroup group;
    group.name = name;
    group.members = {Account("8001")};
    m_accounts->AddBatchGroup(group);
  }
  Make();
  CKelvoReportControl* grid = m_view->GetBatchGrid();
  // Without paging a batch row's bookmark is its group, which makes the cast valid; on a page it
  // would be an account.
  auto names = [this] {
    std::vector<std::string> out;
    ReportTable* table = m_view->GetBatchTable();
    for (int i = 0; i < table->GetRowCount(); ++i)
      out.push_back(static_cast<VirtualBatchAccountGroup*>(table->GetRow(i)->GetBookmark())->name.c_str());
    return out;
  };
  ASSERT_EQ(names(), (std::vector<std::string>{"A", "B", "C"}));
  grid->OnBeginDrag({}, 5, RowY(2));
  // y is 170; less 10 it is 160, while the three rows end at 80, so the drag of C stays open.
  grid->OnDrop(grid, {}, nullptr, 5, RowY(7));
  // Each grid keeps a drag state of its own, and the argument picks the grid: true for the batch
  // grid, false for the account grid.
  EXPECT_TRUE(m_view->IsDragging(true));
  EXPECT_FALSE(m_view->IsDragging(false));
  // Dragged up, the top of row 0 lands on it.
  grid->OnDrop(grid, {}, nullptr, 5, kRowHeight + 2);
  // The second drop at 22 lies above the start at 70, so 10 is added: 32 is still in row 0, and C
  // becomes the first.
  EXPECT_EQ(names(), (std::vector<std::string>{"C", "A", "B"}));
  // A group row's click selects nothing; a header click does not sort without paging.
  TakeMessages();
  grid->OnRowClick(NM_CLICK, grid->GetTopRow(0), m_view->GetBatchColumn(C::AccountId), 0, 0);
  grid->OnHeaderClick(m_view->GetBatchColumn(C::AccountId));
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_EQ(names(), (std::vector<std::string>{"C", "A", "B"}));
}

TEST_F(ClicksTest, MenuGreysAndDropsItemsByPlaceRightAndPlatform) {
  // One character per item: a dash for a separator, which has command 0, a plus for an enabled
  // item and a dot for a greyed one.
  auto state = [](const PaneMenuItems& items) {
    std::string out;
    for (const PaneMenuItem& item : items) out += item.command == 0 ? '-' : item.enabled ? '+' : '.';
    return out;
  };
  auto commands = [](const PaneMenuItems& items) {
    std::vector<int> out;
    for (const PaneMenuItem& item : items) out.push_back(item.command);
    return out;
  };
  Make();
  const PaneMenuItems row = m_view->OnContextMenu(true, false);
  EXPECT_EQ(commands(row), (std::vector<int>{32799, 32800, 32810, 32808, 32855, 32852, 32853, 32854, 32874, 32857, 0,
                                             32893, 0, 32791, 32815, 32806}));
  EXPECT_EQ(state(row), "++++++++++-+-+++");
  // Outside the rows and on the total row: the seven account items grey.
  EXPECT_EQ(state(m_view->OnContextMenu(false, false)), "....+..+.+-+-+++");
  EXPECT_EQ(state(m_view->OnContextMenu(true, true)), "....+..+.+-+-+++");
  // The same menu by the pane's general entry: the grid id and the TotalRow place have to give the
  // same result as the two flags above.
  PaneMenuTarget total;
  total.gridId = CVirtualAccountView::kAccountGridId;
  total.place = PaneMenuTarget::TotalRow;
  EXPECT_EQ(state(m_view->ContextMenu(total)), "....+..+.+-+-+++");
  // Four menus were opened so far, and each wrote one line.
  EXPECT_EQ(LogCount("VirVew R Clk"), 4);
  // Without the order right: the order and clearing items.
  Make([](VirtualAccountViewContext& context) { context.orderRight = false; });
  // The five items in places 4 to 8 grey: 32808, 32855, 32852, 32853 and 32854. Compared with the
  // menu off the rows, 32799 and 32800 stay usable.
  EXPECT_EQ(state(m_view->OnContextMenu(true, false)), "+++.....++-+-+++");
  // On a group platform the separator and 止盈设置 go.
  m_publicData.SetPlatformType(1);
  ASSERT_TRUE(m_publicData.IsGroupPlatform());
  // Built again for the changed platform. 32893 and one separator are left out, not greyed, so
  // fourteen entries remain of sixteen.
  Make();
  EXPECT_EQ(commands(m_view->OnContextMenu(true, false)),
            (std::vector<int>{32799, 32800, 32810, 32808, 32855, 32852, 32853, 32854, 32874, 32857, 0, 32791, 32815,
                              32806}));
}

TEST_F(ClicksTest, DetailQueriesSendTheirRecordsAndShowThePaneUnlessBusy) {
  BusyView posView, tradeView, orderView;
  RecordingOrderQueries queries;
  // The busy checks find the docked views by these indexes: orders at 6, positions at 8 and trades
  // at 10.
  m_frame.views[6] = &orderView;
  m_frame.views[8] = &posView;
  m_frame.views[10] = &tradeView;
  m_frame.accountOrderQueries = &queries;
  Make();
  Login();
  ScriptedFilePicker picker;
  // Nothing without a focused row.
  m_view->GetAccountGrid()->SetFocusedRow(nullptr);
  m_view->OnCommand(CVirtualAccountView::CmdQueryPositionDetail, picker, m_prompt);
  EXPECT_TRUE(TakeMessages().empty());
  Focus(Account("8002"));
  // Discards whatever the focus change itself posted, so that the next list holds the messages of
  // the commands alone.
  TakeMessages();
  m_view->OnCommand(CVirtualAccountView::CmdQueryPositionDetail, picker, m_prompt);
  m_view->OnCommand(CVirtualAccountView::CmdQueryTrades, picker, m_prompt);
  m_view->OnCommand(CVirtualAccountView::CmdQueryOrders, picker, m_prompt);
  // Positions and trades each tell their window which account is coming; the order query shows up
  // only in the interface's list below.
  EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"pos 1089 0 account 8002", "trades 1102 0 account 8002"}));
  EXPECT_EQ(queries.shown, std::vector<std::string>{"8002"});
  EXPECT_EQ(m_frame.CountCalls("ShowPosDetailPane"), 1);
  EXPECT_EQ(m_frame.CountCalls("ShowTradeDetailPane"), 1);
  EXPECT_EQ(m_frame.CountCalls("ShowAllOrdersPane"), 1);
  // The call from the login and one for each of the two queries make three.
  ASSERT_TRUE(m_clients.back()->WaitForCalls(3));
  QryInvestorPositionDetailField detail;
  std::memset(&detail, 0, sizeof detail);
  std::strcpy(detail.InvestorID, "8002");
  QryTradeField trade;
  std::memset(&trade, 0, sizeof trade);
  std::strcpy(trade.InvestorID, "8002");
  ASSERT_EQ(Sent("ReqQryInvestorPositionDetail").size(), 1u);
  EXPECT_EQ(Sent("ReqQryInvestorPositionDetail")[0].record, Bytes(&detail, sizeof detail));
  ASSERT_EQ(Sent("ReqQryTrade").size(), 1u);
  EXPECT_EQ(Sent("ReqQryTrade")[0].record, Bytes(&trade, sizeof trade));
  // A busy view gets nothing, and no pane is shown.
  posView.busy = tradeView.busy = orderView.busy = true;
  m_view->OnCommand(CVirtualAccountView::CmdQueryPositionDetail, picker, m_prompt);
  m_view->OnCommand(CVirtualAccountView::CmdQueryTrades, picker, m_prompt);
  m_view->OnCommand(CVirtualAccountView::CmdQueryOrders, picker, m_prompt);
  EXPECT_TRUE(TakeMessages().empty());
  // Still the one entry from before the views became busy.
  EXPECT_EQ(queries.shown.size(), 1u);
  // The sum stays at the three panes shown earlier, one for each command.
  EXPECT_EQ(m_frame.CountCalls("ShowPosDetailPane") + m_frame.CountCalls("ShowTradeDetailPane") +
                m_frame.CountCalls("ShowAllOrdersPane"),
            3);
  // An absent view (window 0, no order queries): nothing sent or shown.
  posView.busy = tradeView.busy = orderView.busy = false;
  // The views are free again, so the absent receivers alone have to stop the commands.
  m_frame.posDetailWnd = 0;
  m_frame.tradeDetailWnd = 0;
  m_frame.accountOrderQueries = nullptr;
  m_view->OnCommand(CVirtualAccountView::CmdQueryPositionDetail, picker, m_prompt);
  m_view->OnCommand(CVirtualAccountView::CmdQueryTrades, picker, m_prompt);
  m_view->OnCommand(CVirtualAccountView::CmdQueryOrders, picker, m_prompt);
  EXPECT_EQ(m_frame.CountCalls("ShowPosDetailPane") + m_frame.CountCalls("ShowTradeDetailPane") +
                m_frame.CountCalls("ShowAllOrdersPane"),
            3);
  // Two in all: the pair sent at first. Neither the busy nor the absent views led to another
  // request.
  EXPECT_EQ(Sent("ReqQryInvestorPositionDetail").size() + Sent("ReqQryTrade").size(), 2u);
}

TEST_F(ClicksTest, ThirdOrderFillsTheDialogWithTheAccountOnly) {
  RecordingProxyDialog dialog;
  m_frame.proxyOrderDlgToOpen = &dialog;
  Make();
  Focus(Account("8003"));
  ScriptedFilePicker picker;
  m_view->OnCommand(CVirtualAccountView::CmdThirdOrder, picker, m_prompt);
  // One command fills the dialog once. Instrument, direction and volume have to stay blank,
  // because the focused row gives only an account.
  ASSERT_EQ(dialog.presets.size(), 1u);
  EXPECT_EQ(dialog.presets[0].accountId, "8003");
  EXPECT_EQ(dialog.presets[0].instrumentId, "");
  EXPECT_EQ(dialog.presets[0].direction, 0);
  EXPECT_EQ(dialog.presets[0].volume, 0);
}

TEST_F(ClicksTest, ClearingCommandsAskTwiceWithNoTheDefault) {
  struct Case {
    const char* name;
    int command;
    std::vector<int> answers;
    bool right;
    std::vector<std::string> asked;
    std::vector<std::string> queued;
  };
  // The question mark in front matches what Asked adds, so these texts also demand that No is the
  // default.
  const std::string second = std::string("? ") + CClearPosConfirmDlg::kSecondQuestion;
  const std::string speculation = std::string("? ") + CVirtualAccountView::kClearSpecQuestion;
  const std::string hedge = std::string("? ") + CVirtualAccountView::kClearHedgeQuestion;
  const int kSpeculation = CVirtualAccountView::CmdClearSpec, kHedge = CVirtualAccountView::CmdClearHedge;
  const int Y = KelvoPrompt::kYes, N = KelvoPrompt::kNo;
  // A No ends the command at once, so the case with No first lists a single question. Without the
  // right both questions are still asked; the refusal comes after them and nothing is queued.
  const std::vector<Case> cases = {
      {"speculation, two Yes", kSpeculation, {Y, Y}, true, {speculation, second}, {"ReqClearSpecPos 8002"}},
      {"speculation, No first", kSpeculation, {N}, true, {speculation}, {}},
      {"speculation, No second", kSpeculation, {Y, N}, true, {speculation, second}, {}},
      {"hedge, two Yes", kHedge, {Y, Y}, true, {hedge, second}, {"ReqClearHedgePos 8002"}},
      {"hedge, No second", kHedge, {Y, N}, true, {hedge, second}, {}},
      {"hedge without the right", kHedge, {Y, Y}, false, {hedge, second, "你的权限不能强平"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The right is set before the view is built again, so each case runs on a view of its own.
    m_forceCloseRight = c.right;
    Make();
    Focus(Account("8002"));
    m_prompt = ScriptedPrompt();
    for (int answer : c.answers) m_prompt.AddAnswer(answer);
    // The queue's record adds up like the prompt's, so both start empty for each case.
    m_queue.calls.clear();
    ScriptedFilePicker picker;
    m_view->OnCommand(c.command, picker, m_prompt);
    EXPECT_EQ(Asked(), c.asked);
    EXPECT_EQ(m_queue.calls, c.queued);
  }
  // ClearAccountPositions: its two questions, then speculation before hedge.
  m_forceCloseRight = true;
  Make();
  m_prompt = ScriptedPrompt();
  m_queue.calls.clear();
  // No answers are scripted here and both requests still go out, so a prompt without a script has
  // to let the questions through as a Yes. The second question is the same one the menu commands
  // ask.
  m_view->ClearAccountPositions(Account("8001"));
  EXPECT_EQ(Asked(), (std::vector<std::string>{std::string("? ") + CVirtualAccountView::kClearAccountQuestion, second}));
  // The order of the two requests is part of the check.
  EXPECT_EQ(m_queue.calls, (std::vector<std::string>{"ReqClearSpecPos 8001", "ReqClearHedgePos 8001"}));
  // The frame reaches it as the view's clearing.
  VirtualAccountClearing* clearing = m_view.get();
  EXPECT_NE(clearing, nullptr);
}
