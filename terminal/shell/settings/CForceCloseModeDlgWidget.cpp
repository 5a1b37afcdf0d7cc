/*
 * Offers the two force-close modes as radio buttons. The buttons take their state from the model
 * once, at construction, so the model must have read its setting before; choices go back to it
 * only in OnApply.
 */
#include "CForceCloseModeDlgWidget.h"

#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CForceCloseModeDlg.h"
#include "GbkText.h"

CForceCloseModeDlgWidget::CForceCloseModeDlgWidget(CForceCloseModeDlg& model, QWidget* parent)
    : SettingsPageBase(parent),
      m_model(model),
      m_pManual(new QRadioButton(FromGbk("手动强平"), this)),
      m_pAutomatic(new QRadioButton(FromGbk("自动强平"), this)) {
  (model.IsAutomatic() ? m_pAutomatic : m_pManual)->setChecked(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 40);
  layout->addWidget(new QLabel(FromGbk("当达到二级风险时:"), this));
  layout->addWidget(m_pManual);
  layout->addWidget(m_pAutomatic);
  layout->addStretch();
}

void CForceCloseModeDlgWidget::OnApply() {
  // With neither button checked the mode stored is manual.
  m_model.SetAutomatic(!m_pManual->isChecked() && m_pAutomatic->isChecked());
  m_model.Apply();
}
