#pragma once
// The force-close dialog "强平" (template 204): one forced close of one
// operation account's position. It only builds the request; the risk engine
// checks it against its own copy of the account, may change the offset, and
// sends it. Each 下单 sends one request and the dialog stays open; the
// engine's refusals arrive as UM_CloseOrderRefused with a heap text, shown in
// an OK box. Enter does nothing; Esc and the close box end it.
//
// The widget shows the controls' contents below and hands the model the
// user's actions; the model registers its window for the refusals while it
// lives. User-interface thread.
#include <cstdint>
#include <functional>
#include <string>

#include "ForceClosePresets.h"
#include "KVMonitorTradingRecords.h"
#include "SortedComboList.h"
#include "WndHandle.h"
#include "WndReceiver.h"
#include "WndRegistration.h"

class CloseOrderQueue;
class InstrumentManager;
class KelvoPrompt;
class Kelvo_Log;
class SystemConfigManager;
class VirtualAccountManager;

class CForceCloseDlg : public WndReceiver {
 public:
  static constexpr int kDialogId = 204;
  static constexpr int kAccountBox = 1074;
  static constexpr int kInstrumentBox = 1075;
  static constexpr int kVolumeEdit = 1076;
  static constexpr int kPriceEdit = 1079;
  static constexpr int kOrderButton = 1081;
  static constexpr int kHedgeList = 1082;
  static constexpr int kSpinner = 1101;
  static constexpr int32_t kBackColor = 0xF1F1F1;
  static constexpr const char* kTitle = "强平";
  static constexpr const char* kOrderCaption = "下单 ";
  static constexpr const char* kNoAccountText = "未找到该账号";
  static constexpr const char* kBadInstrumentText = "非法的合约";
  static constexpr const char* kTasText = "暂不支持TAS指令强平";
  static constexpr const char* kBadVolumeText = "非法手数";

  // The radio buttons 1096 to 1100: 平多, 平空 (方向), 平仓, 平今, 平昨 (类型).
  enum Radio { CloseLong, CloseShort, Close, CloseToday, CloseYesterday, RadioCount };
  static int RadioId(Radio radio) { return 1096 + radio; }

  // All borrowed; the queue may be null (then nothing is sent).
  struct Services {
    VirtualAccountManager* accounts = nullptr;
    InstrumentManager* instruments = nullptr;
    SystemConfigManager* systemConfig = nullptr;
    Kelvo_Log* log = nullptr;
    CloseOrderQueue* queue = nullptr;
  };

  // The prompt shows the refusals; borrowed.
  CForceCloseDlg(const Services& services, KelvoPrompt& prompt);
  CForceCloseDlg(const CForceCloseDlg&) = delete;
  CForceCloseDlg& operator=(const CForceCloseDlg&) = delete;

  // Written by the opener before the dialog runs.
  void SetPresets(const ForceClosePresets& presets) { m_presets = presets; }
  const ForceClosePresets& GetPresets() const { return m_presets; }
  // Told after every change of what the widget shows.
  void SetChangeHandler(std::function<void()> changed) { m_changed = std::move(changed); }

  // Fills the boxes and sets the controls from the presets.
  void OnInitDialog();
  // A click on an enabled radio button checks it and unchecks the others of its group.
  void OnRadioClicked(Radio radio);
  // The instrument box: an item picked (-1: none, the edit's text counts) or its text edited.
  void OnInstrumentSelChange(int index);
  void OnInstrumentEditChange(const std::string& text);
  // The spinner's notification: delta +1 lowers the volume by one, -1 raises
  // it, never below 0. Its result, always 0.
  int OnVolumeDeltaPos(int delta);
  // 下单: the four checks, then one request to the risk engine.
  void OnOrderButton();
  // Enter: nothing.
  void OnOK() {}
  void OnWndMessage(WndMessage& message) override;

  WndHandle GetHandle() const { return m_registration.GetHandle(); }

  // What the edits take: the price digits and one point, the volume digits.
  static bool IsPriceText(const std::string& text);
  static bool IsVolumeText(const std::string& text);
  // The edits' texts as typed; false (and the text kept) for one they refuse.
  bool SetPriceText(const std::string& text);
  bool SetVolumeText(const std::string& text);
  const std::string& GetPriceText() const { return m_strPrice; }
  const std::string& GetVolumeText() const { return m_strVolume; }

  bool IsChecked(Radio radio) const { return m_checked[radio]; }
  bool IsEnabled(Radio radio) const { return m_enabled[radio]; }

  // The controls' contents the widget reads and writes (GBK).
  SortedComboList m_accountList;  // 1074, editable; its text:
  std::string m_strAccountText;
  SortedComboList m_instrumentList;  // 1075, editable; its text:
  std::string m_strInstrumentText;
  int m_nHedgeSel = 0;  // 1082: 0 投机, 1 套保

 private:
  // The request of the controls as they are.
  ClosePositionField BuildRecord() const;
  void ApplyInstrument(const std::string& text);
  void Show(const char* text);
  void Changed();

  Services m_services;
  KelvoPrompt& m_prompt;
  ForceClosePresets m_presets;
  std::function<void()> m_changed;
  std::string m_strVolume = "1";  // 1076
  std::string m_strPrice;         // 1079
  bool m_checked[RadioCount] = {true, false, true, false, false};
  bool m_enabled[RadioCount] = {true, true, true, true, true};
  WndRegistration m_registration{this};
};
