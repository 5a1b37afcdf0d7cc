/*
 * Runs the login dialog as a layer over a borrowed CLoginDlg, with controls at fixed pixel
 * positions. ReadControls copies the controls into the model before a login or the server
 * settings; the model answers through its change handler, and Refresh then updates the status line
 * and login button and ends the dialog once a result is set. Both callbacks capture the widget, so
 * the model must outlive it and the destructor takes them back.
 */
#include "CLoginDlgWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "CAddrDlg.h"
#include "CAddrDlgWidget.h"
#include "CKelvoButton.h"
#include "CLoginDlg.h"
#include "GbkText.h"
#include "KelvoBitmaps.h"
#include "LoginBitmaps.h"

namespace {

QLabel* Label(const char* text, QWidget* parent, int x, int y) {
  auto* label = new QLabel(FromGbk(text), parent);
  label->setGeometry(x, y, 60, 22);
  return label;
}

}  // namespace

CLoginDlgWidget::CLoginDlgWidget(CLoginDlg& model, QWidget* parent) : QDialog(parent), m_model(model) {
  // The buttons and paintEvent use pictures by id, so these are registered before SetBitmap runs.
  RegisterLoginBitmaps();
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(417, 269);
  m_pStatus = new QLabel(this);
  m_pStatus->setGeometry(12, 4, 360, 24);
  m_pStatus->setStyleSheet("color: white;");
  Label("账号:", this, 130, 90);
  Label("密码:", this, 130, 120);
  Label("服务器:", this, 130, 176);
  Label("风格:", this, 130, 204);
  m_pUser = new QLineEdit(this);
  m_pUser->setGeometry(190, 90, 190, 22);
  m_pPassword = new QLineEdit(this);
  m_pPassword->setEchoMode(QLineEdit::Password);
  m_pPassword->setGeometry(190, 120, 190, 22);
  m_pRemember = new QCheckBox(FromGbk("记住账号"), this);
  m_pRemember->setGeometry(190, 148, 120, 22);
  m_pServers = new QComboBox(this);
  m_pServers->setGeometry(190, 176, 190, 22);
  m_pStyles = new QComboBox(this);
  m_pStyles->setEditable(true);
  m_pStyles->setGeometry(190, 204, 190, 22);
  m_pLogin = new CKelvoButton(this);
  m_pLogin->SetBitmap(179);
  m_pLogin->setGeometry(190, 234, 90, 28);
  m_pSettings = new CKelvoButton(this);
  m_pSettings->SetBitmap(180);
  m_pSettings->setGeometry(290, 234, 90, 28);
  m_pClose = new CKelvoButton(this);
  m_pClose->SetBitmap(182);
  m_pClose->setGeometry(387, 4, 24, 24);

  // The model opens the settings dialog through this callback; it gets 1 for an accepted dialog
  // and 2 for any other ending.
  m_model.SetAddrDlgRunner([this](CAddrDlg& settings) {
    CAddrDlgWidget dialog(settings, this);
    return dialog.exec() == QDialog::Accepted ? 1 : 2;
  });
  m_model.SetChangeHandler([this] { Refresh(); });
  m_model.OnInitDialog();
  // The lists and texts come from the model, so they are filled only after OnInitDialog.
  FillLists();
  m_pUser->setText(FromGbk(m_model.m_strUserID));
  m_pRemember->setChecked(m_model.m_bRemember);
  Refresh();
  m_pPassword->setFocus();

  connect(m_pLogin, &QAbstractButton::clicked, this, [this] {
    ReadControls();
    m_model.OnBnClickedLogin();
  });
  connect(m_pSettings, &QAbstractButton::clicked, this, [this] {
    ReadControls();
    m_model.OnBnClickedServerSettings();
    // ReadControls has saved the chosen server and style texts, so the rebuilt lists can select
    // them again.
    FillLists();
  });
  connect(m_pClose, &QAbstractButton::clicked, this, [this] { m_model.OnBnClickedClose(); });
}

CLoginDlgWidget::~CLoginDlgWidget() {
  m_model.SetChangeHandler(nullptr);
  m_model.SetAddrDlgRunner(nullptr);
}

void CLoginDlgWidget::FillLists() {
  m_pServers->clear();
  for (const std::string& name : m_model.m_serverNames.Entries()) m_pServers->addItem(FromGbk(name));
  // An index of -1 leaves no server selected, which ReadControls turns into an empty server text.
  m_pServers->setCurrentIndex(m_model.m_serverNames.FindStringExact(m_model.m_strServerText));
  m_pStyles->clear();
  for (const std::string& name : m_model.m_styles.Entries()) m_pStyles->addItem(FromGbk(name));
  // The style box is editable, so a text that is not in its list is shown as well.
  m_pStyles->setEditText(FromGbk(m_model.m_strStyleText));
}

void CLoginDlgWidget::ReadControls() {
  m_model.m_strUserID = ToGbk(m_pUser->text());
  m_model.m_strPassword = ToGbk(m_pPassword->text());
  m_model.m_bRemember = m_pRemember->isChecked();
  m_model.m_strServerText = m_pServers->currentIndex() >= 0 ? ToGbk(m_pServers->currentText()) : std::string();
  m_model.m_strStyleText = ToGbk(m_pStyles->currentText());
}

void CLoginDlgWidget::Refresh() {
  m_pStatus->setText(FromGbk(m_model.m_strStatus));
  m_pLogin->setEnabled(m_model.m_bLoginEnabled);
  if (m_model.GetResult() != 0) done(m_model.GetResult());
}

void CLoginDlgWidget::accept() {
  ReadControls();
  m_model.OnOK();
}

void CLoginDlgWidget::reject() { m_model.OnBnClickedClose(); }

void CLoginDlgWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(rect(), KelvoBitmaps::Load(181));
  painter.drawPixmap(10, 95, KelvoBitmaps::Load(178));
  painter.drawPixmap(1, 30, KelvoBitmaps::Load(183));
  // With the user remembered the password is what is left to type.
  if (!m_bPainted && m_pRemember->isChecked()) m_pPassword->setFocus();
  // Only the first paint may move the focus; later repaints leave it where the user put it.
  m_bPainted = true;
}

void CLoginDlgWidget::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), 2.5, 2.5);
  // A region takes whole-pixel points, so the rounded path is flattened to a polygon first.
  setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void CLoginDlgWidget::mousePressEvent(QMouseEvent* event) {
  // Keeps the distance from the window corner to the pointer: a press at (500, 300) on a window at
  // (400, 250) stores (100, 50), and dragging to (520, 310) then moves the window to (420, 260).
  if (event->button() == Qt::LeftButton) m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
  QDialog::mousePressEvent(event);
}

void CLoginDlgWidget::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) move(event->globalPosition().toPoint() - m_dragOffset);
  QDialog::mouseMoveEvent(event);
}
