#pragma once
// The login dialog over its model: frameless with rounded 5 x 5 corners,
// dragged from anywhere outside the controls, its own pictures, the user and
// password edits (the password edit has the focus at opening), 记住账号, the
// server and style lists, the status line and three picture buttons. It
// ends when the model does.
#include <QDialog>
#include <QPoint>

class CKelvoButton;
class CLoginDlg;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class CLoginDlgWidget : public QDialog {
 public:
  // The model is borrowed; the widget runs its OnInitDialog.
  CLoginDlgWidget(CLoginDlg& model, QWidget* parent = nullptr);
  ~CLoginDlgWidget() override;

  QLineEdit* GetUserEdit() const { return m_pUser; }
  QLineEdit* GetPasswordEdit() const { return m_pPassword; }
  QComboBox* GetServerList() const { return m_pServers; }
  QComboBox* GetStyleList() const { return m_pStyles; }
  QLabel* GetStatusLabel() const { return m_pStatus; }
  CKelvoButton* GetLoginButton() const { return m_pLogin; }

  // Enter: the login button while it is enabled. Esc: as the close button.
  void accept() override;
  void reject() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  void ReadControls();
  void Refresh();
  void FillLists();

  CLoginDlg& m_model;
  QLabel* m_pStatus;
  QLineEdit* m_pUser;
  QLineEdit* m_pPassword;
  QCheckBox* m_pRemember;
  QComboBox* m_pServers;
  QComboBox* m_pStyles;
  CKelvoButton* m_pLogin;
  CKelvoButton* m_pSettings;
  CKelvoButton* m_pClose;
  QPoint m_dragOffset;
  bool m_bPainted = false;
};
