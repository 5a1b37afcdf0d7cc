#pragma once
// The main frame's window: a QMainWindow that shows CMainFrame's logic with
// the menu bar, the toolbar "工具", the status bar and the docking panes, and
// hands it the user's input. Key-downs and mouse moves over every window of
// the program reach the logic through an application-wide event filter.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "FrameWindow.h"

class CExportProgressDlg;
class CKelvoCommandBars;
class CKelvoStatusBar;
class CMainFrame;
class CommandRegistry;
class KelvoPrompt;
class LoginSharedFields;
class PublicData;
class PaneLayout;
class QDialog;
class QLabel;

class MainFrameWindow : public QMainWindow, public FrameWindow {
 public:
  // All borrowed; frame outlives the window. layoutFile: the style file the
  // panes are restored from (GBK); prompt shows the style dialog's messages.
  MainFrameWindow(CMainFrame& frame, const std::string& layoutFile, const PublicData* publicData,
                  const LoginSharedFields* login, KelvoPrompt* prompt);
  ~MainFrameWindow() override;

  // Placement, bars, then the logic's creation; false when creation failed.
  bool Create();
  // The application's own commands (about, exit, account search).
  void SetApplicationCommands(std::function<bool(int)> handler) { m_appCommand = std::move(handler); }

  // FrameWindow.
  ScreenMetrics GetScreenMetrics() const override;
  bool IsForeground() const override;
  void Alert() override;
  void Minimize() override;
  void Maximize() override;
  bool IsMinimizedOrMaximized() const override;
  FrameRect GetWindowRect() const override;
  void SetTopmost() override;
  void ShowSavingNotice(const char* text) override;
  void HideSavingNotice() override;
  void CloseFrame() override;
  void OnIndicatorChanged(int id) override;
  void OnConnectStateChanged() override;
  void ShowExportProgress() override;
  void AppendExportLine(const char* text) override;
  void DestroyExportProgress() override;
  CExportProgressDlg* GetExportProgress() const { return m_pExportProgress; }

  PaneLayout* GetPaneLayout() const { return m_pLayout.get(); }
  CommandRegistry* GetCommands() const { return m_pCommands; }
  CKelvoStatusBar* GetStatusBar() const { return m_pStatusBar; }
  bool IsClosed() const { return m_bClosed; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateBars();

  CMainFrame& m_frame;
  std::unique_ptr<PaneLayout> m_pLayout;
  CommandRegistry* m_pCommands = nullptr;  // children of the window
  CKelvoStatusBar* m_pStatusBar = nullptr;
  std::unique_ptr<CKelvoCommandBars> m_pBars;
  QDialog* m_pSavingNotice = nullptr;
  CExportProgressDlg* m_pExportProgress = nullptr;
  QDialog* m_pConnectState = nullptr;
  QLabel* m_pConnectText = nullptr;
  std::function<bool(int)> m_appCommand;
  KelvoPrompt* m_pPrompt;
  bool m_bClosed = false;
  bool m_bInCloseEvent = false;
};
