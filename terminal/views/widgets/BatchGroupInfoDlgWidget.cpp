/*
 * Shows a group's grid in a top-level window that hides on closing and leaves its destruction to
 * others. The key and title bar handlers go through close(), so closeEvent is the one place that
 * tells the model.
 */
#include "BatchGroupInfoDlgWidget.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>

#include "BatchGroupInfoDlg.h"
#include "GbkText.h"
#include "ReportGridWidget.h"

namespace {

// The dialogs' 763 dialog units in the pixels of their 9-point font.
constexpr int kWidth = 1145;

}  // namespace

BatchGroupInfoDlgWidget::BatchGroupInfoDlgWidget(BatchGroupInfoDlg& model, int height, bool enterCloses)
    : QWidget(nullptr, Qt::Window),
      m_model(model),
      m_pGrid(new ReportGridWidget(&model.GetGrid(), this)),
      m_bEnterCloses(enterCloses) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  UpdateTitle();
  resize(kWidth, height);
}

void BatchGroupInfoDlgWidget::UpdateTitle() { setWindowTitle(FromGbk(m_model.GetTitle().c_str())); }

void BatchGroupInfoDlgWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_model.OnSize(width(), height());
  // Read after OnSize, so the model has been told the new size before it is asked for the grid's
  // place.
  const BatchGroupInfoDlg::GridRect& r = m_model.GetGridRect();
  m_pGrid->setGeometry(r.x, r.y, r.width, r.height);
}

void BatchGroupInfoDlgWidget::closeEvent(QCloseEvent* event) {
  // Only hidden: the view destroys the window when it hears of the closing.
  event->ignore();
  // Once the model is hidden, a further close must not cancel it a second time.
  if (m_model.IsHidden()) return;
  // This may lead to deleteLater on the window, which waits for the event loop, so the hide below
  // still has a live object.
  m_model.OnCancel();
  hide();
}

void BatchGroupInfoDlgWidget::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (event->key() == Qt::Key_Escape || (enter && m_bEnterCloses)) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool BatchGroupInfoDlgWidget::event(QEvent* event) {
  if (event->type() == QEvent::NonClientAreaMouseButtonDblClick) {
    close();
    return true;
  }
  return QWidget::event(event);
}
