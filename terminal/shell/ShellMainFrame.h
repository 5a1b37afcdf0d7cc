#pragma once
// The program's main frame as start-up makes it after the login and the
// start-up query: the frame's logic over the application's objects, its
// window, and the seams the frame reaches its neighbours through.
#include <memory>

class CKelvoServerRiskControlApp;
class CMainFrame;
class FrameDataManager;
class FrameSession;
class MainFrameWindow;
class PaneViewRegistry;
class QtFilePicker;
class QtPrompt;
class QtWndTimers;

class ShellMainFrame {
 public:
  // app is borrowed and outlives the frame.
  explicit ShellMainFrame(CKelvoServerRiskControlApp& app);
  // The window goes first, then the frame's logic, then the seams.
  ~ShellMainFrame();
  ShellMainFrame(const ShellMainFrame&) = delete;
  ShellMainFrame& operator=(const ShellMainFrame&) = delete;

  bool Create();
  // Maximised, then normal when a stored position was applied.
  void Show(const char* title);
  void Close();

  CMainFrame& GetFrame() const { return *m_pFrame; }
  MainFrameWindow& GetWindow() const { return *m_pWindow; }

 private:
  CKelvoServerRiskControlApp& m_app;
  std::unique_ptr<QtPrompt> m_pPrompt;
  std::unique_ptr<QtFilePicker> m_pPicker;
  std::unique_ptr<QtWndTimers> m_pTimers;
  std::unique_ptr<FrameSession> m_pSession;
  // Until the data manager lands.
  std::unique_ptr<FrameDataManager> m_pDataManager;
  std::unique_ptr<PaneViewRegistry> m_pViews;
  std::unique_ptr<CMainFrame> m_pFrame;
  std::unique_ptr<MainFrameWindow> m_pWindow;
};
