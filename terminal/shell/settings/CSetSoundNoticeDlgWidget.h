#pragma once
// The sound notices page on the settings pages' ground: for each notice its
// caption at the left, its combo box (120 pixels) beside it and the chosen
// file's name below the combo box.
#include "CSetSoundNoticeDlg.h"
#include "SettingsPageBase.h"

class QComboBox;
class QLabel;

class CSetSoundNoticeDlgWidget : public SettingsPageBase {
 public:
  explicit CSetSoundNoticeDlgWidget(CSetSoundNoticeDlg& model, QWidget* parent = nullptr);

  QComboBox* Combo(int position) const { return m_pCombos[position]; }
  QLabel* FileLabel(int position) const { return m_pFiles[position]; }

 protected:
  void OnApply() override { m_model.OnApply(); }
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowModel();

  CSetSoundNoticeDlg& m_model;
  QLabel* m_pCaptions[CSetSoundNoticeDlg::kCount];
  QComboBox* m_pCombos[CSetSoundNoticeDlg::kCount];
  QLabel* m_pFiles[CSetSoundNoticeDlg::kCount];
};
