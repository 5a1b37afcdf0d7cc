/*
 * Gives the main frame's logic a real Qt window. Calls run both ways: the logic drives the window
 * through the FrameWindow methods, while Qt's close, activation, resize, key and mouse events are
 * passed to the logic. Create must run after construction: it builds the bars, lets the logic
 * create its content, then starts listening for input. Closing is decided by the logic, and two
 * flags shared by CloseFrame and closeEvent carry that decision.
 */
#include "MainFrameWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "CExportProgressDlg.h"
#include "CKelvoCommandBars.h"
#include "CKelvoStatusBar.h"
#include "CMainFrame.h"
#include "CSaveStyleDlg.h"
#include "CommonHelpers.h"
#include "CommandRegistry.h"
#include "GbkText.h"
#include "PaneLayout.h"

namespace {

// Qt's key codes as the virtual-key codes the check hotkey is written in.
int VirtualKeyOf(const QKeyEvent* key) {
  // Digits and capital letters have the same codes in both systems and pass unchanged. Function
  // keys are shifted to start at 0x70, so F5 gives 0x70 + 4 = 0x74. Any other key gives 0, which
  // the event filter takes as nothing to report.
  const int code = key->key();
  if (code == Qt::Key_Shift) return 16;
  if (code == Qt::Key_Control) return 17;
  if (code == Qt::Key_Alt) return 18;
  if ((code >= Qt::Key_0 && code <= Qt::Key_9) || (code >= Qt::Key_A && code <= Qt::Key_Z)) return code;
  if (code >= Qt::Key_F1 && code <= Qt::Key_F24) return 0x70 + (code - Qt::Key_F1);
  if (code == Qt::Key_Space) return 0x20;
  return 0;
}

}  // namespace

MainFrameWindow::MainFrameWindow(CMainFrame& frame, const std::string& layoutFile, const PublicData* publicData,
                                 const LoginSharedFields* login, KelvoPrompt* prompt)
    : m_frame(frame), m_pLayout(std::make_unique<PaneLayout>(this, layoutFile, publicData, login)), m_pPrompt(prompt) {
  // The logic keeps pointers to this window and its layout, so the destructor must clear both
  // before they go.
  m_frame.SetWindow(this);
  m_frame.SetPaneHost(m_pLayout.get());
  m_pLayout->SetNotifyHandler(
      [this](int code, CKelvoDockingPane* pane) { return m_frame.OnDockingPaneNotify(code, pane); });
}

MainFrameWindow::~MainFrameWindow() {
  // Create may have failed before the filter was installed; Qt ignores the removal of a filter
  // that is not there.
  qApp->removeEventFilter(this);
  m_frame.SetWindow(nullptr);
  m_frame.SetPaneHost(nullptr);
  // The docking manager goes before the frame's panes.
  m_pLayout.reset();
}

bool MainFrameWindow::Create() {
  const CMainFrame::Placement placement = m_frame.PreCreateWindow();
  // Without a stored placement the window keeps Qt's default geometry.
  if (placement.stored) setGeometry(placement.x, placement.y, placement.cx, placement.cy);
  // The bars come before OnCreate, so an indicator changed during it already has its status bar
  // pane.
  CreateBars();
  if (m_frame.OnCreate(logicalDpiY()) != 0) return false;
  // The panes were added with empty texts; this brings in the logic's current text and colours.
  for (int id : CMainFrame::kIndicatorOrder) OnIndicatorChanged(id);
  qApp->installEventFilter(this);
  return true;
}

void MainFrameWindow::CreateBars() {
  m_pStatusBar = new CKelvoStatusBar(this);
  m_pStatusBar->setObjectName("59393");
  setStatusBar(m_pStatusBar);
  for (int id : CMainFrame::kIndicatorOrder) m_pStatusBar->AddIndicator(id, "");

  m_pCommands = new CommandRegistry(this);
  for (const CMainFrame::Command& command : CMainFrame::Commands()) {
    const int id = command.id;
    // Saving the style needs a dialog over the layout, which this window owns, so that command
    // gets its own handler below.
    if (id == CMainFrame::kCommandSaveStyle) continue;
    m_pCommands->Add(id, command.text, [this, id] { m_frame.OnCommand(id); });
    m_pCommands->SetUpdateHandler(id, [this, id] { return m_frame.IsCommandEnabled(id); });
  }
  m_pCommands->Add(CMainFrame::kCommandSaveStyle, "保存界面布局", [this] {
    LogUi("MainFrm SaveStyle");
    SaveStyleDlgModel model([this](const char* path) { return m_pLayout->SaveLayoutAs(path); }, m_pPrompt);
    CSaveStyleDlg dialog(model, this);
    dialog.exec();
  });
  for (int id : {32787, 32778, 57664}) {
    const char* text = id == 32787 ? "退出" : id == 57664 ? "关于 KelvoServerRiskControl(&A)..." : "";
    m_pCommands->Add(id, text, [this, id] {
      // Tested when the command fires, not when it is registered, so the handler may be set after
      // Create.
      if (m_appCommand) m_appCommand(id);
    });
  }
  m_pCommands->UpdateCommands();

  using Entry = CKelvoCommandBars::MenuEntry;
  auto popup = [](const char* title, std::initializer_list<int> ids) {
    Entry entry;
    entry.popupTitle = title;
    for (int id : ids) {
      Entry item;
      item.id = id;
      entry.entries.push_back(item);
    }
    return entry;
  };
  m_pBars = std::make_unique<CKelvoCommandBars>(this, m_pCommands);
  m_pBars->SetMenu({popup("系统", {32869, 32833, 32890, 32848, 32891, 32787}), popup("设置", {32772, 32777}),
                    popup("功能", {32845, 32846, 32798, 32856, 32894}), popup("帮助(&H)", {57664})});
  std::vector<CKelvoCommandBars::ToolEntry> tools;
  for (int id : {32772, 32782, 32783, 32784, 32785, 32796, 32777, 32778, 32894, 57664}) tools.push_back({id, QString()});
  m_pBars->AddToolBar(1, "工具", tools);
}

ScreenMetrics MainFrameWindow::GetScreenMetrics() const {
  ScreenMetrics metrics;
  // With no screen at all the metrics stay zero, so callers must cope with a width and height of
  // 0.
  const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return metrics;
  metrics.fullWidth = screen->availableGeometry().width();
  metrics.fullHeight = screen->availableGeometry().height();
  metrics.screenWidth = screen->geometry().width();
  metrics.screenHeight = screen->geometry().height();
  return metrics;
}

bool MainFrameWindow::IsForeground() const { return isActiveWindow(); }

void MainFrameWindow::Alert() { QApplication::alert(this); }

void MainFrameWindow::Minimize() { showMinimized(); }

void MainFrameWindow::Maximize() { showMaximized(); }

bool MainFrameWindow::IsMinimizedOrMaximized() const { return isMinimized() || isMaximized(); }

FrameRect MainFrameWindow::GetWindowRect() const {
  const QRect rect = frameGeometry();
  // QRect's right and bottom name the last pixel inside, while FrameRect's lie one past it. A
  // frame at left 100 and 800 wide has right() 899 and gives 900, so right minus left is the
  // width.
  return FrameRect{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

void MainFrameWindow::SetTopmost() { setWindowFlag(Qt::WindowStaysOnTopHint, true); }

void MainFrameWindow::ShowSavingNotice(const char* text) {
  if (m_pSavingNotice == nullptr) {
    // Made on first use and without a parent, so no other window deletes it: HideSavingNotice has
    // to.
    m_pSavingNotice = new QDialog(nullptr);
    m_pSavingNotice->setObjectName("209");
    m_pSavingNotice->setWindowTitle(FromGbk("正在保存数据...."));
    m_pSavingNotice->setStyleSheet("background: white;");
    auto* label = new QLabel(m_pSavingNotice);
    label->setObjectName("1091");
    auto* box = new QVBoxLayout(m_pSavingNotice);
    box->addWidget(label);
  }
  m_pSavingNotice->findChild<QLabel*>("1091")->setText(FromGbk(text));
  m_pSavingNotice->show();
  // Lets the notice paint while the caller goes on working without returning to the event loop.
  // User input is held back so that no click or key starts something in the middle of the save.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainFrameWindow::HideSavingNotice() {
  delete m_pSavingNotice;
  m_pSavingNotice = nullptr;
}

void MainFrameWindow::CloseFrame() {
  // Set before close(), because close() runs closeEvent at once and that accepts only when it sees
  // the flag.
  m_bClosed = true;
  // Inside the close event a second close is dropped: that event closes the window.
  if (!m_bInCloseEvent) close();
}

void MainFrameWindow::OnIndicatorChanged(int id) {
  // Changes reported before the bars exist, or for an id with no pane, are dropped; Create pushes
  // the indicators' state later.
  if (m_pStatusBar == nullptr) return;
  CKelvoStatusBarPane* pane = m_pStatusBar->FindPane(id);
  if (pane == nullptr) return;
  const CMainFrame::Indicator& indicator = m_frame.GetIndicator(id);
  pane->SetText(indicator.text.c_str());
  pane->SetTextColor(indicator.foreColor);
  pane->SetBackgroundColor(indicator.backColor);
}

void MainFrameWindow::OnConnectStateChanged() {
  const CMainFrame::ConnectState& state = m_frame.GetConnectState();
  // The popup is built on the first change and then reused; later calls only refresh its text and
  // visibility.
  if (m_pConnectState == nullptr) {
    m_pConnectState = new QDialog(this);
    m_pConnectState->setObjectName("190");
    m_pConnectState->setWindowTitle(FromGbk("当前连接状态"));
    m_pConnectText = new QLabel(m_pConnectState);
    m_pConnectText->setObjectName("1010");
    auto* ok = new QPushButton(FromGbk("确定 "), m_pConnectState);
    ok->setObjectName("1081");
    auto* box = new QVBoxLayout(m_pConnectState);
    box->addWidget(m_pConnectText);
    box->addWidget(ok);
    // OK only hides the popup; the frame's shown mark stays until a re-login.
    connect(ok, &QPushButton::clicked, this, [this] { m_frame.OnConnectStateOk(); });
  }
  m_pConnectText->setText(FromGbk(state.text));
  m_pConnectState->setVisible(state.visible);
}

void MainFrameWindow::ShowExportProgress() {
  if (m_pExportProgress == nullptr) m_pExportProgress = new CExportProgressDlg(this);
  m_pExportProgress->show();
  // Subtracting the dialog's own centre from the frame's centre gives its top left corner. With a
  // frame centre at (500, 400) and a dialog centre at (150, 100), it moves to (350, 300).
  m_pExportProgress->move(geometry().center() - m_pExportProgress->rect().center());
}

void MainFrameWindow::AppendExportLine(const char* text) {
  if (m_pExportProgress != nullptr) m_pExportProgress->AppendLine(text);
}

void MainFrameWindow::DestroyExportProgress() {
  // Clearing the pointer makes later AppendExportLine calls do nothing and lets ShowExportProgress
  // start with a fresh window.
  delete m_pExportProgress;
  m_pExportProgress = nullptr;
}

void MainFrameWindow::closeEvent(QCloseEvent* event) {
  if (m_bClosed) {
    event->accept();
    return;
  }
  // OnClose may call CloseFrame before it returns. That then only sets m_bClosed, and this same
  // event is accepted below. If OnClose returns without it, the event is ignored and the window
  // stays; a later CloseFrame calls close(), which comes back here and is accepted by the first
  // test.
  m_bInCloseEvent = true;
  m_frame.OnClose();
  m_bInCloseEvent = false;
  if (m_bClosed)
    event->accept();
  else
    event->ignore();
}

void MainFrameWindow::changeEvent(QEvent* event) {
  // ActivationChange also arrives when the window loses activation, so only the gain is passed on.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) m_frame.OnActivate();
  QMainWindow::changeEvent(event);
}

void MainFrameWindow::resizeEvent(QResizeEvent* event) {
  // The base class lays out the window first, so OnSize sees the new arrangement.
  QMainWindow::resizeEvent(event);
  m_frame.OnSize();
}

bool MainFrameWindow::eventFilter(QObject* watched, QEvent* event) {
  // Input reaches the platform window of each of the program's windows
  // (modal dialogs included) before any widget: each event is seen once there.
  if (watched->isWindowType()) {
    if (event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<const QKeyEvent*>(event);
      const int code = VirtualKeyOf(key);
      // Key presses with Alt held are not reported as hotkeys.
      if (code != 0 && !(key->modifiers() & Qt::AltModifier))
        m_frame.OnKeyDown(code, key->modifiers() & Qt::ShiftModifier, key->modifiers() & Qt::ControlModifier);
    } else if (event->type() == QEvent::MouseMove) {
      m_frame.OnMouseMove();
    }
  }
  // Input is only observed: the base filter does not consume it, so keys and mouse moves still
  // reach their widgets.
  return QMainWindow::eventFilter(watched, event);
}
