#include "CPriceTypeEditDlgWidget.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "CPriceTypeEditDlg.h"
#include "GbkText.h"

CPriceTypeEditDlgWidget::CPriceTypeEditDlgWidget(CPriceTypeEditDlg& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_pList(new QComboBox(this)), m_pValue(new QLineEdit(this)) {
  hide();
  connect(m_pList, qOverload<int>(&QComboBox::activated), this, [this](int index) {
    m_model.OnSelectionChange(index);
    Sync();
  });
  connect(m_pValue, &QLineEdit::textEdited, this,
          [this](const QString& text) { m_model.SetValueFieldText(ToGbk(text)); });
  connect(m_pValue, &QLineEdit::returnPressed, this, [this] { m_model.OnEnter(); });
}

void CPriceTypeEditDlgWidget::Sync() {
  if (!m_model.IsVisible()) {
    hide();
    return;
  }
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
  m_pValue->setVisible(rect.width > CPriceTypeEditDlg::kNarrowWidth);
  show();
  raise();
  m_bSyncing = false;
}

void CPriceTypeEditDlgWidget::keyPressEvent(QKeyEvent* event) {
  // Enter is the value field's; it goes no further.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}
