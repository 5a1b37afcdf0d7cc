/*
 * Puts the system settings model on screen and gathers the widgets' state back on apply. The
 * constructor copies the model's values into the widgets once, so the model must have run
 * OnInitDialog before. Ticks and choices then live in the widgets alone until OnApply writes them
 * all to the model and starts its Apply.
 */
#include "CSystemSetDlgWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "CSystemSetDlg.h"
#include "DigitEditWidget.h"
#include "GbkText.h"

namespace {
QComboBox* MakeCombo(const std::vector<const char*>& items, int selected, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  for (const char* item : items) combo->addItem(FromGbk(item));
  // The index is set before the caller can connect anything, so filling the box triggers no
  // handler.
  combo->setCurrentIndex(selected);
  return combo;
}
}  // namespace

CSystemSetDlgWidget::CSystemSetDlgWidget(CSystemSetDlg& model, QWidget* parent)
    : SettingsPageBase(parent),
      m_model(model),
      m_pRiskDegree(MakeCombo(CSystemSetDlg::RiskDegreeItems(), model.GetRiskDegreeIndex(), this)),
      m_pMoneyUnit(MakeCombo(CSystemSetDlg::MoneyUnitItems(), model.GetMoneyUnitIndex(), this)),
      m_pLockMinutes(new DigitEditWidget(CSystemSetDlg::kLockMinutesLimit, this)) {
  auto* layout = new QGridLayout;
  int row = 0;
  for (const CSystemSetDlg::CheckBox& box : CSystemSetDlg::CheckBoxes()) {
    auto* check = new QCheckBox(FromGbk(box.text), this);
    check->setChecked(model.IsChecked(box.settingId));
    // A hidden box is still created and entered in m_boxes, so OnApply hands its unchanged tick
    // back to the model.
    check->setVisible(model.IsBoxShown(box.settingId));
    m_boxes[box.settingId] = check;
    // clicked comes from the user, not from setChecked, so loading a ticked setting does not bring
    // up the restart notice.
    if (box.settingId == 18)
      connect(check, &QCheckBox::clicked, this, [this](bool checked) { m_model.OnTradeValuePlanToggled(checked); });
    // Each box takes both columns of its row; row ends at the first free one, 12 for the twelve
    // boxes, where the risk degree goes.
    layout->addWidget(check, row++, 0, 1, 2);
  }
  layout->addWidget(new QLabel(FromGbk("资金帐号风险度: "), this), row, 0);
  layout->addWidget(m_pRiskDegree, row++, 1);
  layout->addWidget(new QLabel(FromGbk("资金计算单位:"), this), row, 0);
  layout->addWidget(m_pMoneyUnit, row++, 1);
  auto* lock = new QHBoxLayout;
  lock->addWidget(new QLabel(FromGbk("自动锁定时间"), this));
  m_pLockMinutes->setText(FromGbk(model.GetLockMinutesText()));
  lock->addWidget(m_pLockMinutes);
  lock->addWidget(new QLabel(FromGbk("分钟"), this));
  layout->addLayout(lock, row++, 0, 1, 2);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(8, 8, 8, 40);
  outer->addLayout(layout);
  outer->addStretch();
}

QCheckBox* CSystemSetDlgWidget::CheckBoxOf(int settingId) const {
  const auto found = m_boxes.find(settingId);
  return found != m_boxes.end() ? found->second : nullptr;
}

void CSystemSetDlgWidget::OnApply() {
  for (const auto& [id, box] : m_boxes) m_model.SetChecked(id, box->isChecked());
  m_model.SetRiskDegreeIndex(m_pRiskDegree->currentIndex());
  m_model.SetMoneyUnitIndex(m_pMoneyUnit->currentIndex());
  m_model.SetLockMinutesText(ToGbk(m_pLockMinutes->text()));
  // The result is not needed here, as the model itself tells the user whether the save succeeded.
  m_model.Apply();
}
