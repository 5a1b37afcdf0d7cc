/*
 * Connects the keyword edit and grid to the model, which holds the real list. Adding and removing
 * go straight to the model, and Refill then rebuilds the grid from it, so a grid row is also the
 * keyword's index. Nothing is stored until OnApply.
 */
#include "CMsgFilterSetDlgWidget.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

#include "CGradientButton.h"
#include "CMsgFilterSetDlg.h"
#include "ColorRef.h"
#include "GbkText.h"
#include "QtConvert.h"
#include "SettingsGridWidget.h"

CMsgFilterSetDlgWidget::CMsgFilterSetDlgWidget(CMsgFilterSetDlg& model, QWidget* parent)
    : SettingsPageBase(parent),
      m_model(model),
      m_pEdit(new QLineEdit(this)),
      m_pAdd(new CGradientButton(this)),
      m_pGrid(MakeSettingsGrid({"已屏蔽关键词", "删除"}, 100, this)) {
  // The limit counts characters of the edit, not bytes of the GBK text given to the model: 80
  // Chinese characters become 160 bytes.
  m_pEdit->setMaxLength(CMsgFilterSetDlg::kKeywordLimit);
  m_pAdd->SetDrawMode(1);
  m_pAdd->SetText("添加 ");
  m_pAdd->setAutoDefault(false);
  m_pAdd->setFixedSize(75, 23);
  m_pGrid->setColumnWidth(1, 40);
  connect(m_pAdd, &QPushButton::clicked, this, [this] {
    // A refused keyword leaves the list as it was, so the grid is rebuilt only after a successful
    // add.
    if (m_model.AddKeyword(ToGbk(m_pEdit->text()))) Refill();
  });
  connect(m_pGrid, &QTableWidget::cellClicked, this, [this](int row, int column) {
    // Column 1 holds the delete cell; a click on the keyword itself does nothing.
    if (column != 1) return;
    m_model.RemoveKeyword(static_cast<size_t>(row));
    Refill();
  });
  auto* input = new QHBoxLayout;
  input->addWidget(new QLabel(FromGbk("关键词输入:"), this));
  input->addWidget(m_pEdit);
  input->addWidget(m_pAdd);
  auto* group = new QGroupBox(FromGbk("异常信息提示筛选"), this);
  auto* inGroup = new QVBoxLayout(group);
  inGroup->addWidget(m_pGrid);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 40);
  layout->addLayout(input);
  layout->addWidget(group);
  Refill();
}

void CMsgFilterSetDlgWidget::Refill() {
  // Dropping the rows first also deletes their items, which the table owns.
  m_pGrid->setRowCount(0);
  for (const std::string& keyword : m_model.GetKeywords()) {
    const int row = m_pGrid->rowCount();
    m_pGrid->insertRow(row);
    m_pGrid->setItem(row, 0, new QTableWidgetItem(FromGbk(keyword)));
    auto* remove = new QTableWidgetItem(FromGbk("删除"));
    remove->setForeground(ToQColor(MakeColorRef(255, 0, 0)));
    m_pGrid->setItem(row, 1, remove);
  }
}

// The result can be ignored because the model itself tells the user how the save went.
void CMsgFilterSetDlgWidget::OnApply() { m_model.Apply(); }
