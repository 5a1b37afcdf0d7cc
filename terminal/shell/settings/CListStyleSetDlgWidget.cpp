/*
 * Creates the controls of all layouts once in the constructor and afterwards only shows or hides
 * them. Two maps drive this: m_slots finds a widget by the model's control id, and m_pickers finds
 * a picker by its colour slot. Reload copies the model into the widgets, and OnApply copies the
 * widgets back before it lets the model apply. In between, ticks, colours and the row height are
 * held by the widgets alone, whereas a font button calls the model at once.
 */
#include "CListStyleSetDlgWidget.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "CGradientButton.h"
#include "CListStyleSetDlg.h"
#include "CXTColorPicker.h"
#include "GbkText.h"
#include "SettingsGridWidget.h"

namespace {
using Page = CListStyleSetDlg;

// The control id decides whether the picker is shown, while the slot decides which colour it reads
// and writes; the two numberings are independent, so each entry has to pair them correctly.
struct PickerSlot {
  int control;
  Page::ColorSlot slot;
  const char* label;
};
const PickerSlot kPickers[] = {
    {Page::kTextColor, Page::kText, "字体颜色"},          {Page::kBackColor, Page::kBack, "背景色"},
    {Page::kRiskColor, Page::kRisk, "风险警示色"},        {Page::kFlashColor, Page::kFlash, "闪动色"},
    {Page::kFirstGridText, Page::kFirstText, "撤单表颜色"}, {Page::kFirstGridBack, Page::kFirstBack, "撤单表背景色"},
    {Page::kSecondGridText, Page::kSecondText, "持仓表颜色"}, {Page::kSecondGridBack, Page::kSecondBack, "持仓表背景色"},
};
}  // namespace

CListStyleSetDlgWidget::CListStyleSetDlgWidget(CListStyleSetDlg& model, QWidget* parent)
    : SettingsPageBase(parent),
      m_model(model),
      m_pGrid(MakeSettingsGrid({"面板名称", "是否显示"}, 100, this)),
      m_pFlick(new QCheckBox(FromGbk("是否闪动"), this)),
      m_pRowHeightCheck(new QCheckBox(FromGbk("定义行高"), this)),
      m_pRowHeightEdit(new QLineEdit(this)) {
  auto* column = new QGroupBox(this);
  auto* controls = new QVBoxLayout(column);
  // Takes the model's handler as a member pointer. The click lambda copies that pointer because it
  // runs long after this helper has returned.
  auto fontButton = [&](int control, const char* text, void (Page::*pick)()) {
    auto* button = new QPushButton(FromGbk(text), column);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, pick] { (m_model.*pick)(); });
    controls->addWidget(button);
    AddSlot(control, button);
  };
  fontButton(Page::kListFont, "列表字体", &Page::OnListFont);
  fontButton(Page::kFirstGridFont, "撤单字体", &Page::OnCancelFont);
  fontButton(Page::kSecondGridFont, "持仓字体", &Page::OnPositionFont);
  for (const PickerSlot& p : kPickers) {
    // Label and picker share one holder widget, and the holder is what gets registered, so hiding
    // the control id hides the label too.
    auto* slot = new QWidget(column);
    auto* inSlot = new QVBoxLayout(slot);
    inSlot->setContentsMargins(0, 0, 0, 0);
    inSlot->addWidget(new QLabel(FromGbk(p.label), slot));
    auto* picker = new CXTColorPicker(slot);
    inSlot->addWidget(picker);
    m_pickers[p.slot] = picker;
    controls->addWidget(slot);
    AddSlot(p.control, slot);
  }
  controls->addWidget(m_pFlick);
  AddSlot(Page::kFlashCheck, m_pFlick);
  controls->addWidget(m_pRowHeightCheck);
  controls->addWidget(m_pRowHeightEdit);
  controls->addStretch();
  column->setFixedWidth(120);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 40);
  layout->addWidget(m_pGrid, 1);
  layout->addWidget(column);
  // Has to come last: it walks the grid and both maps, which are complete only here.
  Reload();
}

void CListStyleSetDlgWidget::AddSlot(int control, QWidget* slot) { m_slots[control] = slot; }

// Gives null for an id that was never passed to AddSlot.
QWidget* CListStyleSetDlgWidget::ControlOf(int control) const {
  const auto found = m_slots.find(control);
  return found != m_slots.end() ? found->second : nullptr;
}

void CListStyleSetDlgWidget::Reload() {
  m_pGrid->setRowCount(0);
  // Heading rows go into the grid as well, so grid row i stays model row i; OnApply uses the grid
  // row as the model's index.
  for (const CListStyleSetDlg::Row& row : m_model.GetRows())
    AddCheckRow(m_pGrid, row.caption, row.checked, row.bookmark != nullptr);
  for (const auto& [control, slot] : m_slots) slot->setVisible(m_model.IsControlShown(control));
  for (const auto& [slot, picker] : m_pickers) picker->SetColor(m_model.GetColor(static_cast<Page::ColorSlot>(slot)));
  m_pFlick->setChecked(m_model.IsFlick());
  m_pRowHeightCheck->setChecked(m_model.IsRowHeightChecked());
  m_pRowHeightEdit->setText(FromGbk(m_model.GetRowHeightText()));
}

void CListStyleSetDlgWidget::OnApply() {
  for (int i = 0; i < m_pGrid->rowCount(); ++i) m_model.SetChecked(static_cast<size_t>(i), IsRowChecked(m_pGrid, i));
  // Pickers hidden in the present layout are written back too, not just the visible ones.
  for (const auto& [slot, picker] : m_pickers) m_model.SetColor(static_cast<Page::ColorSlot>(slot), picker->GetColor());
  m_model.SetFlick(m_pFlick->isChecked());
  m_model.SetRowHeightChecked(m_pRowHeightCheck->isChecked());
  m_model.SetRowHeightText(ToGbk(m_pRowHeightEdit->text()));
  // Runs after all the setters, since the model applies its own state and not the widgets'.
  m_model.Apply();
}
