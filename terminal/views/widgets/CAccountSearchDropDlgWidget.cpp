/*
 * Places the drop-down model's grid in a child widget that fills the window, and passes events
 * both ways. The constructor hooks the model's window handler, so what the model reports comes
 * back through FollowModel, which applies its rectangle and visibility. Grid notifications, Enter
 * and key releases in the grid's view go on to the model.
 */
#include "CAccountSearchDropDlgWidget.h"

#include <QHeaderView>
#include <QKeyEvent>

#include "CAccountSearchDropDlg.h"
#include "ReportGridWidget.h"
#include "ReportNotify.h"

CAccountSearchDropDlgWidget::CAccountSearchDropDlgWidget(CAccountSearchDropDlg& model, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_model(model) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  m_pGrid = new ReportGridWidget(&m_model.GetGrid(), this);
  m_pGrid->GetTreeView()->header()->hide();
  m_pGrid->GetTreeView()->setFocusPolicy(Qt::NoFocus);
  m_pGrid->setFocusPolicy(Qt::NoFocus);
  m_pGrid->GetTreeView()->installEventFilter(this);
  m_model.GetGrid().SetNotifyHandler([this](const ReportNotify& notify) { m_model.OnGridNotify(notify); });
  m_model.SetWindowHandler([this] { FollowModel(); });
  FollowModel();
}

CAccountSearchDropDlgWidget::~CAccountSearchDropDlgWidget() {
  // Both handlers capture this, and the model is only held by reference, so they are cleared
  // before the widget goes.
  m_model.SetWindowHandler(nullptr);
  m_model.GetGrid().SetNotifyHandler(nullptr);
}

void CAccountSearchDropDlgWidget::FollowModel() {
  const CAccountSearchDropDlg::Rect& rect = m_model.GetWindowRect();
  // A rectangle with no width or height leaves the geometry as it was; only the visibility is then
  // applied.
  if (rect.width > 0 && rect.height > 0) setGeometry(rect.left, rect.top, rect.width, rect.height);
  setVisible(m_model.IsShown());
}

bool CAccountSearchDropDlgWidget::eventFilter(QObject* watched, QEvent* event) {
  // Only when the grid was given the keys (it takes no focus of its own).
  if (watched == m_pGrid->GetTreeView() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) m_model.OnEnter();
  } else if (watched == m_pGrid->GetTreeView() && event->type() == QEvent::KeyRelease) {
    // The grid has moved its focused row by now.
    m_model.OnGridKeyDown();
  }
  return QWidget::eventFilter(watched, event);
}

void CAccountSearchDropDlgWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_pGrid->setGeometry(rect());
}
