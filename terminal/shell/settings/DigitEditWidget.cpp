/*
 * Limits a line edit to typed digits by a length limit, a validator and the blocking of paste
 * input. The event handlers accept a blocked event without passing it on, so neither QLineEdit nor
 * the parent acts on it.
 */
#include "DigitEditWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpressionValidator>

DigitEditWidget::DigitEditWidget(int maxDigits, QWidget* parent) : QLineEdit(parent) {
  setMaxLength(maxDigits);
  // For maxDigits 6 the pattern is \d{0,6}, which also lets the edit be empty.
  setValidator(new QRegularExpressionValidator(QRegularExpression(QString("\\d{0,%1}").arg(maxDigits)), this));
  setContextMenuPolicy(Qt::NoContextMenu);
}

void DigitEditWidget::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Paste)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

// The selection is pasted on a middle-click.
void DigitEditWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    event->accept();
    return;
  }
  QLineEdit::mousePressEvent(event);
}

// QLineEdit pastes the selection on the release of the middle button, so blocking the press alone
// would not be enough.
void DigitEditWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}
