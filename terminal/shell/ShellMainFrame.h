#pragma once
// The program's main frame as start-up makes it after the login and the
// start-up query: the frame's logic over the application's objects, its
// window, and the seams the frame reaches its neighbours through.
#include <memory>

class AlsaSoundPlayer;
class CFloatInstrumentSelDlg;
class CFloatInstrumentSelDlgWidget;
class CKelvoServerRiskControlApp;
class CMainFrame;
class CTipSoundManager;
class MainFrameSettingsHost;
class MarketValueChecker;
struct MainFrameNeighbours;
class QtFontPicker;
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
  // The window goes first, then the market-value checker, the frame's logic
  // (which stops the sound notices), the search pop-up, then the seams.
  ~ShellMainFrame();
  ShellMainFrame(const ShellMainFrame&) = delete;
  ShellMainFrame& operator=(const ShellMainFrame&) = delete;

  bool Create();
  // Maximised, then normal when a stored position was applied.
  void Show(const char* title);
  void Close();
  // Toolbar command 32778: the account search pop-up, once the frame made it.
  void ShowFindPopup();
  void HideFindPopup();

  CMainFrame& GetFrame() const { return *m_pFrame; }
  MainFrameWindow& GetWindow() const { return *m_pWindow; }
  // The pop-up's model exists from Create on (its window from the frame's
  // creation on), so the account views can be given it when they are made.
  CFloatInstrumentSelDlg* GetFindPopup() const { return m_pFindPopup.get(); }
  CFloatInstrumentSelDlgWidget* GetFindPopupWindow() const { return m_pFindPopupWindow.get(); }

 private:
  void FillNeighbours(MainFrameNeighbours& neighbours);
  void MakeSettingsHost();

  CKelvoServerRiskControlApp& m_app;
  std::unique_ptr<QtPrompt> m_pPrompt;
  std::unique_ptr<QtFilePicker> m_pPicker;
  std::unique_ptr<QtWndTimers> m_pTimers;
  std::unique_ptr<FrameSession> m_pSession;
  // Until the data manager lands.
  std::unique_ptr<FrameDataManager> m_pDataManager;
  std::unique_ptr<PaneViewRegistry> m_pViews;
  std::unique_ptr<QtFontPicker> m_pFontPicker;
  std::unique_ptr<AlsaSoundPlayer> m_pSoundPlayer;
  // Made and started at the frame's creation, stopped in its destructor.
  std::unique_ptr<CTipSoundManager> m_pSounds;
  std::unique_ptr<CFloatInstrumentSelDlg> m_pFindPopup;
  std::unique_ptr<CFloatInstrumentSelDlgWidget> m_pFindPopupWindow;
  std::unique_ptr<CMainFrame> m_pFrame;
  std::unique_ptr<MainFrameSettingsHost> m_pSettingsHost;
  std::unique_ptr<MarketValueChecker> m_pMarketValueChecker;
  std::unique_ptr<MainFrameWindow> m_pWindow;
};
