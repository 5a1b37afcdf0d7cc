/*
 * Puts the editor's model on screen as a combo box with a value field to its right. User signals
 * go to the model, and Sync copies the model's state back into the widgets. An event filter on
 * both children watches the focus, and m_bSyncing keeps changes made by Sync itself from being
 * taken for the user's.
 */
#include "CPriceTypeEditDlgWidget.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "CPriceTypeEditDlg.h"
#include "GbkText.h"

CPriceTypeEditDlgWidget::CPriceTypeEditDlgWidget(CPriceTypeEditDlg& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_pList(new QComboBox(this)), m_pValue(new QLineEdit(this)) {
  hide();
  // activated fires only for a user's pick, so setCurrentIndex in Sync does not come back here.
  // The Sync call then shows the width the model chose.
  connect(m_pList, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    m_model.OnSelectionChange(index);
    Sync();
  });
  // textEdited likewise ignores setText, so only typing reaches the model.
  connect(m_pValue, &QLineEdit::textEdited, this,
          [this](const QString& text) { m_model.SetValueFieldText(ToGbk(text)); });
  connect(m_pValue, &QLineEdit::returnPressed, this, [this] { m_model.OnEnter(); });
  m_pList->installEventFilter(this);
  m_pValue->installEventFilter(this);
}

// Leaving the value field posts its number; leaving the list for anything
// outside the editor hides it. Focus moving within the editor does neither.
bool CPriceTypeEditDlgWidget::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut && !m_bSyncing && isVisible()) {
    QWidget* next = QApplication::focusWidget();
    // The combo's drop-down list lives in a window of its own, which isAncestorOf does not look
    // into; it is tested separately, or opening the list would count as leaving the editor.
    const bool inside = next != nullptr && (next == this || isAncestorOf(next) || next == static_cast<QWidget*>(m_pList->view()) ||
                                            m_pList->view()->isAncestorOf(next));
    if (watched == m_pValue) m_model.OnValueFieldKillFocus(inside);
    if (watched == m_pList) {
      m_model.OnListKillFocus(inside);
      if (!m_model.IsVisible()) hide();
    }
  }
  // The event is only observed and still reaches the child, which needs it for its own focus
  // handling.
  return QWidget::eventFilter(watched, event);
}

void CPriceTypeEditDlgWidget::Sync() {
  if (!m_model.IsVisible()) {
    hide();
    return;
  }
  // Refilling, hiding the value field or moving it can shift the focus; the flag stops eventFilter
  // from posting a value or hiding the editor meanwhile.
  m_bSyncing = true;
  const CPriceTypeEditDlg::Rect& rect = m_model.GetRect();
  setGeometry(rect.left, rect.top, rect.width, rect.height);
  m_pList->clear();
  for (const std::string& choice : m_model.GetChoices()) m_pList->addItem(FromGbk(choice));
  m_pList->setCurrentIndex(m_model.GetSelected());
  m_pList->setGeometry(0, 0, CPriceTypeEditDlg::kNarrowWidth, rect.height);
  m_pValue->setText(FromGbk(m_model.GetValueFieldText()));
  m_pValue->setGeometry(CPriceTypeEditDlg::kNarrowWidth, 0, CPriceTypeEditDlg::kWideWidth - CPriceTypeEditDlg::kNarrowWidth,
                        rect.height);
  // The model's width is the switch: 182 shows the field, 82 hides it.
  m_pValue->setVisible(rect.width > CPriceTypeEditDlg::kNarrowWidth);
  show();
  raise();
  m_bSyncing = false;
}

void CPriceTypeEditDlgWidget::keyPressEvent(QKeyEvent* event) {
  // Enter is the value field's; it goes no further.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Accepting the key keeps it from travelling on to the parent widget, where Enter could
    // trigger a default button.
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}
