/*
 * Lays out the button and the result label and ties them to the model: a click runs the model's
 * re-query, and the model's change callback copies its result text into the label.
 */
#include "RequeryDialogWidget.h"

#include <QLabel>
#include <QPushButton>

#include "GbkText.h"
#include "RequeryDialog.h"

RequeryDialogWidget::RequeryDialogWidget(RequeryDialog& model, QWidget* parent) : ToolDialog(parent), m_model(model) {
  setObjectName("RequeryDialog102");
  // This one keeps its caption bar: it is how the window is closed.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(FromGbk(RequeryDialog::Caption()));
  setFixedSize(Du(242), Du(59));
  m_requery = new QPushButton(FromGbk("合约重查"), this);
  m_requery->setObjectName("1000");
  m_requery->setGeometry(DuRect(12, 16, 50, 14));
  m_result = new QLabel(this);
  m_result->setObjectName("1001");
  m_result->setGeometry(DuRect(72, 19, 130, 8));
  connect(m_requery, &QPushButton::clicked, this, [this] { m_model.OnRequery(); });
  // The model keeps this callback, which captures the widget, so OnRequery must not run once the
  // widget is gone.
  m_model.SetOnChanged([this] { Refresh(); });
  Refresh();
}

void RequeryDialogWidget::Refresh() { m_result->setText(FromGbk(m_model.ResultText())); }
