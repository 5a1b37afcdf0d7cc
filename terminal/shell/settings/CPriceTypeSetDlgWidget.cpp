/*
 * Shows the price-type model in Qt widgets and passes the user's actions back to it. The choices
 * live in the model alone: after a change its callback runs Refill, which copies the state into
 * the combo, the grid and the editor. Grid positions serve as the model's row indices, so the tree
 * must keep the model's order and stay unsorted.
 */
#include "CPriceTypeSetDlgWidget.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "CPriceTypeEditDlgWidget.h"
#include "CPriceTypeSetDlg.h"
#include "GbkText.h"

CPriceTypeSetDlgWidget::CPriceTypeSetDlgWidget(CPriceTypeSetDlg& model, QWidget* parent)
    : SettingsPageBase(parent), m_model(model), m_pCombo(new QComboBox(this)), m_pGrid(new QTreeWidget(this)) {
  for (const char* text : CPriceTypeSetDlg::TypeTexts()) m_pCombo->addItem(FromGbk(text));
  m_pGrid->setColumnCount(2);
  m_pGrid->setHeaderLabels({FromGbk("品种/合约"), FromGbk("价格类型")});
  m_pGrid->setColumnWidth(0, 100);
  m_pGrid->setColumnWidth(1, 100);
  m_pGrid->setSortingEnabled(false);
  m_pGrid->setStyleSheet("QTreeWidget { background: white; }");
  m_pEditor = new CPriceTypeEditDlgWidget(model.GetEditor(), this);

  // The activated signal fires for a choice made by the user, not for setCurrentIndex, so Refill
  // can reset the combo without raising the model's question again.
  connect(m_pCombo, qOverload<int>(&QComboBox::activated), this,
          [this](int index) { m_model.OnGlobalTypeChange(index); });
  connect(m_pGrid, &QTreeWidget::itemClicked, this, &CPriceTypeSetDlgWidget::ClickCell);
  model.SetOnChanged([this] { Refill(); });

  auto* global = new QHBoxLayout;
  global->addWidget(new QLabel(FromGbk("自定义价格类型(全局):"), this));
  global->addWidget(m_pCombo);
  global->addStretch();
  auto* group = new QGroupBox(FromGbk("价格类型"), this);
  auto* inGroup = new QVBoxLayout(group);
  inGroup->addLayout(global);
  inGroup->addWidget(m_pGrid);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 40);
  layout->addWidget(group);
  layout->addWidget(new QLabel(FromGbk("*单击价格类型可修改"), this));
  Refill();
}

// The callback captures this widget, so it must be gone before the widget is.
CPriceTypeSetDlgWidget::~CPriceTypeSetDlgWidget() { m_model.SetOnChanged(nullptr); }

void CPriceTypeSetDlgWidget::Refill() {
  m_pCombo->setCurrentIndex(m_model.GetComboIndex());
  // Items are rebuilt when the number of products differs; otherwise their texts are replaced in
  // place, which keeps expansion and selection. Reuse needs each product to have as many
  // instruments as its tree item has children.
  const bool rebuild = m_pGrid->topLevelItemCount() != static_cast<int>(m_model.GetRows().size());
  if (rebuild) m_pGrid->clear();
  int p = 0;
  for (const CPriceTypeSetDlg::ProductRow& product : m_model.GetRows()) {
    QTreeWidgetItem* top = rebuild ? new QTreeWidgetItem(m_pGrid) : m_pGrid->topLevelItem(p);
    top->setText(0, FromGbk(product.id));
    top->setText(1, FromGbk(product.text));
    for (size_t i = 0; i < product.instruments.size(); ++i) {
      QTreeWidgetItem* child = rebuild ? new QTreeWidgetItem(top) : top->child(static_cast<int>(i));
      child->setText(0, FromGbk(product.instruments[i].id));
      child->setText(1, FromGbk(product.instruments[i].text));
    }
    ++p;
  }
  if (rebuild) m_pGrid->expandAll();
  m_pEditor->Sync();
}

void CPriceTypeSetDlgWidget::ClickCell(QTreeWidgetItem* item, int column) {
  if (item == nullptr) return;
  QTreeWidgetItem* parent = item->parent();
  const int productRow = m_pGrid->indexOfTopLevelItem(parent != nullptr ? parent : item);
  const int instrumentRow = parent != nullptr ? parent->indexOfChild(item) : -1;
  QRect cell = m_pGrid->visualItemRect(item);
  // The item's rectangle spans all columns; moving its left edge leaves the part from the
  // price-type column on.
  cell.setLeft(m_pGrid->header()->sectionPosition(1));
  const QPoint topLeft = m_pGrid->viewport()->mapTo(this, cell.topLeft());
  m_model.OnGridClick(productRow, instrumentRow, column, {topLeft.x(), topLeft.y(), cell.width(), cell.height()});
  // OnGridClick opens the editor without calling the change callback, so the screen is brought up
  // to date here.
  m_pEditor->Sync();
}

void CPriceTypeSetDlgWidget::OnApply() { m_model.Apply(); }
