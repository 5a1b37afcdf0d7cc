#include "CRealGroupInfoDlgWidget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>

#include "CRealGroupInfoDlg.h"
#include "GbkText.h"
#include "ReportGridWidget.h"

namespace {

// The window's 763 x 175 dialog units in the pixels of its 9-point font.
constexpr int kWidth = 1145;
constexpr int kHeight = 284;

}  // namespace

CRealGroupInfoDlgWidget::CRealGroupInfoDlgWidget(CRealGroupInfoDlg& model)
    : QWidget(nullptr, Qt::Window), m_model(model), m_pGrid(new ReportGridWidget(&model.GetGrid(), this)) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  UpdateTitle();
  resize(kWidth, kHeight);
}

void CRealGroupInfoDlgWidget::UpdateTitle() { setWindowTitle(FromGbk(m_model.GetTitle().c_str())); }

void CRealGroupInfoDlgWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_model.OnSize(width(), height());
  const CRealGroupInfoDlg::GridRect& r = m_model.GetGridRect();
  m_pGrid->setGeometry(r.x, r.y, r.width, r.height);
}

void CRealGroupInfoDlgWidget::closeEvent(QCloseEvent* event) {
  // Only hidden: the view destroys the window when it hears of the closing.
  event->ignore();
  if (m_model.IsHidden()) return;
  m_model.OnCancel();
  hide();
}

void CRealGroupInfoDlgWidget::keyPressEvent(QKeyEvent* event) {
  // Enter closes it as Escape does, so the tab comes back.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool CRealGroupInfoDlgWidget::event(QEvent* event) {
  if (event->type() == QEvent::NonClientAreaMouseButtonDblClick) {
    close();
    return true;
  }
  return QWidget::event(event);
}
