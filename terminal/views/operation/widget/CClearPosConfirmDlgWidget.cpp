/*
 * Ties a confirmation model to a Qt dialog. The constructor has the model initialise itself, then
 * builds the grid widget on the model's grid and gives it icons cut from a bitmap strip. The
 * buttons lead to accept and reject, which tell the model first and close the dialog afterwards,
 * so the model has acted by the time a caller sees the result.
 */
#include "CClearPosConfirmDlgWidget.h"

#include <algorithm>

#include <QBitmap>
#include <QPixmap>

#include "CClearPosConfirmDlg.h"
#include "CGradientButton.h"
#include "GbkText.h"
#include "KelvoBitmaps.h"
#include "ReportGridModel.h"
#include "ReportGridWidget.h"

namespace {

// The 16 x 16 images of a bitmap strip, the transparent colour masked out.
QVector<QIcon> StripIcons(int bitmap, int32_t transparent) {
  QVector<QIcon> icons;
  const QPixmap strip = KelvoBitmaps::Load(bitmap);
  // Red is in the low byte: 0xFF8000 gives red 0, green 128, blue 255.
  const QColor mask(transparent & 0xFF, (transparent >> 8) & 0xFF, (transparent >> 16) & 0xFF);
  // Whole cells only: a strip 40 wide yields icons at 0 and 16 and drops the last 8 columns.
  for (int x = 0; x + 16 <= strip.width(); x += 16) {
    QPixmap icon = strip.copy(x, 0, 16, std::min(16, strip.height()));
    icon.setMask(icon.createMaskFromColor(mask, Qt::MaskInColor));
    icons.push_back(QIcon(icon));
  }
  return icons;
}

}  // namespace

CClearPosConfirmDlgWidget::CClearPosConfirmDlgWidget(CClearPosConfirmDlg& model, QWidget* parent)
    : QDialog(parent), m_model(model) {
  setWindowTitle(FromGbk(CClearPosConfirmDlg::kTitle));
  // Qt holds back a hidden widget's resize event until it is shown, so resizeEvent finds the
  // children made below.
  resize(215, 237);
  m_model.OnInitDialog();
  m_pGrid = new ReportGridWidget(&m_model.GetGrid(), this);
  m_pGrid->GetModel()->SetDrawnIcons(StripIcons(CClearPosConfirmDlg::kImageBitmap, CClearPosConfirmDlg::kImageTransparent));
  m_pOk = CGradientButton::MakeDialogButton(this, CClearPosConfirmDlg::kOkButton, "确定 ");
  m_pCancel = CGradientButton::MakeDialogButton(this, CClearPosConfirmDlg::kCancelButton, "取消 ");
  connect(m_pOk, &QPushButton::clicked, this, &CClearPosConfirmDlgWidget::accept);
  connect(m_pCancel, &QPushButton::clicked, this, &CClearPosConfirmDlgWidget::reject);
}

void CClearPosConfirmDlgWidget::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int strip = CClearPosConfirmDlg::kButtonStrip;
  m_pGrid->setGeometry(0, 0, width(), height() - strip);
  const int top = height() - strip + 3;
  m_pCancel->setGeometry(width() - 70, top, 62, 22);
  m_pOk->setGeometry(width() - 140, top, 62, 22);
}

void CClearPosConfirmDlgWidget::accept() {
  m_model.OnOK();
  QDialog::accept();
}

void CClearPosConfirmDlgWidget::reject() {
  m_model.OnCancel();
  QDialog::reject();
}
