/*
 * Holds the state of the sound notices page apart from its widgets. OnInitDialog takes the shown
 * selections and file names from the sound manager; OnSelChange then records each pick twice, as
 * an entry in m_working for storing and as the selection and label to show. OnApply hands
 * m_working to the manager once every notice has a selection.
 */
#include "CSetSoundNoticeDlg.h"

#include "CTipSoundManager.h"
#include "KelvoFilePicker.h"
#include "KelvoPrompt.h"
#include "SoundTipItem.h"

CSetSoundNoticeDlg::CSetSoundNoticeDlg(CTipSoundManager& manager, KelvoPrompt& prompt, KelvoFilePicker& picker,
                                       std::string soundFolder)
    : m_manager(manager),
      m_prompt(prompt),
      m_picker(picker),
      m_strSoundFolder(std::move(soundFolder)),
      m_working(kWorkingCount) {}

void CSetSoundNoticeDlg::OnInitDialog() {
  // The working entries start at their defaults, not at what the manager holds: stored values go
  // only to the shown state.
  m_working.assign(kWorkingCount, SoundEntry());
  for (int i = 0; i < kCount; ++i) {
    SoundEntry entry;
    if (m_manager.GetEntry(i, entry)) {
      m_selection[i] = entry.soundType;
      m_fileLabel[i] = entry.fileName;
    } else {
      m_selection[i] = -1;
      m_fileLabel[i].clear();
    }
  }
}

bool CSetSoundNoticeDlg::PickFile(std::string& path) {
  return m_picker.PickOpenFileIn("", kFileFilter, m_strSoundFolder.c_str(), path);
}

void CSetSoundNoticeDlg::OnSelChange(int position, int selection) {
  if (position < 0 || position >= kCount) return;
  SoundEntry& entry = m_working[position];
  entry.ID = position;
  if (selection == SoundEntry::kWaveFile) {
    std::string path;
    bool chosen = PickFile(path);
    // The user gets at most two file dialogs. Cancel on the question goes straight to the beep,
    // while a second dialog left without a file shows the fallback notice first.
    if (!chosen && m_prompt.OkCancel(kNoFileQuestion, "Warning") == KelvoPrompt::kOk) {
      chosen = PickFile(path);
      if (!chosen) m_prompt.Information(kFallbackNotice, "");
    }
    if (chosen) {
      entry.soundType = SoundEntry::kWaveFile;
      entry.fileName = path;
      m_manager.PreviewFile(path.c_str());
    } else {
      selection = SoundEntry::kBeep;  // the combo box shows the beep
      entry.soundType = SoundEntry::kBeep;
    }
  } else if (selection == SoundEntry::kBeep) {
    entry.soundType = SoundEntry::kBeep;
    // A preview through the sound thread: this thread never waits for it.
    m_manager.AddItemAtTail(
        new SoundTipItem(SoundTipItem::kBeep, CTipSoundManager::kBeepHz, CTipSoundManager::kBeepMs));
  } else {
    entry.soundType = SoundEntry::kSilent;
  }
  m_selection[position] = selection;
  // Uses the corrected selection, so a pick that fell back to the beep shows no file name.
  m_fileLabel[position] = selection == SoundEntry::kWaveFile ? entry.fileName : std::string();
}

bool CSetSoundNoticeDlg::OnApply() {
  // One notice without a selection stops the whole apply before anything reaches the manager.
  for (int i = 0; i < kCount; ++i) {
    if (m_selection[i] < 0) {
      m_prompt.Information(kNoSelectionText, "");
      return false;
    }
  }
  const bool stored = m_manager.ApplyEntries(m_working);
  m_prompt.Information(stored ? kDoneText : kFailedText, "");
  return stored;
}
