/*
 * Runs a search pop-up whose edit holds the focus while the model filters the grid. Typing goes
 * through textChanged to Filter, Enter and the arrow keys reach the model by an event filter on
 * the edit, and row clicks arrive as grid notifications. ShowPopup does more than show the window:
 * it also reloads the accounts and resets the filter.
 */
#include "CFloatInstrumentSelDlgWidget.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "GbkText.h"
#include "ReportGridWidget.h"
#include "ReportNotify.h"

CFloatInstrumentSelDlgWidget::CFloatInstrumentSelDlgWidget(CFloatInstrumentSelDlg& model)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_model(model) {
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  m_pEdit = new QLineEdit(this);
  m_pEdit->setObjectName(QString::number(CFloatInstrumentSelDlg::kSearchEdit));
  m_pEdit->setFrame(false);
  m_pEdit->installEventFilter(this);
  m_pEdit->setVisible(m_model.GetShowEdit());
  m_pGrid = new ReportGridWidget(&m_model.GetGrid(), this);
  m_pGrid->GetTreeView()->header()->hide();
  m_pGrid->GetTreeView()->setFocusPolicy(Qt::NoFocus);
  m_pGrid->setFocusPolicy(Qt::NoFocus);
  connect(m_pEdit, &QLineEdit::textChanged, this,
          [this](const QString& text) { m_model.Filter(ToGbk(text).c_str()); });
  m_model.GetGrid().SetNotifyHandler([this](const ReportNotify& notify) {
    if (notify.code == NM_CLICK && notify.pRow != nullptr) m_model.OnRowClick(notify.pRow);
  });
  resize(CFloatInstrumentSelDlg::kShowWidth, CFloatInstrumentSelDlg::kShowHeight);
}

void CFloatInstrumentSelDlgWidget::ShowPopup() {
  setGeometry(CFloatInstrumentSelDlg::kShowX, CFloatInstrumentSelDlg::kShowY, CFloatInstrumentSelDlg::kShowWidth,
              CFloatInstrumentSelDlg::kShowHeight);
  show();
  raise();
  activateWindow();
  m_model.LoadAccounts(ToGbk(m_pEdit->text()).c_str());
  // Filter has to run with empty text in both cases. Clearing leftover text such as "ab" emits
  // textChanged, which calls Filter; clearing an already empty edit emits nothing, so Filter is
  // called directly.
  if (m_pEdit->text().isEmpty())
    m_model.Filter("");
  else
    m_pEdit->clear();
  FocusEdit();
}

void CFloatInstrumentSelDlgWidget::FocusEdit() { m_pEdit->setFocus(Qt::OtherFocusReason); }

bool CFloatInstrumentSelDlgWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pEdit && event->type() == QEvent::KeyPress) {
    // Handled, then passed on to the edit as well.
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        m_model.OnEnter();
        break;
      case Qt::Key_Up:
        m_model.MoveUp();
        break;
      case Qt::Key_Down:
        m_model.MoveDown();
        break;
      default:
        break;
    }
  } else if (watched == m_pEdit && event->type() == QEvent::FocusOut) {
    // Activating another window also takes the focus from the edit, so the pop-up closes then too.
    hide();
  }
  return QWidget::eventFilter(watched, event);
}

void CFloatInstrumentSelDlgWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Both rectangles are computed from the current size, so the edit and grid follow a resize.
  const auto edit = m_model.EditRect(width(), height());
  const auto grid = m_model.GridRect(width(), height());
  m_pEdit->setGeometry(edit.left, edit.top, edit.width, edit.height);
  m_pGrid->setGeometry(grid.left, grid.top, grid.width, grid.height);
}

void CFloatInstrumentSelDlgWidget::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter painter(this);
  QPen pen(QColor(200, 200, 200), CFloatInstrumentSelDlg::kBorderWidth);
  painter.setPen(pen);
  // Pulled in by one pixel on each side, since a wide pen straddles its outline and the outer part
  // would be cut off at the window's edge.
  painter.drawRect(rect().adjusted(1, 1, -1, -1));
  if (m_model.GetShowEdit()) {
    const QRect edit = m_pEdit->geometry();
    // An edit spanning x 10 to 99 with its bottom at 30 gets an underline at y 32, from x 8 to
    // 101.
    const int y = edit.bottom() + 2;
    painter.drawLine(edit.left() - 2, y, edit.right() + 2, y);
  }
}
