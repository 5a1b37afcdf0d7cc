#pragma once
// What the settings dialog and its pages need of the program: the stores and
// services of the application, the frame's views (null where the frame has no
// such view) and panes, and the data manager's queue. The main frame
// implements it; tests use a recording double. User-interface thread only.
#include <string>

#include "WndHandle.h"

class AccountInfoViewSettings;
class ConfigDB;
class DockedView;
class FramePanes;
class InstrumentManager;
class KelvoFilePicker;
class KelvoFontPicker;
class KelvoPrompt;
class Kelvo_Log;
class MessageViewSettings;
class PublicData;
class RealAccountViewSettings;
class RealGroupViewSettings;
class ReportPaneStyle;
class RiskTrialViewSettings;
class SystemConfigManager;
class VirtualAccountViewSettings;

class CTipSoundManager;

class SettingsHost {
 public:
  virtual ~SettingsHost() = default;

  // --- The application's stores and services; never null. ---
  virtual ConfigDB* GetConfigDB() = 0;
  virtual SystemConfigManager* GetSystemConfig() = 0;
  virtual Kelvo_Log* GetLog() = 0;
  virtual PublicData* GetPublicData() = 0;
  virtual InstrumentManager* GetInstrumentManager() = 0;
  virtual KelvoPrompt* GetPrompt() = 0;
  virtual KelvoFilePicker* GetFilePicker() = 0;
  virtual KelvoFontPicker* GetFontPicker() = 0;

  // --- The frame's views; null where there is none. ---
  virtual VirtualAccountViewSettings* GetVirtualAccountView() = 0;
  virtual RealAccountViewSettings* GetRealAccountView() = 0;
  virtual RealGroupViewSettings* GetRealGroupView() = 0;
  virtual AccountInfoViewSettings* GetAccountInfoView() = 0;
  virtual MessageViewSettings* GetMessageView() = 0;
  virtual RiskTrialViewSettings* GetRiskTrialView() = 0;
  // The docked view of a pane id (22, 23 and 25 are reloaded through it).
  virtual DockedView* GetDockedView(int paneId) = 0;
  // The style family of a pane id of the report layouts' table.
  virtual ReportPaneStyle* GetPaneStyle(int paneId) = 0;

  // --- The frame itself. ---
  virtual FramePanes* GetFramePanes() = 0;
  // Keeps the main window above the others, without moving or sizing it.
  virtual void SetTopmost(bool topmost) = 0;
  // The frame's sound manager and the installation's sound folder, for the
  // sound-notice page; without a manager the page stays empty.
  virtual CTipSoundManager* GetSoundManager() { return nullptr; }
  virtual std::string GetSoundFolder() { return {}; }
  virtual void LoadFlashOption() = 0;
  virtual void LoadAutoLockMinutes() = 0;

  // --- The data manager's queue. ---
  // Message type 40: the global per-trade floating-profit ratio, in percent.
  virtual void SetGlobalProfitRatioToQueue(double ratio) = 0;
  // Message type 53: the answer comes as UM_HeldInstruments to window.
  virtual void ReqHeldInstrumentsToQueue(WndHandle window) = 0;
};
