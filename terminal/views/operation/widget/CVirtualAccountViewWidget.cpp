#include "CVirtualAccountViewWidget.h"

#include <QCheckBox>
#include <QCursor>
#include <QFont>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "CVirtualAccountView.h"
#include "GbkText.h"
#include "KelvoBitmaps.h"
#include "PopupMenu.h"
#include "QtFilePicker.h"
#include "QtPrompt.h"
#include "ReportGridWidget.h"

CVirtualAccountViewWidget::CVirtualAccountViewWidget(CVirtualAccountView* view, QWidget* parent)
    : QWidget(parent),
      m_pView(view),
      m_pAccountGrid(new ReportGridWidget(view->GetAccountGrid(), this)),
      m_pBatchGrid(new ReportGridWidget(view->GetBatchGrid(), this)),
      m_pEdit(new QLineEdit(this)),
      m_pButton(new QPushButton(FromGbk("查询"), this)),
      m_pCheck(new QCheckBox(FromGbk("显示分组监控"), this)),
      m_prompt(std::make_unique<QtPrompt>(this)),
      m_picker(std::make_unique<QtFilePicker>(this, m_prompt.get())) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_pAccountGrid, 1);
  layout->addWidget(m_pBatchGrid, 1);
  // The bar is 20 pixels high: the edit 100 wide, the button 60 wide 10 to its right.
  auto* bar = new QHBoxLayout();
  bar->setContentsMargins(0, 2, 0, 2);
  bar->setSpacing(10);
  QFont font("Arial");
  font.setPointSizeF(11.5);
  for (QWidget* control : {static_cast<QWidget*>(m_pEdit), static_cast<QWidget*>(m_pButton),
                           static_cast<QWidget*>(m_pCheck)}) {
    control->setFont(font);
    control->setFixedHeight(18);
  }
  m_pEdit->setFixedWidth(100);
  m_pButton->setFixedWidth(60);
  m_pButton->setFlat(true);
  bar->addWidget(m_pEdit);
  bar->addWidget(m_pButton);
  bar->addWidget(m_pCheck);
  bar->addStretch(1);
  layout->addLayout(bar);
  m_pCheck->setEnabled(view->IsBatchEnabled());
  m_pCheck->setChecked(view->IsShowBatch());
  m_pBatchGrid->setVisible(view->IsShowBatch());
  m_pAccountGrid->setVisible(!view->IsShowBatch());
  connect(m_pButton, &QPushButton::clicked, this, [this] { OnQuery(); });
  view->SetContextMenuHandler(
      [this](bool batchGrid, bool rowHit, bool totalRow) { ShowContextMenu(batchGrid, rowHit, totalRow); });
}

CVirtualAccountViewWidget::~CVirtualAccountViewWidget() { m_pView->SetContextMenuHandler(nullptr); }

void CVirtualAccountViewWidget::OnQuery() {
  if (!m_pView->OnQueryButton(ToGbk(m_pEdit->text()))) {
    m_prompt->Warning(CVirtualAccountView::kNotFoundText, "");
    return;
  }
  m_pAccountGrid->setFocus();
}

QMenu* CVirtualAccountViewWidget::BuildContextMenu(bool batchGrid, bool rowHit, bool totalRow) {
  const std::vector<VirtualMenuItem> items =
      batchGrid ? m_pView->OnBatchContextMenu(rowHit, totalRow) : m_pView->OnContextMenu();
  if (items.empty()) return nullptr;
  PopupMenu popup;
  for (const VirtualMenuItem& item : items) popup.AppendItem(item.command, item.text);
  QMenu* menu = popup.Build(this);
  const QList<QAction*> actions = menu->actions();
  for (int i = 0; i < actions.size() && i < static_cast<int>(items.size()); ++i) {
    const QPixmap bitmap = KelvoBitmaps::Load(items[static_cast<size_t>(i)].bitmap);
    if (!bitmap.isNull()) actions[i]->setIcon(QIcon(bitmap));
  }
  return menu;
}

void CVirtualAccountViewWidget::ShowContextMenu(bool batchGrid, bool rowHit, bool totalRow) {
  std::unique_ptr<QMenu> menu(BuildContextMenu(batchGrid, rowHit, totalRow));
  if (menu == nullptr) return;
  QAction* chosen = menu->exec(QCursor::pos());
  if (chosen == nullptr) return;
  m_pView->OnCommand(chosen->data().toInt(), *m_picker, *m_prompt);
}
