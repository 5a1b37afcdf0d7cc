/*
 * Shows the sound notices model as one row per notice and passes the user's picks to it. Control
 * runs in a circle: a pick goes to OnSelChange, which may open dialogs and change the choice, and
 * ShowModel then copies the model's state back to the row widgets. The rows are placed by hand in
 * resizeEvent, without a layout.
 */
#include "CSetSoundNoticeDlgWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include "CGradientButton.h"
#include "GbkText.h"

namespace {

constexpr int kLeft = 20;
constexpr int kTop = 20;
constexpr int kRowPitch = 60;
constexpr int kCaptionWidth = 130;
constexpr int kRowHeight = 22;

}  // namespace

CSetSoundNoticeDlgWidget::CSetSoundNoticeDlgWidget(CSetSoundNoticeDlg& model, QWidget* parent)
    : SettingsPageBase(parent), m_model(model) {
  ApplyButton()->setObjectName(QString::number(CSetSoundNoticeDlg::kApplyButton));
  for (int i = 0; i < CSetSoundNoticeDlg::kCount; ++i) {
    m_pCaptions[i] = new QLabel(FromGbk(CSetSoundNoticeDlg::kCaptions[i]), this);
    m_pCombos[i] = new QComboBox(this);
    m_pCombos[i]->setObjectName(QString::number(CSetSoundNoticeDlg::kCombos[i]));
    for (const char* choice : CSetSoundNoticeDlg::kChoices) m_pCombos[i]->addItem(FromGbk(choice));
    m_pFiles[i] = new QLabel(this);
    m_pFiles[i]->setObjectName(QString::number(CSetSoundNoticeDlg::kFileLabels[i]));
    // The user's pick only: a selection set from the model is not a change.
    connect(m_pCombos[i], QOverload<int>::of(&QComboBox::activated), this, [this, i](int selection) {
      m_model.OnSelChange(i, selection);
      // A wave file pick without a file ends as the beep in the model, so the combo box must be
      // set again. activated also fires when the same item is picked again, which lets the user
      // choose another file.
      ShowModel();
    });
  }
  m_model.OnInitDialog();
  ShowModel();
}

void CSetSoundNoticeDlgWidget::ShowModel() {
  for (int i = 0; i < CSetSoundNoticeDlg::kCount; ++i) {
    const QSignalBlocker quiet(m_pCombos[i]);
    // Index -1, a notice without a selection, leaves the combo box blank.
    m_pCombos[i]->setCurrentIndex(m_model.GetSelection(i));
    m_pFiles[i]->setText(FromGbk(m_model.GetFileLabel(i)));
  }
}

void CSetSoundNoticeDlgWidget::resizeEvent(QResizeEvent* event) {
  SettingsPageBase::resizeEvent(event);
  for (int i = 0; i < CSetSoundNoticeDlg::kCount; ++i) {
    // Row 1 starts at y = 20 + 1 * 60 = 80; its file name is at 80 + 22 + 4 = 106 and ends at 128,
    // before row 2 at 140.
    const int y = kTop + i * kRowPitch;
    m_pCaptions[i]->setGeometry(kLeft, y, kCaptionWidth, kRowHeight);
    m_pCombos[i]->setGeometry(kLeft + kCaptionWidth, y, CSetSoundNoticeDlg::kComboWidth, kRowHeight);
    m_pFiles[i]->setGeometry(kLeft + kCaptionWidth, y + kRowHeight + 4, width() - kLeft - kCaptionWidth - 8,
                             kRowHeight);
  }
}
