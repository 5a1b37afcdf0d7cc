#pragma once
// What the settings dialog reaches through the main frame: the application's
// stores, the frame's panes, views and sound notices, and the risk engine's
// queue. It sits beside CMainFrame rather than in it, since the views' frame
// interface names two operations of the same name with other results. The
// views' settings interfaces are found on the docked view of their pane.
// User-interface thread only.
#include <functional>
#include <string>

#include "SettingsHost.h"

class CMainFrame;
class DataManager;
class InstrumentManager;

class MainFrameSettingsHost : public SettingsHost {
 public:
  // What the host hands on; all borrowed, the stores may be null in tests.
  struct Services {
    ConfigDB* db = nullptr;
    SystemConfigManager* systemConfig = nullptr;
    Kelvo_Log* log = nullptr;
    PublicData* publicData = nullptr;
    InstrumentManager* instruments = nullptr;
    KelvoPrompt* prompt = nullptr;
    KelvoFilePicker* filePicker = nullptr;
    KelvoFontPicker* fontPicker = nullptr;
    // Null before the risk engine exists: its requests are then dropped.
    std::function<DataManager*()> dataManager;
    // Keeps the main window above the others, or no longer.
    std::function<void(bool)> setTopmost;
    // The installation's sound folder (GBK).
    std::string soundFolder;
  };

  MainFrameSettingsHost(CMainFrame& frame, Services services);

  ConfigDB* GetConfigDB() override { return m_services.db; }
  SystemConfigManager* GetSystemConfig() override { return m_services.systemConfig; }
  Kelvo_Log* GetLog() override { return m_services.log; }
  PublicData* GetPublicData() override { return m_services.publicData; }
  InstrumentManager* GetInstrumentManager() override { return m_services.instruments; }
  KelvoPrompt* GetPrompt() override { return m_services.prompt; }
  KelvoFilePicker* GetFilePicker() override { return m_services.filePicker; }
  KelvoFontPicker* GetFontPicker() override { return m_services.fontPicker; }

  VirtualAccountViewSettings* GetVirtualAccountView() override;
  RealAccountViewSettings* GetRealAccountView() override;
  RealGroupViewSettings* GetRealGroupView() override;
  AccountInfoViewSettings* GetAccountInfoView() override;
  MessageViewSettings* GetMessageView() override;
  RiskTrialViewSettings* GetRiskTrialView() override;
  DockedView* GetDockedView(int paneId) override;
  ReportPaneStyle* GetPaneStyle(int paneId) override;

  FramePanes* GetFramePanes() override;
  void SetTopmost(bool topmost) override;
  CTipSoundManager* GetSoundManager() override;
  std::string GetSoundFolder() override { return m_services.soundFolder; }
  void LoadFlashOption() override;
  void LoadAutoLockMinutes() override;

  void SetGlobalProfitRatioToQueue(double ratio) override;
  void ReqHeldInstrumentsToQueue(WndHandle window) override;

 private:
  template <typename Settings>
  Settings* ViewOf(int paneId);

  CMainFrame& m_frame;
  Services m_services;
};
