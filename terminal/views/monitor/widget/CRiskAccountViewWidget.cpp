#include "CRiskAccountViewWidget.h"

#include <memory>

#include <QCursor>
#include <QMenu>
#include <QVBoxLayout>

#include "CRiskAccountView.h"
#include "KelvoBitmaps.h"
#include "PopupMenu.h"
#include "ReportGridWidget.h"

CRiskAccountViewWidget::CRiskAccountViewWidget(CRiskAccountView* view, QWidget* parent)
    : QWidget(parent), m_pView(view), m_pGrid(new ReportGridWidget(view->GetGrid(), this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pGrid);
  view->SetContextMenuHandler([this] { ShowContextMenu(); });
}

CRiskAccountViewWidget::~CRiskAccountViewWidget() { m_pView->SetContextMenuHandler(nullptr); }

QMenu* CRiskAccountViewWidget::BuildContextMenu() {
  PopupMenu popup;
  const auto& items = m_pView->OnContextMenu();
  for (const RiskAccountMenuItem& item : items) popup.AppendItem(item.command, item.text);
  QMenu* menu = popup.Build(this);
  const QList<QAction*> actions = menu->actions();
  for (int i = 0; i < actions.size() && i < static_cast<int>(items.size()); ++i) {
    const QPixmap bitmap = KelvoBitmaps::Load(items[static_cast<size_t>(i)].bitmap);
    if (!bitmap.isNull()) actions[i]->setIcon(QIcon(bitmap));
  }
  return menu;
}

void CRiskAccountViewWidget::ShowContextMenu() {
  std::unique_ptr<QMenu> menu(BuildContextMenu());
  QAction* chosen = menu->exec(QCursor::pos());
  if (chosen != nullptr) m_pView->OnCommand(chosen->data().toInt());
}
