// The main frame's window, its panes and the style dialog on the offscreen platform.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>
#include <QLabel>
#include <QPushButton>
#include <filesystem>

#include "AccountOrderQueries.h"
#include "AccountRiskStateList.h"
#include "AveragePriceView.h"
#include "CAccountOrderView.h"
#include "CAccountOrderViewWidget.h"
#include "CKelvoDockingPaneLayout.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportRows.h"
#include "CKelvoServerRiskControlApp.h"
#include "CPosDetailView.h"
#include "CPosDetailViewWidget.h"
#include "CRealAccountView.h"
#include "CRealAccountViewWidget.h"
#include "CRiskAccountView.h"
#include "CRiskAccountViewWidget.h"
#include "CTradeDetailView.h"
#include "CTradeDetailViewWidget.h"
#include "CVirtualAccountView.h"
#include "CVirtualAccountViewWidget.h"
#include "InstrumentManager.h"
#include "Kelvo_Log.h"
#include "MarketQuoteReceiver.h"
#include "PaneViews.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "ShellWindows.h"
#include "CommonHelpers.h"
#include "CKelvoDockingPaneManager.h"
#include "CExportProgressDlg.h"
#include "CKelvoStatusBar.h"
#include "CSaveStyleDlg.h"
#include "CommandRegistry.h"
#include "GbkText.h"
#include "LoginSharedFields.h"
#include "MainFrameTestSupport.h"
#include "MainFrameWindow.h"
#include "PaneLayout.h"
#include "PublicData.h"

namespace {

// Builds a CMainFrame and its MainFrameWindow over the database of the base fixture. The context
// takes raw pointers to the fixture's members, so these members must outlive the frame, and a test
// changes login, session, database rows or settings before Open for them to count while the window
// is built.
class MainFrameWindowTest : public MainFrameFolderTest {
 protected:
  // Loads the settings afresh from the database, so that rows changed by Sql or SetSetting just
  // before are seen. A second Open needs a Close first: replacing settings destroys the manager
  // the old frame still points to.
  void Open(const std::string& layoutFile = "style.dat") {
    settings = std::make_unique<SystemConfigManager>();
    settings->Load(m_db.get(), nullptr);
    MainFrameContext context;
    context.db = m_db.get();
    context.publicData = &publicData;
    context.systemConfig = settings.get();
    context.login = &login;
    context.prompt = &prompt;
    context.timers = &timers;
    context.session = &session;
    // The period timer stays off, and ManualWndTimers stands in for the window timers, so that a
    // test can ask which timers are set.
    context.usePeriodTimer = false;
    frame = std::make_unique<CMainFrame>(context, MainFrameNeighbours());
    // The window takes the frame by reference, so the frame is made first and goes last.
    window = std::make_unique<MainFrameWindow>(*frame, layoutFile, &publicData, &login, &prompt);
    ASSERT_TRUE(window->Create());
  }
  // The window goes before the frame it refers to. The pump then works off messages still queued,
  // so that they do not run into the next round of a test that opens twice.
  void Close() {
    window.reset();
    frame.reset();
    PumpWindowMessages();
  }
  void TearDown() override {
    // Closing comes before the base class tears down, because the frame and window still use what
    // it provides. A test that has already called Close loses nothing: resetting an empty pointer
    // does nothing.
    Close();
    MainFrameFolderTest::TearDown();
  }
  CKelvoDockingPaneManager& Manager() { return *window->GetPaneLayout()->GetManager(); }
  // The ids come in the order of kCreationOrder, not in the order of closing, and the vectors the
  // tests compare with rely on that.
  std::vector<int> ClosedPanes() {
    std::vector<int> closed;
    for (int id : PaneIds::kCreationOrder)
      if (Manager().IsPaneClosed(id)) closed.push_back(id);
    return closed;
  }

  // The session is built with a reference to the journal, so the journal is declared before it.
  // Members are destroyed in reverse, which takes the window and the frame away before the objects
  // they point to.
  Journal journal;
  RecordingSession session{journal};
  ScriptedPrompt prompt;
  ManualWndTimers timers;
  std::unique_ptr<SystemConfigManager> settings;
  PublicData publicData;
  LoginSharedFields login;
  std::unique_ptr<CMainFrame> frame;
  std::unique_ptr<MainFrameWindow> window;
};

TEST_F(MainFrameWindowTest, AFirstStartBuildsEveryPaneAndClosesTheTrial) {
  // With isvisible at 1 in every row, a pane found closed below was not closed by its stored flag.
  Sql("update panes set isvisible=1;");
  for (int platform : {0, 1}) {
    SCOPED_TRACE(platform);
    // The platform is set before Open because the set of closed panes and the title of pane 13 are
    // settled while the window is built.
    session.m_serverInfo = platform;
    Open();
    // No style.dat exists in the fresh folder. Close destroys the window without a user's close
    // and so writes none, which keeps the second round a first start too.
    EXPECT_FALSE(window->GetPaneLayout()->WasRestored());
    EXPECT_EQ(Manager().GetPaneCount(), 25);
    // Platform 0 closes just pane 19, while platform 1 closes 14, 15 and 20 to 23 as well. Pane 19
    // stands third in the longer list because of the creation order.
    EXPECT_EQ(ClosedPanes(), platform == 1 ? (std::vector<int>{14, 15, 19, 20, 21, 22, 23}) : std::vector<int>{19});
    EXPECT_EQ(Manager().FindPane(16)->GetTitle(), "持仓查看");
    EXPECT_EQ(Manager().FindPane(13)->GetTitle(), platform == 1 ? "资金账户分组" : "产品");
    EXPECT_EQ(window->GetStatusBar()->FindPane(1)->GetText(), "服务器连接正常");
    Close();
  }
}

TEST_F(MainFrameWindowTest, ARestoredLayoutGetsItsMissingPanesAndClosesTheFloatingOnes) {
  Sql("update panes set isvisible=1;");
  {
    // A layout of an older version: no pane 16, panes 24 and 26 open, pane 1 with bit 1.
    QMainWindow old;
    // The old layout is built in a manager and main window of its own, which are gone at the end
    // of this block. What Open sees of them is the file.
    CKelvoDockingPaneManager fresh(&old);
    for (int id : PaneIds::kCreationOrder)
      if (id != 16)
        fresh.CreatePane(id, QRect(0, 0, 100, 100), CKelvoDockingPaneManager::kDockTop)
            ->SetTitle(PaneLayout::DefaultTitle(id, false));
    // Options 1 and an outdated title go into the file on purpose: the restore has to replace
    // both, which the checks on pane 1 below show.
    fresh.FindPane(1)->SetOptions(1);
    fresh.FindPane(1)->SetTitle("旧标题");
    // Pane 24 must be open in the file, or its being closed after the restore would prove nothing.
    ASSERT_FALSE(fresh.IsPaneClosed(24));
    auto saved = fresh.CreateLayout();
    // CreateLayout hands out the layout object and GetLayout fills it from the panes, so it has to
    // run before the save.
    fresh.GetLayout(saved.get());
    ASSERT_TRUE(saved->SaveToFile("old.dat", "config"));
  }
  // The two login flags are set before Open, and the title of pane 14 is checked under this pair.
  login.m_chRiskManager = '1';
  login.m_chFundManager = '0';
  Open("old.dat");
  ASSERT_TRUE(window->GetPaneLayout()->WasRestored());
  // The file lacks pane 16, so the pane was added during the restore. Its title here differs from
  // the one a first start gives it, which is 持仓查看.
  EXPECT_EQ(Manager().FindPane(16)->GetTitle(), "持仓筛选");
  EXPECT_EQ(Manager().FindPane(1)->GetTitle(), "操作账户");
  // The bit that the file carried is gone: options of 1 come back as 0.
  EXPECT_EQ(Manager().FindPane(1)->GetOptions(), 0);
  EXPECT_EQ(Manager().FindPane(14)->GetTitle(), "待审核投资指令");
  // Panes 24 and 26 were open in the file and are closed after the restore, together with 19.
  EXPECT_EQ(ClosedPanes(), (std::vector<int>{19, 24, 26}));
}

TEST_F(MainFrameWindowTest, ClosingWithYesWritesTheStyleFileAndThePosition) {
  Open();
  // The live title carries an account part, which must not get into the saved style; the stored
  // title is compared further down.
  Manager().FindPane(4)->SetTitle("当前持仓 账户:a1");
  // This one answer serves the first close and refuses it, so the window stays and no file
  // appears. The second close runs with no answer queued and goes through.
  prompt.AddAnswer(KelvoPrompt::kNo);
  window->close();
  EXPECT_FALSE(window->IsClosed());
  EXPECT_FALSE(std::filesystem::exists(At("style.dat")));
  // showNormal leaves a maximised or minimised state, so that the geometry set next is the
  // window's plain rectangle.
  window->showNormal();
  window->setGeometry(100, 80, 500, 400);
  window->close();
  EXPECT_TRUE(window->IsClosed());
  // The user's close itself closes the window once the frame saved.
  EXPECT_FALSE(window->isVisible());
  ASSERT_TRUE(std::filesystem::exists(At("style.dat")));
  // The file is read back into a separate layout object, so the check covers what is stored and
  // not what the live panes hold.
  CKelvoDockingPaneLayout stored;
  ASSERT_TRUE(stored.LoadFromFile("style.dat", "config"));
  ASSERT_NE(stored.FindPane(4), nullptr);
  // Saved without " 账户:a1", so a later start does not show an account that is not selected.
  EXPECT_EQ(ToGbk(stored.FindPane(4)->title), "当前持仓");
  // This asks for a stored left edge that is not negative, rather than for the 100 set above.
  EXPECT_GE(Double("select left from windowposition"), 0.0);
}

TEST_F(MainFrameWindowTest, TheProxyOrderCommandsNeedTheOrderRight) {
  // The flag works the other way round from what its name suggests: '0' enables both commands and
  // '1' disables them.
  for (char right : {'0', '1'}) {
    login.m_chOrderRight = right;
    Open();
    // The enabled states are worked out by UpdateCommands, so it runs before they are asked for.
    window->GetCommands()->UpdateCommands();
    EXPECT_EQ(window->GetCommands()->IsEnabled(32798), right == '0');
    EXPECT_EQ(window->GetCommands()->IsEnabled(32856), right == '0');
    Close();
  }
}

TEST_F(MainFrameWindowTest, TheStyleDialogSavesListsAndDeletesNames) {
  Open();
  // The model does not write the file itself; the callback passes the path on to the window's pane
  // layout. The dialog keeps using the model, so the model is declared first and outlives it.
  SaveStyleDlgModel model([this](const char* path) { return window->GetPaneLayout()->SaveLayoutAs(path); }, &prompt);
  CSaveStyleDlg dialog(model);
  EXPECT_EQ(dialog.GetCombo()->count(), 0);
  dialog.GetCombo()->setEditText(FromGbk("早盘"));
  dialog.GetSaveButton()->click();
  // The second click saves the same name again, which must leave one entry in the list and not
  // two.
  dialog.GetSaveButton()->click();
  EXPECT_EQ(dialog.GetCombo()->count(), 1);
  // On the disk the name is UTF-8.
  const std::string file = At("style/") + FromGbk("早盘").toStdString() + ".dat";
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_TRUE(dialog.GetDeleteButton()->isEnabled());
  // The delete button follows the text in the edit field: a name that is not in the list, such as
  // "x", disables it, and typing the saved name enables it again.
  dialog.GetCombo()->setEditText("x");
  EXPECT_FALSE(dialog.GetDeleteButton()->isEnabled());
  dialog.GetCombo()->setEditText(FromGbk("早盘"));
  dialog.GetDeleteButton()->click();
  EXPECT_EQ(dialog.GetCombo()->count(), 0);
  // Deleting takes away both the list entry and the file.
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(MainFrameWindowTest, TheConnectionPopupAndTheExportProgressWindow) {
  Open();
  // The message is posted, not handled at once, so the popup can be looked for after the pump and
  // no sooner.
  PostWndMessage(frame->GetMainWnd(), UM_FrontDisconnected, 0, 0);
  PumpWindowMessages();
  // The dialog and its controls carry their numbers as object names, and findChild looks them up
  // by these strings.
  auto* popup = window->findChild<QDialog*>("190");
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isVisible());
  EXPECT_EQ(ToGbk(popup->findChild<QLabel*>("1010")->text()), "连接断开，正在连接...");
  EXPECT_EQ(window->GetStatusBar()->FindPane(1)->GetText(), "连接断开，正在连接...");
  // The button hides the popup, but the frame's connect state still counts it as shown. The two
  // must not be taken for the same thing.
  popup->findChild<QPushButton*>("1081")->click();
  EXPECT_FALSE(popup->isVisible());
  EXPECT_TRUE(frame->GetConnectState().shown);

  window->ShowExportProgress();
  ASSERT_NE(window->GetExportProgress(), nullptr);
  window->AppendExportLine("已导完产品");
  EXPECT_EQ(window->GetExportProgress()->GetLineCount(), 1);
  // After this call the getter gives null, so a pointer taken from GetExportProgress earlier must
  // not be used any more.
  window->DestroyExportProgress();
  EXPECT_EQ(window->GetExportProgress(), nullptr);
}

TEST_F(MainFrameWindowTest, MouseMovesOverAnyWindowReArmTheIdleLock) {
  // Stored before Open, since the settings are read from the database there.
  SetSetting(19, 5);
  Open();
  // Opening the window alone does not set the timer, so the check at the end can be put down to
  // the mouse move.
  EXPECT_FALSE(timers.IsTimerSet(frame->GetMainWnd(), CMainFrame::kIdleLockTimer));
  QDialog other;
  // The dialog has no native window, and windowHandle gives null, until it is shown.
  other.show();
  ASSERT_NE(other.windowHandle(), nullptr);
  QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // The move goes to the QWindow of a dialog that is no child of the main window. sendEvent
  // delivers it before it returns, so no pump is needed.
  QCoreApplication::sendEvent(other.windowHandle(), &move);
  EXPECT_TRUE(timers.IsTimerSet(frame->GetMainWnd(), CMainFrame::kIdleLockTimer));
}

}  // namespace

namespace {

// The application's objects the account panes take, filled by hand.
class NoShellWindows : public ShellWindows {
 public:
  // These tests open the frame themselves and never run InitInstance, so the stubs need no
  // behaviour: dialogs answer cancel and CreateMainFrame answers false.
  int RunLoginDlg(LoginSharedFields&, std::string&) override { return kIdCancel; }
  int RunQryInfoDlg() override { return kIdCancel; }
  bool CreateMainFrame() override { return false; }
  void ShowMainFrame(const char*) override {}
  void DeleteMainFrame() override {}
  void ShowAbout(const char*) override {}
  void CloseMainWindow() override {}
  void ShowFindPopup() override {}
  int RunUpdateInfoDlg(UpdateInfoDlgModel&) override { return kIdCancel; }
};

// Adds the account managers and the application object that the registered views work on, with
// accounts v1 to v3 and f1 and f2. Tests here call OpenWithViews in place of Open, since Open
// passes no view registry and no account managers.
class RegisteredPanesTest : public MainFrameWindowTest {
 protected:
  void SetUp() override {
    MainFrameWindowTest::SetUp();
    m_log = std::make_unique<Kelvo_Log>();
    // The terminal log is set for the whole process, so TearDown has to clear it before m_log is
    // destroyed.
    SetTerminalLog(m_log.get());
    // The managers are built in the order they need each other: the log first, then the
    // instruments, then the real accounts, which take the instruments.
    m_instruments = std::make_unique<InstrumentManager>(m_db.get(), m_log.get(), nullptr);
    m_virtual = std::make_unique<VirtualAccountManager>(m_log.get(), m_db.get());
    m_real = std::make_unique<RealAccountManager>(m_instruments.get(), m_db.get());
    for (const char* id : {"v1", "v2", "v3"}) {
      auto* account = new VirtualAccount(nullptr, m_log.get());
      account->accountId = id;
      // The fixture hands the account over here and does not delete it afterwards.
      m_virtual->AddVirtualAccount(account);
    }
    for (const char* id : {"f1", "f2"}) {
      auto* account = new RealAccount(m_instruments.get());
      account->accountId = id;
      account->brokerId = "0001";
      m_real->AddRealAccount(account);
    }
    app.m_pConfigDB = m_db.get();
    app.m_pLog = m_log.get();
    app.m_pPublicData = &publicData;
    app.m_pInstrumentManager = m_instruments.get();
    app.m_pVirtualAccountManager = m_virtual.get();
    app.m_pRealAccountManager = m_real.get();
    app.m_pRiskAccountManager = &m_states;
    // Registration follows once the managers are in place. m_pSystemConfig is still unset at this
    // point; OpenWithViews fills it in before the window creates its views.
    RegisterPaneViews(m_registry, app, timers);
  }
  // Views are closed first, while the managers they use still exist. Then the application's
  // pointers are cleared, the managers are destroyed, and the base class takes down the folder and
  // database.
  void TearDown() override {
    Close();
    // The application does not own what the test gave it.
    app.m_pConfigDB = nullptr;
    app.m_pLog = nullptr;
    app.m_pPublicData = nullptr;
    app.m_pInstrumentManager = nullptr;
    app.m_pVirtualAccountManager = nullptr;
    app.m_pRealAccountManager = nullptr;
    app.m_pRiskAccountManager = nullptr;
    app.m_pSystemConfig = nullptr;
    m_virtual.reset();
    // The real accounts go before the instruments, because the manager and its accounts were built
    // with a pointer to them.
    m_real.reset();
    m_instruments.reset();
    SetTerminalLog(nullptr);
    MainFrameWindowTest::TearDown();
  }
  void OpenWithViews() {
    settings = std::make_unique<SystemConfigManager>();
    settings->Load(m_db.get(), nullptr);
    // Set anew at each opening, because the settings object has just been replaced.
    app.m_pSystemConfig = settings.get();
    MainFrameContext context;
    context.db = m_db.get();
    context.publicData = &publicData;
    context.systemConfig = settings.get();
    context.virtualAccounts = m_virtual.get();
    context.realAccounts = m_real.get();
    context.login = &login;
    context.prompt = &prompt;
    context.timers = &timers;
    context.session = &session;
    // The registry is what makes the frame build real views for the panes instead of placeholders.
    context.views = &m_registry;
    context.usePeriodTimer = false;
    frame = std::make_unique<CMainFrame>(context, MainFrameNeighbours());
    window = std::make_unique<MainFrameWindow>(*frame, "style.dat", &publicData, &login, &prompt);
    ASSERT_TRUE(window->Create());
    // Works off the messages posted while the window was created, so that the tests find the views
    // in their settled state.
    PumpWindowMessages();
  }

  std::unique_ptr<Kelvo_Log> m_log;
  std::unique_ptr<InstrumentManager> m_instruments;
  std::unique_ptr<VirtualAccountManager> m_virtual;
  std::unique_ptr<RealAccountManager> m_real;
  AccountRiskStateList m_states;
  NoShellWindows m_windows;
  // Built with references to m_windows and the base fixture's prompt, so it is declared after them
  // and destroyed before them.
  CKelvoServerRiskControlApp app{m_windows, prompt};
  PaneViewRegistry m_registry;
};

TEST_F(RegisteredPanesTest, TheThreeAccountPanesShowTheirAccountsAndAnswerTheFrame) {
  Sql("update panes set isvisible=1;");
  OpenWithViews();
  // The cast gives null if pane 1 holds another kind of view, and the ASSERT lines then stop the
  // test before the pointer is used.
  auto* operation = dynamic_cast<CVirtualAccountView*>(frame->GetView(1));
  auto* fund = dynamic_cast<CRealAccountView*>(frame->GetView(2));
  auto* risk = dynamic_cast<CRiskAccountView*>(frame->GetView(3));
  ASSERT_NE(operation, nullptr);
  ASSERT_NE(fund, nullptr);
  ASSERT_NE(risk, nullptr);
  // Every view was started through the frame: the rows are there, each view
  // named its window, and the accounts-at-risk view took the risk events.
  EXPECT_EQ(operation->GetAccountGrid()->GetRows()->GetCount(), 3);
  // At least f1 and f2 must have a row; unlike the grid above, this one is not held to an exact
  // count.
  EXPECT_GE(fund->GetAccountGrid()->GetRows()->GetCount(), 2);
  EXPECT_NE(frame->GetVirtualAccountWnd(), 0u);
  EXPECT_EQ(frame->GetVirtualAccountWnd(), operation->GetWnd());
  EXPECT_EQ(frame->GetRealAccountWnd(), fund->GetWnd());
  // The frame hands out an interface of the view. The cast turns the view's pointer into that base
  // class, so that both sides compare the same base object.
  EXPECT_EQ(frame->GetVirtualAccountView(), static_cast<PositionQueryView*>(operation));
  EXPECT_EQ(frame->GetAccountRiskReceiver(), static_cast<AccountRiskReceiver*>(risk));
  EXPECT_EQ(frame->GetRealAccountView(), static_cast<MarketQuoteReceiver*>(fund));
  // No position query has been answered yet.
  EXPECT_FALSE(frame->IsFundPositionsQueried());
  // Each pane holds its view's widget, not the placeholder (the widgets
  // carry no meta-object, so they are told apart by their C++ type).
  int widgets = 0;
  // findChildren goes through all descendants of the window. Each true cast adds 1, so three views
  // with one widget apiece give 3.
  for (QWidget* child : window->findChildren<QWidget*>())
    widgets += dynamic_cast<CVirtualAccountViewWidget*>(child) != nullptr ||
               dynamic_cast<CRealAccountViewWidget*>(child) != nullptr ||
               dynamic_cast<CRiskAccountViewWidget*>(child) != nullptr;
  EXPECT_EQ(widgets, 3);
}

TEST_F(RegisteredPanesTest, TheTradeDetailPaneAnswersTheFrameForItsNeighbours) {
  Sql("update panes set isvisible=1;");
  OpenWithViews();
  auto* trades = dynamic_cast<CTradeDetailView*>(frame->GetView(10));
  ASSERT_NE(trades, nullptr);
  // The fund-account view's selection and the account-orders view reach it through the frame.
  EXPECT_NE(frame->GetTradeDetailWnd(), 0u);
  EXPECT_EQ(frame->GetTradeDetailWnd(), trades->GetWnd());
  // The frame knows the view in two ways, by its window for messages and by this interface for
  // direct calls. Both must lead to the same object.
  EXPECT_EQ(frame->GetTradeDetailSource(), static_cast<TradeDetailSource*>(trades));
  EXPECT_TRUE(trades->HasGrids());
  int widgets = 0;
  for (QWidget* child : window->findChildren<QWidget*>())
    widgets += dynamic_cast<CTradeDetailViewWidget*>(child) != nullptr;
  // Exactly one widget: none would mean the pane shows something else, and two that the view was
  // shown twice.
  EXPECT_EQ(widgets, 1);
}

// Pane 8 shows the position-detail view, whose window the frame hands to the
// fund-account view's selection.
TEST_F(RegisteredPanesTest, ThePositionDetailPaneAnswersTheFrameAndHearsOfASelectedAccount) {
  Sql("update panes set isvisible=1;");
  OpenWithViews();
  auto* details = dynamic_cast<CPosDetailView*>(frame->GetView(8));
  auto* fund = dynamic_cast<CRealAccountView*>(frame->GetView(2));
  ASSERT_NE(details, nullptr);
  ASSERT_NE(fund, nullptr);
  EXPECT_NE(frame->GetPosDetailWnd(), 0u);
  EXPECT_EQ(frame->GetPosDetailWnd(), details->GetWnd());
  ASSERT_NE(frame->FindPane(8), nullptr);
  // This is the title before an account is selected; the selection below adds the account part to
  // it.
  EXPECT_EQ(frame->FindPane(8)->GetTitle(), "持仓明细");
  int widgets = 0;
  for (QWidget* child : window->findChildren<QWidget*>()) widgets += dynamic_cast<CPosDetailViewWidget*>(child) != nullptr;
  EXPECT_EQ(widgets, 1);

  fund->SelectAccount(m_real->FindRealAccount("f1"));
  // The selection reaches the detail view through a message to its window, so its effects are read
  // after the pump.
  PumpWindowMessages();
  // Nothing follows the colon, not even "f1". The fixture gave this account an accountId and a
  // brokerId and no other text.
  EXPECT_EQ(frame->FindPane(8)->GetTitle(), "持仓明细 账户: ");
  EXPECT_FALSE(details->IsRefreshEnabled());
}

// Pane 6 holds the account-orders view: the frame hands out its window and
// its two faces for the neighbouring views, and the pane shows its widget.
TEST_F(RegisteredPanesTest, PaneSixIsTheAccountOrdersViewTheFrameHandsToItsNeighbours) {
  Sql("update panes set isvisible=1;");
  OpenWithViews();
  auto* orders = dynamic_cast<CAccountOrderView*>(frame->GetView(6));
  ASSERT_NE(orders, nullptr);
  EXPECT_NE(orders->GetWnd(), 0u);
  EXPECT_EQ(frame->GetAccountOrderWnd(), orders->GetWnd());
  // The next two checks take the same view under two interfaces, so each side is cast to the
  // interface the frame returns.
  EXPECT_EQ(frame->GetAveragePriceView(), static_cast<AveragePriceView*>(orders));
  EXPECT_EQ(frame->GetAccountOrderQueries(), static_cast<AccountOrderQueries*>(orders));
  // Opening the pane must not leave a query under way.
  EXPECT_FALSE(frame->GetView(6)->IsQuerying());
  // Its grid took list 11, and it titled its pane.
  EXPECT_EQ(orders->GetOrdersGrid()->GetColumns()->GetCount(), 17);
  ASSERT_NE(frame->FindPane(6), nullptr);
  EXPECT_EQ(frame->FindPane(6)->GetTitle(), "所有报单");
  int widgets = 0;
  for (QWidget* child : window->findChildren<QWidget*>())
    widgets += dynamic_cast<CAccountOrderViewWidget*>(child) != nullptr;
  EXPECT_EQ(widgets, 1);
}

}  // namespace
