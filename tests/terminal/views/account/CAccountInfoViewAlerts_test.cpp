// The positions pane's per-trade floating-profit ratio alerts: the
// thresholds it reads, the check of the fund accounts on every quote the
// market view gives it, the risk engine's alerts of the operation accounts,
// and the alert dialog. The accounts-at-risk view is a recording window, or
// the real pane.
#include <algorithm>
#include <map>
#include <random>

#include "AccountRiskStateList.h"
#include "CAccountInfoViewTestSupport.h"
#include "CProfitRatioAlertDlg.h"
#include "CRiskAccountView.h"
#include "MarketInfo.h"
#include "PostWndMessage.h"
#include "ProfitRatioRiskItem.h"

namespace infotest {
namespace {

// An alert as "9001|0001|rb2405|0|5.000000|-0.060000".
std::string Describe(const ProfitRatioRiskItem& alert) {
  char values[128];
  std::snprintf(values, sizeof values, "|%f|%f", alert.Threshold, alert.Ratio);
  return std::string(alert.AccountID.c_str()) + "|" + alert.BrokerID.c_str() + "|" + alert.InstrumentID.c_str() +
         "|" + alert.Direction + values;
}

// The accounts-at-risk view's window: what it is posted, as "1176 " or
// "1177 " and the record.
class AlertWindow : public WndReceiver {
 public:
  AlertWindow() : m_registration(this) {}
  WndHandle Handle() const { return m_registration.GetHandle(); }
  void OnWndMessage(WndMessage& message) override {
    auto item = message.record.Take<ProfitRatioRiskItem>();
    posted.push_back(std::to_string(message.message) + " " + (item != nullptr ? Describe(*item) : "null"));
  }
  // Delivers what is queued and hands it over.
  std::vector<std::string> Take() {
    WndSystem::Queue().Pump();
    std::vector<std::string> out;
    out.swap(posted);
    return out;
  }
  std::vector<std::string> posted;

 private:
  WndRegistration m_registration;
};

// The shell's dialog: notes what the pane asks of it, then does it.
class RecordingAlertDlg : public CProfitRatioAlertDlg {
 public:
  explicit RecordingAlertDlg(std::vector<std::string>* calls) : m_calls(calls) {}
  void SetNotifyWindow(WndHandle wnd) override {
    m_calls->push_back("SetNotifyWindow");
    CProfitRatioAlertDlg::SetNotifyWindow(wnd);
  }
  void Create(int templateId, WndHandle parent) override {
    m_calls->push_back("Create " + std::to_string(templateId));
    CProfitRatioAlertDlg::Create(templateId, parent);
  }
  void SetWindowText(const std::string& title) override {
    m_calls->push_back("SetWindowText " + title);
    CProfitRatioAlertDlg::SetWindowText(title);
  }
  void CenterWindow() override {
    m_calls->push_back("CenterWindow");
    CProfitRatioAlertDlg::CenterWindow();
  }
  void ShowWindow(int command) override {
    m_calls->push_back("ShowWindow " + std::to_string(command));
    CProfitRatioAlertDlg::ShowWindow(command);
  }
  void SetPositionList(const Alerts& alerts) override {
    m_calls->push_back("SetPositionList " + std::to_string(alerts.size()));
    CProfitRatioAlertDlg::SetPositionList(alerts);
  }
  void RemovePositionRow(const ProfitRatioRiskItem& alert) override {
    m_calls->push_back(std::string("RemovePositionRow ") + alert.InstrumentID.c_str());
    CProfitRatioAlertDlg::RemovePositionRow(alert);
  }

 private:
  std::vector<std::string>* m_calls;
};

class AccountInfoAlertsTest : public AccountInfoViewTest {
 protected:
  void SetUp() override {
    AccountInfoViewTest::SetUp();
    ASSERT_EQ(m_db->Execute("delete from riskProductconfig"), 0);
    m_frame.riskAccountWnd = m_riskWnd.Handle();
  }

  // Setting 15 as text (null: none), the product rows, setting 16 (-1: none).
  void Thresholds(const char* global, const std::vector<std::pair<const char*, double>>& products = {},
                  int dialog = 1) {
    if (global != nullptr) SetSetting(View::kGlobalProfitRatioSetting, 0, global);
    int id = 0;
    for (const auto& [product, value] : products)
      ASSERT_EQ(m_db->ExecuteBound("insert into riskProductconfig(riskID,pruductid,value) values(?,?,?)",
                                   {KelvoDBParam::MakeInt(id++), KelvoDBParam::MakeText(product),
                                    KelvoDBParam::MakeDouble(value)}),
                0);
    if (dialog >= 0) SetSetting(View::kProfitRatioDialogSetting, dialog);
  }
  // The pane with the shell's dialog, which records what it is asked.
  void MakeAlertView() {
    MakeView([this](AccountInfoViewContext& context) {
      context.makeProfitRatioAlertDlg = [this] {
        ++m_dialogsMade;
        return std::make_unique<RecordingAlertDlg>(&m_dialogCalls);
      };
    });
    m_queue.Take();
  }
  // A fund account of that equity holding one lot of rb2405 long opened at
  // 3,500: each yuan of the price is 10 of per-trade profit.
  RealAccount* Holder(const char* id, double equity, const char* instrument = "rb2405", char direction = '0') {
    RealAccount* account = m_fund->FindRealAccount(id);
    if (account == nullptr) account = AddFund(id);
    account->dinamicProfit = equity;
    Lots lots;
    lots.instrument = instrument;
    lots.direction = direction;
    lots.speculation = 1;
    lots.openPrice = lots.positionPrice = instrument == std::string("cu2406") ? 70000 : 3500;
    Hold(account, lots);
    return account;
  }
  // The market view shows a quote and hands it to the pane.
  void QuoteArrives(const char* instrument, double price, CAccountInfoView* view = nullptr) {
    Quote(instrument, price);
    MarketInfo quote;
    CopyText(quote.m_DepthMarketData.InstrumentID, instrument);
    quote.m_DepthMarketData.LastPrice = price;
    (view != nullptr ? view : m_view.get())->OnReciveMarket(quote);
  }
  std::vector<std::string> Alerts(const CAccountInfoView* view = nullptr) const {
    std::vector<std::string> out;
    for (const auto& alert : (view != nullptr ? view : m_view.get())->GetProfitRatioAlerts())
      out.push_back(Describe(*alert));
    return out;
  }
  static std::unique_ptr<ProfitRatioRiskItem> EngineAlert(const char* account, const char* instrument, char direction,
                                                          const char* broker = "") {
    auto alert = std::make_unique<ProfitRatioRiskItem>();
    alert->AccountID = account;
    alert->BrokerID = broker;
    alert->InstrumentID = instrument;
    alert->Direction = direction;
    alert->Threshold = 5;
    alert->Ratio = -0.07;
    return alert;
  }
  // The risk engine posts to the pane's window.
  void EnginePost(uint32_t message, std::unique_ptr<ProfitRatioRiskItem> alert) {
    ASSERT_TRUE(PostWndMessage(m_view->GetWnd(), message, alert));
    WndSystem::Queue().Pump();
  }
  const CProfitRatioAlertDlg* Dialog() const { return m_view->GetProfitRatioAlertDlg(); }
  // The dialog's rows as "9001|资金账户|rb2405|买|5.000000|-6.000000".
  std::vector<std::string> DialogRows() const {
    std::vector<std::string> out;
    if (Dialog() == nullptr) return out;
    for (const CProfitRatioAlertDlg::Row& row : Dialog()->GetRows())
      out.push_back(row.account + "|" + row.kind + "|" + row.instrument + "|" + row.direction + "|" + row.threshold +
                    "|" + row.ratio);
    return out;
  }
  std::vector<std::string> TakeDialogCalls() {
    std::vector<std::string> out;
    out.swap(m_dialogCalls);
    return out;
  }

  AlertWindow m_riskWnd;
  std::vector<std::string> m_dialogCalls;
  int m_dialogsMade = 0;
};

using Strings = std::vector<std::string>;

// ---- thresholds ----

TEST_F(AccountInfoAlertsTest, TheProductThresholdsAreReadAtTheStartAndAgainEachOneQueuedToTheEngine) {
  Thresholds("2.5", {{"rb", 3}, {"cu", 8}, {"rb", 4}});
  MakeView();
  // The global one first, then a type 41 per row in the table's order.
  EXPECT_EQ(m_queue.Take(), (Strings{"SetAccInfoWnd", "SetGlobalProfitRatio 2.5", "SetProductProfitRatio rb 3",
                                     "SetProductProfitRatio cu 8", "SetProductProfitRatio rb 4"}));
  ASSERT_EQ(m_view->GetProfitRatioThresholds().size(), 3u);
  EXPECT_EQ(m_view->GetProfitRatioThresholds()[2]->code, "rb");
  EXPECT_EQ(m_view->GetProfitRatioThresholds()[2]->value, 4);
  EXPECT_EQ(m_view->GetGlobalProfitRatio(), 2.5);

  // The settings page saved other thresholds: the list is made anew and sent whole.
  ASSERT_EQ(m_db->Execute("delete from riskProductconfig where pruductid='rb'"), 0);
  m_view->ReadRiskProductConfig();
  EXPECT_EQ(m_queue.Take(), (Strings{"SetProductProfitRatio cu 8"}));
  EXPECT_EQ(m_view->GetProfitRatioThresholds().size(), 1u);

  // An unreadable table: logged, and the list stays empty.
  ASSERT_EQ(m_db->Execute("drop table riskProductconfig"), 0);
  m_view->ReadRiskProductConfig();
  EXPECT_TRUE(m_view->GetProfitRatioThresholds().empty());
  EXPECT_TRUE(m_queue.Take().empty());
  EXPECT_EQ(LogCount("<Error>Read Riskconfig fail"), 1);
}

TEST_F(AccountInfoAlertsTest, WithNoThresholdAtAllTheCheckEndsAndAnOpenAlertStays) {
  Thresholds("5");
  MakeAlertView();
  RealAccount* account = Holder("9001", 10000);
  QuoteArrives("rb2405", 3440);
  ASSERT_EQ(Alerts().size(), 1u);
  m_riskWnd.Take();
  // The user cleared the global threshold: nothing is checked, so nothing ends.
  m_system->GetConfig(View::kGlobalProfitRatioSetting)->valuestr = "0";
  QuoteArrives("rb2405", 3600);
  EXPECT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(account->GetPosition("rb2405", '0')->ProfitRatioAlert, 1);
  EXPECT_TRUE(m_riskWnd.Take().empty());
  // An instrument the store does not know ends the check too.
  m_system->GetConfig(View::kGlobalProfitRatioSetting)->valuestr = "5";
  Holder("9002", 10000, "ag2406");
  QuoteArrives("ag2406", 1);
  EXPECT_EQ(Alerts().size(), 1u);
}

// ---- the check of the fund accounts ----

TEST_F(AccountInfoAlertsTest, TheThresholdAndTheRatioOfAQuotedPositionDecideItsAlert) {
  struct Case {
    const char* name;
    const char* global;  // setting 15; null: missing
    double product;      // rb's row; < 0: none
    double equity;
    double price;  // of rb2405: each yuan from 3,500 is 10 of per-trade profit
    bool raised;
    double threshold;
    double ratio;
  };
  const Case cases[] = {
      {"global 5, product 3: 3", "5", 3, 10000, 3400, true, 3, -0.1},
      {"global 5, product 8: 5", "5", 8, 10000, 3400, true, 5, -0.1},
      {"global 0, product 8: 8", "0", 8, 10000, 3400, true, 8, -0.1},
      {"no global, product 8: 8", nullptr, 8, 10000, 3400, true, 8, -0.1},
      {"global 5, product 0: 5", "5", 0, 10000, 3400, true, 5, -0.1},
      {"-600 on 10,000 over 5", "5", -1, 10000, 3440, true, 5, -0.06},
      {"+600 never alerts", "5", -1, 10000, 3560, false, 0, 0},
      {"6 % under a threshold of 8", nullptr, 8, 10000, 3440, false, 0, 0},
      {"exactly the threshold is not over", "5", -1, 10000, 3450, false, 0, 0},
      {"equity 0.000001 gives ratio 0", "5", -1, 0.000001, 3000, false, 0, 0},
      {"equity 0 gives ratio 0", "5", -1, 0, 3000, false, 0, 0},
      {"a global text that is no number counts 0", "abc", -1, 10000, 3000, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(m_db->Execute("delete from riskProductconfig"), 0);
    ASSERT_EQ(m_db->Execute("delete from systemconfig where id in (15,16)"), 0);
    std::vector<std::pair<const char*, double>> products;
    if (c.product >= 0) products.emplace_back("rb", c.product);
    Thresholds(c.global, products);
    m_view.reset();
    m_fund = std::make_unique<RealAccountManager>(m_instruments.get());
    MakeAlertView();
    RealAccount* account = Holder("9001", c.equity);
    QuoteArrives("rb2405", c.price);
    const PositionInfo* position = account->GetPosition("rb2405", '0');
    EXPECT_EQ(position->ProfitRatioAlert, c.raised ? 1 : 0);
    if (!c.raised) {
      EXPECT_TRUE(Alerts().empty());
      EXPECT_TRUE(m_riskWnd.Take().empty());
      EXPECT_EQ(Dialog(), nullptr);
      continue;
    }
    ProfitRatioRiskItem expected;
    expected.AccountID = "9001";
    expected.BrokerID = "0001";
    expected.InstrumentID = "rb2405";
    expected.Direction = '0';
    expected.Threshold = c.threshold;
    expected.Ratio = c.ratio;
    EXPECT_EQ(Alerts(), (Strings{Describe(expected)}));
    EXPECT_EQ(m_riskWnd.Take(), (Strings{"1176 " + Describe(expected)}));
    EXPECT_EQ(m_view->GetNewProfitRatioAlert(), 1);
    EXPECT_EQ(DialogRows(), (Strings{"9001|资金账户|rb2405|买|" + PrintedDouble("%lf", c.threshold) + "|" +
                                     PrintedDouble("%lf", c.ratio * 100)}));
  }
}

TEST_F(AccountInfoAlertsTest, AnAlertIsRefreshedWhileOverAndEndsWhenTheLossShrinksOrTheEquityGoes) {
  Thresholds("5");
  MakeAlertView();
  RealAccount* account = Holder("9001", 10000);
  QuoteArrives("rb2405", 3440);
  // The store's position is revalued from the market view's price.
  EXPECT_EQ(account->GetPosition("rb2405", '0')->FloatProfit, -600);
  EXPECT_EQ(m_riskWnd.Take(), (Strings{"1176 9001|0001|rb2405|0|5.000000|-0.060000"}));

  // Still over: the record takes the new ratio, nothing is posted.
  QuoteArrives("rb2405", 3420);
  EXPECT_EQ(Alerts(), (Strings{"9001|0001|rb2405|0|5.000000|-0.080000"}));
  EXPECT_TRUE(m_riskWnd.Take().empty());
  EXPECT_EQ(DialogRows(), (Strings{"9001|资金账户|rb2405|买|5.000000|-8.000000"}));

  // Back under: the record and its dialog row go, the keys are posted.
  QuoteArrives("rb2405", 3460);
  EXPECT_TRUE(Alerts().empty());
  EXPECT_TRUE(DialogRows().empty());
  EXPECT_EQ(account->GetPosition("rb2405", '0')->ProfitRatioAlert, 0);
  EXPECT_EQ(m_riskWnd.Take(), (Strings{"1177 9001|0001|rb2405|0|0.000000|0.000000"}));

  // Over again, then the equity drops to nothing: the ratio is 0 and the alert ends.
  QuoteArrives("rb2405", 3400);
  EXPECT_EQ(Alerts().size(), 1u);
  account->dinamicProfit = 0.000001;
  QuoteArrives("rb2405", 3300);
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(m_riskWnd.Take(), (Strings{"1176 9001|0001|rb2405|0|5.000000|-0.100000",
                                       "1177 9001|0001|rb2405|0|0.000000|0.000000"}));
}

TEST_F(AccountInfoAlertsTest, AClosedPositionsAlertEndsAtTheNextQuoteOfAnyInstrument) {
  Thresholds("5");
  MakeAlertView();
  RealAccount* closed = Holder("9001", 10000);
  Holder("9002", 10000, "cu2406");
  QuoteArrives("rb2405", 3400);
  ASSERT_EQ(Alerts().size(), 1u);
  m_riskWnd.Take();
  closed->RemovePosition(closed->GetPosition("rb2405", '0'));
  // cu2406 is not the alert's instrument, and 9002 does not lose.
  QuoteArrives("cu2406", 70000);
  EXPECT_TRUE(Alerts().empty());
  EXPECT_TRUE(DialogRows().empty());
  EXPECT_EQ(m_riskWnd.Take(), (Strings{"1177 9001|0001|rb2405|0|0.000000|0.000000"}));
  EXPECT_EQ(LogCount("<Debug> CheckProfitRatioRisk Delete :[rb2405]"), 1);
  EXPECT_EQ(LogCount("<Debug> CheckProfitRatioRisk Post to Riskaccountview :[rb2405]"), 1);
  // Nothing is left to end.
  QuoteArrives("cu2406", 70000);
  EXPECT_TRUE(m_riskWnd.Take().empty());
}

TEST_F(AccountInfoAlertsTest, EveryHolderOfTheQuotedInstrumentIsCheckedWhateverThePaneShows) {
  Thresholds("5");
  MakeAlertView();
  RealAccount* shown = Holder("9001", 10000);
  Holder("9003", 900000, "cu2406", '1');
  Holder("9002", 10000, "cu2406");
  Holder("9002", 10000, "cu2406", '1');
  Show(shown);
  // A lot of cu2406 (5 tons) at 69,880 loses 600 on the long side and gains it on the short one.
  QuoteArrives("cu2406", 69880);
  EXPECT_EQ(Alerts(), (Strings{"9002|0001|cu2406|0|5.000000|-0.060000"}));
  EXPECT_EQ(m_riskWnd.Take(), (Strings{"1176 9002|0001|cu2406|0|5.000000|-0.060000"}));
  // The shown account's rows stay as they are.
  EXPECT_EQ(Rows(), (Strings{"rb2405 买"}));

  // Then the short side loses: its alert starts as the long one's ends, in
  // the store's order of the accounts, 9002 before 9003, long before short.
  QuoteArrives("cu2406", 80000);
  EXPECT_EQ(m_riskWnd.Take(), (Strings{"1177 9002|0001|cu2406|0|0.000000|0.000000",
                                       "1176 9002|0001|cu2406|1|5.000000|-5.000000",
                                       "1176 9003|0001|cu2406|1|5.000000|-0.055556"}));
}

TEST_F(AccountInfoAlertsTest, WithoutTheAccountsAtRiskViewTheAlertsAreKeptAndNothingIsPosted) {
  Thresholds("5");
  m_frame.riskAccountWnd = 0;
  MakeAlertView();
  Holder("9001", 10000);
  const size_t pending = WndSystem::Queue().GetPendingCount();
  QuoteArrives("rb2405", 3400);
  EXPECT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(WndSystem::Queue().GetPendingCount(), pending);
}

// ---- the real accounts-at-risk pane ----

TEST_F(AccountInfoAlertsTest, AFundAccountsAlertIsANoticeRowOfTheAccountsAtRiskPaneInPercent) {
  Thresholds("5");
  AccountRiskStateList states;
  RiskAccountViewContext riskContext;
  riskContext.frame = &m_frame;
  riskContext.db = m_db.get();
  riskContext.log = m_log.get();
  riskContext.states = &states;
  riskContext.virtualAccounts = m_operation.get();
  riskContext.realAccounts = m_fund.get();
  riskContext.registerRiskWnd = [](WndHandle) {};
  CRiskAccountView risk(riskContext);
  risk.OnInitialUpdate();
  m_frame.riskAccountWnd = risk.GetWnd();
  MakeAlertView();
  Holder("9001", 10000);
  QuoteArrives("rb2405", 3440);
  WndSystem::Queue().Pump();
  ASSERT_EQ(risk.GetTable()->GetRowCount(), 1);
  EXPECT_EQ(risk.CellText(0, "账户类别"), "资金账户");
  EXPECT_EQ(risk.CellText(0, "账户ID"), "9001");
  EXPECT_EQ(risk.CellText(0, "详细信息"),
            "合约:rb2405|买 超过设置的逐笔浮盈权益占比:5.000000 当前逐笔浮盈权益占比为:-6.000000");
  QuoteArrives("rb2405", 3500);
  WndSystem::Queue().Pump();
  EXPECT_EQ(risk.GetTable()->GetRowCount(), 0);
  m_view.reset();
  states.Clear();
}

// ---- the risk engine's alerts and the dialog ----

TEST_F(AccountInfoAlertsTest, TheDialogIsMadeOnceForThePanesOwnAlertAndShowsTheWholeListUntilOk) {
  Thresholds("5");
  MakeAlertView();
  // The engine's alert is listed; it sets no new-alert mark, so nothing pops up.
  EnginePost(UM_ProfitRatioAlert, EngineAlert("91001", "rb2405", '0'));
  EXPECT_EQ(Alerts(), (Strings{"91001||rb2405|0|5.000000|-0.070000"}));
  EXPECT_EQ(Dialog(), nullptr);

  Holder("9001", 10000);
  QuoteArrives("rb2405", 3440);
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(TakeDialogCalls(), (Strings{"SetNotifyWindow", "Create 251", "SetWindowText 逐笔浮盈占比风险提示",
                                        "CenterWindow", "ShowWindow 1", "SetPositionList 2"}));
  EXPECT_EQ(Dialog()->GetNotifyWindow(), m_view->GetWnd());
  EXPECT_EQ(Dialog()->GetParentWindow(), m_view->GetWnd());
  EXPECT_TRUE(Dialog()->IsCentred());
  EXPECT_EQ(DialogRows(), (Strings{"91001|操作账户|rb2405|买|5.000000|-7.000000",
                                   "9001|资金账户|rb2405|买|5.000000|-6.000000"}));
  // While the mark stays, each checked quote and each engine alert shows it again with the list.
  QuoteArrives("cu2406", 70000);
  EnginePost(UM_ProfitRatioAlert, EngineAlert("91002", "cu2406", '1'));
  EXPECT_EQ(TakeDialogCalls(), (Strings{"ShowWindow 5", "SetPositionList 2", "ShowWindow 5", "SetPositionList 3"}));
  EXPECT_EQ(DialogRows().size(), 3u);

  // OK hides it and tells the pane: the alerts go on, the dialog stays closed.
  const_cast<CProfitRatioAlertDlg*>(Dialog())->OnOK();
  WndSystem::Queue().Pump();
  EXPECT_EQ(m_view->GetNewProfitRatioAlert(), 0);
  EXPECT_EQ(LogCount("<App> CLICK m_ClickProfitByVolumeRation]"), 1);
  EXPECT_FALSE(Dialog()->IsVisible());
  QuoteArrives("rb2405", 3420);
  EnginePost(UM_ProfitRatioAlert, EngineAlert("91003", "rb2405", '1'));
  EXPECT_EQ(Alerts().size(), 4u);
  EXPECT_FALSE(Dialog()->IsVisible());
  TakeDialogCalls();

  // The pane's next alert opens the same dialog again with the full list.
  Holder("9002", 10000);
  QuoteArrives("rb2405", 3420);
  EXPECT_EQ(m_dialogsMade, 1);
  EXPECT_EQ(TakeDialogCalls(), (Strings{"ShowWindow 5", "SetPositionList 5"}));
  EXPECT_TRUE(Dialog()->IsVisible());
  EXPECT_EQ(DialogRows().size(), 5u);
  EXPECT_EQ(DialogRows()[1], "9001|资金账户|rb2405|买|5.000000|-8.000000");
}

TEST_F(AccountInfoAlertsTest, WithoutSetting16ItIsStoredAs0AndTheDialogNeverOpens) {
  Thresholds("5", {}, -1);
  MakeAlertView();
  Holder("9001", 10000);
  QuoteArrives("rb2405", 3440);
  EXPECT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(m_riskWnd.Take().size(), 1u);
  EXPECT_EQ(Dialog(), nullptr);
  ASSERT_NE(m_system->GetConfig(View::kProfitRatioDialogSetting), nullptr);
  EXPECT_EQ(m_system->GetConfig(View::kProfitRatioDialogSetting)->value, 0);
  EXPECT_EQ(Int("select value from systemconfig where id=16"), 0);
  // Any value but 1 keeps it closed.
  m_system->GetConfig(View::kProfitRatioDialogSetting)->value = 2;
  QuoteArrives("rb2405", 3400);
  EXPECT_EQ(Dialog(), nullptr);
}

TEST_F(AccountInfoAlertsTest, AnEngineAlertEndsByAccountInstrumentAndDirectionWhateverTheBroker) {
  Thresholds("5");
  MakeAlertView();
  // Open the dialog with the pane's own alert, beside two of the engine's.
  EnginePost(UM_ProfitRatioAlert, EngineAlert("91001", "rb2405", '0'));
  EnginePost(UM_ProfitRatioAlert, EngineAlert("91001", "rb2405", '1'));
  Holder("9001", 10000);
  QuoteArrives("rb2405", 3440);
  ASSERT_EQ(DialogRows().size(), 3u);
  TakeDialogCalls();

  // An end of another direction of no alert changes nothing but the dialog's call.
  EnginePost(UM_ProfitRatioAlertEnd, EngineAlert("91001", "cu2406", '0'));
  EXPECT_EQ(Alerts().size(), 3u);
  // The end carries a broker id of its own: still the first record of the three keys goes.
  EnginePost(UM_ProfitRatioAlertEnd, EngineAlert("91001", "rb2405", '1', "7777"));
  EXPECT_EQ(Alerts(), (Strings{"91001||rb2405|0|5.000000|-0.070000", "9001|0001|rb2405|0|5.000000|-0.060000"}));
  EXPECT_EQ(TakeDialogCalls(), (Strings{"RemovePositionRow cu2406", "RemovePositionRow rb2405"}));
  // The dialog's row is an operation account's, so the broker id given does not find it.
  EXPECT_EQ(DialogRows(), (Strings{"91001|操作账户|rb2405|买|5.000000|-7.000000",
                                   "91001|操作账户|rb2405|卖|5.000000|-7.000000",
                                   "9001|资金账户|rb2405|买|5.000000|-6.000000"}));
  EXPECT_EQ(LogCount("<Debug> CheckProfitRatioRisk Delete :[rb2405]"), 1);
  // The engine's end of a fund account's alert ends the pane's own record too, its mark stays.
  EnginePost(UM_ProfitRatioAlertEnd, EngineAlert("9001", "rb2405", '0'));
  EXPECT_EQ(Alerts(), (Strings{"91001||rb2405|0|5.000000|-0.070000"}));
  EXPECT_EQ(m_riskWnd.Take().size(), 1u) << "the engine's ends post nothing";
}

TEST_F(AccountInfoAlertsTest, TheListsAndTheDialogGoWithThePane) {
  Thresholds("5");
  bool dialogGone = false;
  class WatchedDlg : public CProfitRatioAlertDlg {
   public:
    explicit WatchedDlg(bool* gone) : m_gone(gone) {}
    ~WatchedDlg() override { *m_gone = true; }

   private:
    bool* m_gone;
  };
  MakeView([&dialogGone](AccountInfoViewContext& context) {
    context.makeProfitRatioAlertDlg = [&dialogGone] { return std::make_unique<WatchedDlg>(&dialogGone); };
  });
  Holder("9001", 10000);
  QuoteArrives("rb2405", 3440);
  EnginePost(UM_ProfitRatioAlert, EngineAlert("91001", "rb2405", '0'));
  ASSERT_EQ(Alerts().size(), 2u);
  // An engine alert still queued when the pane goes is freed by the queue
  // (the sanitizer build finds a leak or a use of the gone pane).
  auto queued = EngineAlert("91002", "rb2405", '0');
  ASSERT_TRUE(PostWndMessage(m_view->GetWnd(), UM_ProfitRatioAlert, queued));
  m_view.reset();
  EXPECT_TRUE(dialogGone);
  WndSystem::Queue().Pump();
}

// ---- the holders' check against the walk over every fund account ----

// Two stores alike and a pane over each, one checking the holders of the
// quoted instrument, the other walking every account: after each step of a
// random day of quotes, closed positions, equity moves and engine alerts
// they hold the same list, flags and dialog rows, and each account's posts
// came in the same order.
TEST_F(AccountInfoAlertsTest, TheHoldersCheckKeepsTheListsAndPostsOfTheWalkOverEveryAccount) {
  Thresholds("6", {{"cu", 4}, {"IF", 0}});
  const char* const instruments[] = {"rb2405", "cu2406", "IF2406"};
  const double bases[] = {3500, 70000, 3900};
  constexpr int kAccounts = 14;
  struct World {
    std::unique_ptr<RealAccountManager> store;
    InfoFrame frame;
    AlertWindow riskWnd;
    std::unique_ptr<CAccountInfoView> view;
    std::map<std::string, Strings> postsByAccount;
  };
  World holders;
  World walk;
  std::mt19937 random(66);
  auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  // The same accounts and positions in both stores.
  std::vector<std::tuple<std::string, double, std::vector<Lots>>> book;
  for (int n = 0; n < kAccounts; ++n) {
    std::vector<Lots> positions;
    for (int k = 0; k < 3; ++k) {
      if (between(0, 2) == 0) continue;
      for (char direction : {'0', '1'}) {
        if (between(0, 1) == 0) continue;
        Lots lots;
        lots.instrument = instruments[k];
        lots.direction = direction;
        lots.speculation = between(1, 4);
        lots.openPrice = lots.positionPrice = bases[k] * (1 + between(-20, 20) / 1000.0);
        positions.push_back(lots);
      }
    }
    book.emplace_back("7" + std::to_string(100 + n), between(20000, 400000), positions);
  }
  for (World* world : {&holders, &walk}) {
    world->store = std::make_unique<RealAccountManager>(m_instruments.get());
    for (const auto& [id, equity, positions] : book) {
      auto* account = new RealAccount(m_instruments.get());
      account->accountId = id.c_str();
      // The first has no broker id, as an operation account's alert has none.
      account->brokerId = id == std::get<0>(book.front()) ? "" : "0001";
      account->dinamicProfit = equity;
      for (const Lots& lots : positions) account->AddPosition(MakePosition(id.c_str(), lots).release());
      world->store->AddRealAccount(account);
    }
    world->frame.riskAccountWnd = world->riskWnd.Handle();
  }
  MakeView();
  for (World* world : {&holders, &walk}) {
    AccountInfoViewContext context;
    context.frame = &world->frame;
    context.fundAccounts = world->store.get();
    context.instruments = m_instruments.get();
    context.systemConfig = m_system.get();
    context.db = m_db.get();
    context.log = m_log.get();
    context.marketRows = [this](const char* id) -> MarketRow* {
      const auto found = m_market.find(id);
      return found != m_market.end() ? &found->second : nullptr;
    };
    world->view = std::make_unique<CAccountInfoView>(context);
    world->view->OnInitialUpdate();
  }
  auto collect = [](World& world) {
    for (const std::string& post : world.riskWnd.Take())
      world.postsByAccount[post.substr(5, post.find('|') - 5)].push_back(post);
  };
  auto flags = [](const World& world) {
    std::string out;
    for (const auto& [id, account] : world.store->GetAccounts())
      for (const auto& [key, position] : account->GetPositions()) out += std::to_string(position->ProfitRatioAlert);
    return out;
  };
  auto dialogRows = [](const World& world) {
    std::vector<CProfitRatioAlertDlg::Row> rows;
    if (const CProfitRatioAlertDlg* dialog = world.view->GetProfitRatioAlertDlg()) rows = dialog->GetRows();
    return rows;
  };
  int raised = 0;
  int gone = 0;
  for (int step = 0; step < 400; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const int what = between(0, 19);
    const int k = between(0, 2);
    if (what < 14) {
      const double price = bases[k] * (1 + between(-60, 60) / 1000.0);
      Quote(instruments[k], price);
      MarketInfo quote;
      CopyText(quote.m_DepthMarketData.InstrumentID, instruments[k]);
      holders.view->CheckProfitRatioRisk(quote);
      walk.view->CheckProfitRatioRiskOverAllAccounts(quote);
    } else if (what < 16) {
      // A position closed in both stores.
      const std::string id = std::get<0>(book[static_cast<size_t>(between(0, kAccounts - 1))]);
      const char direction = between(0, 1) == 0 ? '0' : '1';
      for (World* world : {&holders, &walk}) {
        RealAccount* account = world->store->FindRealAccount(id.c_str());
        if (PositionInfo* position = account->GetPosition(instruments[k], direction)) {
          account->RemovePosition(position);
          gone += world == &holders ? 1 : 0;
        }
      }
    } else if (what < 18) {
      const std::string id = std::get<0>(book[static_cast<size_t>(between(0, kAccounts - 1))]);
      const double equity = between(0, 3) == 0 ? 0 : between(20000, 400000);
      for (World* world : {&holders, &walk}) world->store->FindRealAccount(id.c_str())->dinamicProfit = equity;
    } else {
      // The engine's alert of an operation account, or its end; one
      // operation account has the id of the fund account without a broker.
      const uint32_t message = what == 18 ? UM_ProfitRatioAlert : UM_ProfitRatioAlertEnd;
      const int which = between(0, 3);
      const std::string id = which == 0 ? std::get<0>(book.front()) : "9" + std::to_string(which);
      for (World* world : {&holders, &walk}) {
        auto alert = EngineAlert(id.c_str(), instruments[k], '0');
        ASSERT_TRUE(PostWndMessage(world->view->GetWnd(), message, alert));
      }
      WndSystem::Queue().Pump();
    }
    collect(holders);
    collect(walk);
    ASSERT_EQ(Alerts(holders.view.get()), Alerts(walk.view.get()));
    ASSERT_EQ(flags(holders), flags(walk));
    ASSERT_EQ(dialogRows(holders), dialogRows(walk));
    ASSERT_EQ(holders.postsByAccount, walk.postsByAccount);
    raised = std::max(raised, static_cast<int>(holders.view->GetProfitRatioAlerts().size()));
  }
  // The day did what it is meant to.
  EXPECT_GE(raised, 5);
  EXPECT_GE(gone, 5);
  EXPECT_NE(holders.view->GetProfitRatioAlertDlg(), nullptr);
  for (World* world : {&holders, &walk}) world->view.reset();
}

}  // namespace
}  // namespace infotest
