#include "CVirtualGroupInfoDlgWidget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>

#include "CVirtualGroupInfoDlg.h"
#include "GbkText.h"
#include "ReportGridWidget.h"

namespace {

// The window's 763 x 177 dialog units in the pixels of its 9-point font.
constexpr int kWidth = 1145;
constexpr int kHeight = 288;

}  // namespace

CVirtualGroupInfoDlgWidget::CVirtualGroupInfoDlgWidget(CVirtualGroupInfoDlg& model)
    : QWidget(nullptr, Qt::Window), m_model(model), m_pGrid(new ReportGridWidget(&model.GetGrid(), this)) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  UpdateTitle();
  resize(kWidth, kHeight);
}

void CVirtualGroupInfoDlgWidget::UpdateTitle() { setWindowTitle(FromGbk(m_model.GetTitle().c_str())); }

void CVirtualGroupInfoDlgWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_model.OnSize(width(), height());
  const CVirtualGroupInfoDlg::GridRect& r = m_model.GetGridRect();
  m_pGrid->setGeometry(r.x, r.y, r.width, r.height);
}

void CVirtualGroupInfoDlgWidget::closeEvent(QCloseEvent* event) {
  // Only hidden: the view destroys the window when it hears of the closing.
  event->ignore();
  if (m_model.IsHidden()) return;
  m_model.OnCancel();
  hide();
}

void CVirtualGroupInfoDlgWidget::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool CVirtualGroupInfoDlgWidget::event(QEvent* event) {
  if (event->type() == QEvent::NonClientAreaMouseButtonDblClick) {
    close();
    return true;
  }
  return QWidget::event(event);
}
