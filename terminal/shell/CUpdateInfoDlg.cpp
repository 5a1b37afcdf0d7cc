/*
 * Shows the update notes and turns the user's choice into the dialog's result. The model supplies
 * the text, decides whether the update can be put off, and does the work behind the start button.
 * The dialog is accepted only when that work succeeds.
 */
#include "CUpdateInfoDlg.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "CGradientButton.h"
#include "GbkText.h"
#include "UpdateInfoDlgModel.h"

CUpdateInfoDlg::CUpdateInfoDlg(UpdateInfoDlgModel& model, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_model(model),
      m_pInfoEdit(new QPlainTextEdit(this)),
      m_pUpdateButton(new CGradientButton(this)),
      m_pCancelButton(new CGradientButton(this)) {
  setWindowTitle(FromGbk("升级"));
  // Without this the widget would not paint the white window colour set in its palette below.
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  m_pInfoEdit->setObjectName(QString::number(IDC_EDIT_UPDATEINFO));
  m_pInfoEdit->setReadOnly(true);
  m_pInfoEdit->setPlainText(FromGbk(m_model.GetUpdateInfo()));
  m_pUpdateButton->setObjectName(QString::number(IDC_BUTTON_UPDATE));
  m_pUpdateButton->SetDrawMode(1);
  m_pUpdateButton->SetText("开始升级");
  m_pCancelButton->setObjectName(QString::number(IDC_BUTTON_CANCEL));
  m_pCancelButton->SetDrawMode(1);
  m_pCancelButton->SetText("暂不升级");
  // This blocks the button only; the title bar's close button still rejects the dialog.
  m_pCancelButton->setEnabled(m_model.CanSkip());
  for (CGradientButton* button : {m_pUpdateButton, m_pCancelButton}) {
    // With auto-default off, Enter in the dialog does not press either button by accident.
    button->setAutoDefault(false);
    button->setMinimumSize(90, 26);
  }

  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(m_pUpdateButton);
  buttons->addWidget(m_pCancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pInfoEdit, 1);
  layout->addLayout(buttons);
  resize(460, 320);

  connect(m_pUpdateButton, &QPushButton::clicked, this, [this] { OnStartUpdate(); });
  connect(m_pCancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

void CUpdateInfoDlg::OnStartUpdate() {
  // On failure the dialog stays open, so the user can try again or leave.
  if (m_model.OnStartUpdate()) accept();
}
