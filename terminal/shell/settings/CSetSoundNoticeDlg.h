#pragma once
// The sound notices page: one combo box per notice (risk accounts,
// exception messages, order review) with silent, the beep, or a wave file,
// and the chosen file's name below it. Nothing is stored before apply, which
// writes only the notices whose combo box was changed. User-interface thread.
#include <string>
#include <vector>

#include "SoundEntry.h"

class CTipSoundManager;
class KelvoFilePicker;
class KelvoPrompt;

class CSetSoundNoticeDlg {
 public:
  static constexpr int kDialogId = 201;
  static constexpr int kCount = 3;
  static constexpr int kWorkingCount = 5;
  static constexpr int kCombos[kCount] = {1074, 1075, 1082};
  static constexpr int kFileLabels[kCount] = {1095, 1094, 1173};
  static constexpr int kApplyButton = 1091;
  static constexpr int kComboWidth = 120;
  static constexpr const char* kCaptions[kCount] = {"风险账户声音提醒", "异常提示声音提醒", "报单审核声音提醒"};
  static constexpr const char* kChoices[3] = {"不发声", "PC喇叭发音", "选择其他音频..."};
  static constexpr const char* kFileFilter = "*.wav";
  static constexpr const char* kNoFileQuestion =
      "该配置未选择自定音频！确定将重新选择，取消则默认为“PC喇叭发音！”";
  static constexpr const char* kFallbackNotice = "该项将被默认为PC喇叭发音！";
  static constexpr const char* kNoSelectionText = "请选择提示音种类!";
  static constexpr const char* kDoneText = "完成";
  static constexpr const char* kFailedText = "保存失败";

  // All borrowed. soundFolder: where the file dialog starts (the
  // installation folder's Sound).
  CSetSoundNoticeDlg(CTipSoundManager& manager, KelvoPrompt& prompt, KelvoFilePicker& picker,
                     std::string soundFolder);

  // Reads the manager: each notice with an entry selects its type and shows
  // its file name; one without starts without a selection.
  void OnInitDialog();
  // The user picked selection in the combo box at position (0 to 2).
  void OnSelChange(int position, int selection);
  // True when everything was stored ("完成").
  bool OnApply();

  int GetSelection(int position) const { return m_selection[position]; }
  const std::string& GetFileLabel(int position) const { return m_fileLabel[position]; }
  const SoundEntry& GetWorking(int position) const { return m_working[position]; }
  const std::string& GetSoundFolder() const { return m_strSoundFolder; }

 private:
  bool PickFile(std::string& path);

  CTipSoundManager& m_manager;
  KelvoPrompt& m_prompt;
  KelvoFilePicker& m_picker;
  std::string m_strSoundFolder;
  int m_selection[kCount] = {-1, -1, -1};
  std::string m_fileLabel[kCount];
  std::vector<SoundEntry> m_working;
};
