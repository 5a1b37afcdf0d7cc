// The terminal's real start-up in a fresh installation folder, against the
// scripted risk server with the demo book and the scripted quote front: the
// test types demo / demo into the login dialog, waits until twenty views are
// ready, saves a screenshot of the main window, shows the account search
// pop-up and the settings dialog, closes the frame answering Yes and finds
// the saved layout and the window-position row.
//   MainFrameScreenshot PNG-FILE
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "CConfigDlgWidget.h"
#include "CFloatInstrumentSelDlgWidget.h"
#include "CKelvoButton.h"
#include "CKelvoServerRiskControlApp.h"
#include "CLoginDlgWidget.h"
#include "CMainFrame.h"
#include "DemoBook.h"
#include "DialogShellWindows.h"
#include "GbkText.h"
#include "InstallationDatabase.h"
#include "KVMonitorClientLibrary.h"
#include "KelvoApplication.h"
#include "KelvoDB.h"
#include "KelvoRecordSet.h"
#include "Kelvo_Base.h"
#include "MainFrameWindow.h"
#include "OsFiles.h"
#include "PeriodTimer.h"
#include "QtPrompt.h"
#include "ScriptedQuoteFront.h"
#include "ScriptedRiskServer.h"
#include "ServerAddressWriter.h"
#include "ShellMainFrame.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCommandConfig = 32772;

int Fail(const char* what) {
  std::fprintf(stderr, "MainFrameScreenshot: %s\n", what);
  return 1;
}

// Plays the user: the login, then the question at close. Every other message
// box is a fault of the run and ends it.
class UserScript : public QObject {
 public:
  // Runs then once the window has that size (at once when it has).
  void OnSized(QWidget* window, QSize size, std::function<void()> then) {
    m_pSizedWindow = window;
    m_size = size;
    m_sized = std::move(then);
    if (window->size() == size) RunSized();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == m_pSizedWindow && m_pSizedWindow->size() == m_size) {
      QTimer::singleShot(0, m_pSizedWindow, [this] { RunSized(); });
      return false;
    }
    if (event->type() != QEvent::Show) return false;
    if (auto* login = dynamic_cast<CLoginDlgWidget*>(watched)) {
      QTimer::singleShot(0, login, [login] {
        QTest::keyClicks(login->GetUserEdit(), "demo");
        QTest::keyClicks(login->GetPasswordEdit(), "demo");
        login->GetLoginButton()->click();
      });
    } else if (auto* settings = dynamic_cast<CConfigDlgWidget*>(watched)) {
      m_bSettingsShown = settings->GetShownPage() != 0;
      QTimer::singleShot(0, settings, [settings] { settings->reject(); });
    } else if (auto* box = dynamic_cast<QMessageBox*>(watched)) {
      const std::string text = ToGbk(box->text());
      QTimer::singleShot(0, box, [this, box, text] {
        if (text == "是否确定要退出程序?") {
          m_bAskedToQuit = true;
          box->button(QMessageBox::Yes)->click();
        } else {
          std::fprintf(stderr, "MainFrameScreenshot: unexpected message: %s\n", FromGbk(text.c_str()).toUtf8().data());
          m_bUnexpected = true;
          box->done(QMessageBox::Cancel);
        }
      });
    }
    return false;
  }
  bool m_bAskedToQuit = false;
  bool m_bSettingsShown = false;
  bool m_bUnexpected = false;

 private:
  void RunSized() {
    if (!m_sized) return;
    auto then = std::move(m_sized);
    m_sized = nullptr;
    then();
  }

  QWidget* m_pSizedWindow = nullptr;
  QSize m_size;
  std::function<void()> m_sized;
};

// A fresh installation folder: the upgrader's config.dat with both peers' addresses.
bool PrepareFolder(const fs::path& home, int riskPort, int quotePort) {
  std::error_code error;
  fs::copy_file(SHIPPED_CONFIG_DATABASE, home / "config.dat", error);
  if (error) return false;
  InstallationDatabase database;
  if (database.Open(false) != InstallationDatabase::Opened) return false;
  KelvoDB* db = database.Database();
  return ServerAddressWriter::Write(db, "127.0.0.1", riskPort) == ServerAddressWriter::Written &&
         ServerAddressWriter::WriteMarket(db, "127.0.0.1", quotePort) == ServerAddressWriter::Written &&
         // The update check would ask an update server this run does not have.
         db->Execute("update systemconfig set value=0 where id=1") == 0;
}

// The window-position row the close wrote; false without one.
bool ReadWindowPosition(double values[4]) {
  InstallationDatabase database;
  if (database.Open(false) != InstallationDatabase::Opened) return false;
  KelvoRecordSet* rows = nullptr;
  if (database.Database()->Query("select left,top,right,bottom from windowposition", &rows) != 0 || rows == nullptr)
    return false;
  const bool found = !rows->IsEOF();
  for (int i = 0; found && i < 4; ++i) values[i] = rows->GetDouble(i);
  rows->Release();
  return found;
}

bool FindFile(const fs::path& folder, const char* name) {
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().filename() == name && entry.file_size() > 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return Fail("usage: MainFrameScreenshot PNG-FILE");
  const fs::path shot = fs::absolute(argv[1]);
  char pattern[] = "/tmp/kelvo-screenshot-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return Fail("no temporary folder");
  const fs::path home = pattern;

  riskpeer::DemoBook book;
  std::string error;
  if (!book.Load(DEMO_BOOK, &error)) return Fail(error.c_str());
  riskpeer::ScriptedRiskServer server;
  book.Serve(server);
  quotepeer::ScriptedQuoteFront quotes;
  if (!server.Start(0, "127.0.0.1") || !quotes.Start(0, "127.0.0.1")) return Fail("the peers did not start");

  setenv("KELVO_HOME", home.c_str(), 1);
  OsLayer::SetProgramFolder(home.c_str());
  if (chdir(home.c_str()) != 0) return Fail("cannot enter the installation folder");
  if (!PrepareFolder(home, server.Port(), quotes.Port())) return Fail("cannot prepare config.dat");

  kvbase_init();
  int result = 0;
  bool shotSaved = false;
  bool popupFollowed = false;
  bool popupShown = false;
  bool askedToQuit = false;
  bool settingsShown = false;
  {
    KelvoApplication application(argc, argv);
    UserScript user;
    application.installEventFilter(&user);
    QtPrompt prompt;
    DialogShellWindows windows(prompt);
    CKelvoServerRiskControlApp app(windows, prompt);
    windows.SetApplication(&app);
    app.SetClientLibraryStartup([] { KVMonitorClientStartup(); });
    app.SetDBLibraryPath(KELVODB_TEST_LIBRARY);
    app.SetLoopExit([] { QCoreApplication::exit(); });
    // The frame counts its views as their ready messages come through the
    // event loop; the test looks after each turn of it.
    QTimer ready;
    QObject::connect(&ready, &QTimer::timeout, [&] {
      ShellMainFrame* frame = windows.GetMainFrame();
      if (frame == nullptr || frame->GetFrame().GetViewsReady() < CMainFrame::kViewsForReady) return;
      ready.stop();
      // Without a window manager nothing maximises the window: it is given
      // the work area (no less than its panes need), and the picture is
      // taken once it has that size.
      MainFrameWindow& window = frame->GetWindow();
      const QSize area = window.screen()->availableSize().expandedTo(window.minimumSize());
      user.OnSized(&window, area, [&, frame] {
        MainFrameWindow& window = frame->GetWindow();
        shotSaved = window.grab().save(QString::fromStdString(shot.string()), "PNG");
        // The search pop-up followed the size to the bottom-right corner, and
        // the toolbar's command shows it.
        const QRect corner = window.frameGeometry();
        CFloatInstrumentSelDlgWidget* popup = frame->GetFindPopupWindow();
        popupFollowed = popup != nullptr && popup->geometry() == QRect(corner.right() + 1 - CMainFrame::kFindPopupWidth,
                                                                       corner.bottom() + 1 - CMainFrame::kFindPopupHeight,
                                                                       CMainFrame::kFindPopupWidth,
                                                                       CMainFrame::kFindPopupHeight);
        windows.ShowFindPopup();
        popupShown = popup != nullptr && popup->isVisible();
        frame->HideFindPopup();
        // The settings dialog over the frame's views; the script closes it.
        frame->GetFrame().OnCommand(kCommandConfig);
        windows.CloseMainWindow();
      });
      window.resize(area);
    });
    ready.start(100);
    if (app.InitInstance()) application.exec();
    result = app.ExitInstance();
    askedToQuit = user.m_bAskedToQuit;
    settingsShown = user.m_bSettingsShown;
    if (user.m_bUnexpected) result = 1;
  }
  KVMonitorClientCleanup();
  PeriodTimer::Shutdown();
  kvbase_fini();
  quotes.Stop();
  server.Stop();

  double position[4] = {0, 0, 0, 0};
  if (result != 0) return Fail("the terminal ended with an error");
  if (!shotSaved) return Fail("no screenshot was saved");
  if (!popupFollowed) return Fail("the search pop-up did not follow the frame's size");
  if (!popupShown) return Fail("the search pop-up was not shown");
  if (!settingsShown) return Fail("the settings dialog did not open");
  if (!askedToQuit) return Fail("the close did not ask");
  if (!FindFile(home, "style.dat")) return Fail("no style.dat was written");
  if (!ReadWindowPosition(position)) return Fail("no window-position row");
  std::printf("MainFrameScreenshot: %s; window position %.3f %.3f %.3f %.3f\n", shot.c_str(), position[0],
              position[1], position[2], position[3]);
  std::error_code removed;
  fs::remove_all(home, removed);
  return 0;
}
