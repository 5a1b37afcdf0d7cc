/*
 * Lets the user store a style under a typed name or delete a stored one. The model does the saving
 * and deleting, and the combo box follows only after the model has succeeded. Names are GBK in the
 * model and Unicode in the widgets, so they are converted at each crossing.
 */
#include "CSaveStyleDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "GbkText.h"

CSaveStyleDlg::CSaveStyleDlg(SaveStyleDlgModel& model, QWidget* parent) : QDialog(parent), m_model(model) {
  setObjectName("143");
  setWindowTitle(FromGbk("保存风格"));
  setStyleSheet("QDialog { background: rgb(241, 241, 241); }");
  m_pCombo = new QComboBox(this);
  m_pCombo->setObjectName("1035");
  m_pCombo->setEditable(true);
  m_pDelete = new QPushButton(FromGbk("删除 "), this);
  m_pDelete->setObjectName("1036");
  m_pSave = new QPushButton(FromGbk("保存 "), this);
  m_pSave->setObjectName("1037");
  auto* box = new QHBoxLayout(this);
  box->addWidget(m_pCombo, 1);
  box->addWidget(m_pDelete);
  box->addWidget(m_pSave);

  m_model.LoadNames();
  for (const std::string& name : m_model.GetNames()) m_pCombo->addItem(FromGbk(name));
  // Set by hand because filling the list, which changes the edit text, happens before the handlers
  // are connected.
  m_pDelete->setEnabled(m_pCombo->count() > 0);
  connect(m_pCombo, &QComboBox::editTextChanged, this,
          [this](const QString& text) { m_pDelete->setEnabled(m_model.IsDeleteEnabled(ToGbk(text))); });
  connect(m_pCombo, qOverload<int>(&QComboBox::activated), this, [this](int) { m_pDelete->setEnabled(true); });
  connect(m_pSave, &QPushButton::clicked, this, &CSaveStyleDlg::OnSave);
  connect(m_pDelete, &QPushButton::clicked, this, &CSaveStyleDlg::OnDelete);
}

void CSaveStyleDlg::OnSave() {
  const QString text = m_pCombo->currentText();
  if (!m_model.Save(ToGbk(text))) return;
  // Saving over an existing name adds no second entry. Case counts, so "Dark" and "dark" are two
  // names.
  if (m_pCombo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) m_pCombo->addItem(text);
  m_pDelete->setEnabled(true);
}

void CSaveStyleDlg::OnDelete() {
  const QString text = m_pCombo->currentText();
  std::string next;
  if (!m_model.Delete(ToGbk(text), next)) return;
  const int index = m_pCombo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index >= 0) m_pCombo->removeItem(index);
  // A changed text runs the editTextChanged handler, which sets the delete button for the name the
  // model put next.
  m_pCombo->setEditText(FromGbk(next));
}
