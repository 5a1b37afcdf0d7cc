#pragma once
// The update prompt (dialog 211, "升级"): the notes in a read-only edit,
// "开始升级" and "暂不升级" (disabled for a forced update). It has no owner and
// stays above all other windows, an open login dialog included. exec gives
// QDialog::Accepted after "开始升级" saved the back-up, Rejected after
// "暂不升级" or closing.
#include <QDialog>

class CGradientButton;
class QPlainTextEdit;
class UpdateInfoDlgModel;

class CUpdateInfoDlg : public QDialog {
 public:
  static constexpr int IDD = 211;
  static constexpr int IDC_EDIT_UPDATEINFO = 1144;
  static constexpr int IDC_BUTTON_UPDATE = 1142;
  static constexpr int IDC_BUTTON_CANCEL = 1143;

  // model is borrowed and outlives the dialog.
  explicit CUpdateInfoDlg(UpdateInfoDlgModel& model, QWidget* parent = nullptr);

  QPlainTextEdit* GetInfoEdit() const { return m_pInfoEdit; }
  CGradientButton* GetUpdateButton() const { return m_pUpdateButton; }
  CGradientButton* GetCancelButton() const { return m_pCancelButton; }

 private:
  void OnStartUpdate();

  UpdateInfoDlgModel& m_model;
  QPlainTextEdit* m_pInfoEdit;
  CGradientButton* m_pUpdateButton;
  CGradientButton* m_pCancelButton;
};
