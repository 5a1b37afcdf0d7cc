#include "MarketInfoWidget.h"

#include <QCursor>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

#include "CMarketInfoView.h"
#include "KelvoBitmaps.h"
#include "PopupMenu.h"
#include "QtFilePicker.h"
#include "QtPrompt.h"
#include "ReportGridWidget.h"

MarketInfoWidget::MarketInfoWidget(CMarketInfoView* view, QWidget* parent)
    : QWidget(parent),
      m_pView(view),
      m_pGrid(new ReportGridWidget(view->GetGrid(), this)),
      m_prompt(std::make_unique<QtPrompt>(this)),
      m_picker(std::make_unique<QtFilePicker>(this, m_prompt.get())) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pGrid);
  view->SetGridHeightSource([this] { return m_pGrid->height(); });
  // The header is taller than a row here: the first row begins under it.
  view->SetRowsOriginSource([this] {
    const QPoint topLeft = m_pGrid->GetTreeView()->viewport()->mapTo(m_pGrid, QPoint(0, 0));
    return CMarketInfoView::RowsOrigin{topLeft.x(), topLeft.y()};
  });
  view->SetContextMenuHandler([this] { ShowContextMenu(); });
}

MarketInfoWidget::~MarketInfoWidget() {
  m_pView->SetGridHeightSource(nullptr);
  m_pView->SetRowsOriginSource(nullptr);
  m_pView->SetContextMenuHandler(nullptr);
}

QMenu* MarketInfoWidget::BuildContextMenu() {
  PopupMenu popup;
  const auto& items = m_pView->OnContextMenu();
  for (const MarketMenuItem& item : items) popup.AppendItem(item.command, item.text);
  QMenu* menu = popup.Build(this);
  const QList<QAction*> actions = menu->actions();
  for (int i = 0; i < actions.size() && i < static_cast<int>(items.size()); ++i) {
    const QPixmap bitmap = KelvoBitmaps::Load(items[static_cast<size_t>(i)].bitmap);
    if (!bitmap.isNull()) actions[i]->setIcon(QIcon(bitmap));
  }
  return menu;
}

void MarketInfoWidget::ShowContextMenu() {
  std::unique_ptr<QMenu> menu(BuildContextMenu());
  QAction* chosen = menu->exec(QCursor::pos());
  if (chosen == nullptr) return;
  m_pView->OnCommand(chosen->data().toInt(), *m_picker, *m_prompt);
}
