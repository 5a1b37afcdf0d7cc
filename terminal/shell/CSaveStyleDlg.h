#pragma once
// Dialog 143 "保存风格": the style names in an editable combo box (1035),
// "删除 " (1036) and "保存 " (1037). Modal; it stays open after a save.
#include <QDialog>

#include "SaveStyleDlgModel.h"

class QComboBox;
class QPushButton;

class CSaveStyleDlg : public QDialog {
 public:
  CSaveStyleDlg(SaveStyleDlgModel& model, QWidget* parent = nullptr);

  QComboBox* GetCombo() const { return m_pCombo; }
  QPushButton* GetDeleteButton() const { return m_pDelete; }
  QPushButton* GetSaveButton() const { return m_pSave; }

 private:
  void OnSave();
  void OnDelete();

  SaveStyleDlgModel& m_model;
  QComboBox* m_pCombo;
  QPushButton* m_pDelete;
  QPushButton* m_pSave;
};
