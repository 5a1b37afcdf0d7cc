/*
 * Turns a right click reported by the pane view into a menu, and the choice into a command. The
 * view calls the handler set in the constructor, ShowContextMenu waits in exec, and the chosen
 * action's number goes to OnCommand.
 */
#include "ReportPaneWidget.h"

#include <QCursor>
#include <QMenu>

#include "KelvoBitmaps.h"
#include "PopupMenu.h"
#include "QtFilePicker.h"
#include "QtPrompt.h"
#include "ReportPaneView.h"

ReportPaneWidget::ReportPaneWidget(ReportPaneView* view, QWidget* parent)
    : QWidget(parent),
      m_pPaneView(view),
      m_prompt(std::make_unique<QtPrompt>(this)),
      m_picker(std::make_unique<QtFilePicker>(this, m_prompt.get())) {
  view->SetContextMenuHandler([this](const PaneMenuTarget& target) { ShowContextMenu(target); });
}

// The handler captures this widget and the view outlives it, so it is cleared here.
ReportPaneWidget::~ReportPaneWidget() { m_pPaneView->SetContextMenuHandler(nullptr); }

QMenu* ReportPaneWidget::BuildContextMenu(const PaneMenuTarget& target) {
  const PaneMenuItems items = m_pPaneView->ContextMenu(target);
  if (items.empty()) return nullptr;
  PopupMenu popup;
  for (const PaneMenuItem& item : items) {
    if (item.command == 0)
      popup.AppendSeparator();
    else
      popup.AppendItem(item.command, item.text, QString(), item.enabled, item.checked);
  }
  QMenu* menu = popup.Build(this);
  // Bitmaps are matched by position, separators included, which relies on one action per item in
  // the same order.
  const QList<QAction*> actions = menu->actions();
  for (int i = 0; i < actions.size() && i < static_cast<int>(items.size()); ++i) {
    const QPixmap bitmap = KelvoBitmaps::Load(items[static_cast<size_t>(i)].bitmap);
    if (!bitmap.isNull()) actions[i]->setIcon(QIcon(bitmap));
  }
  return menu;
}

void ReportPaneWidget::ShowContextMenu(const PaneMenuTarget& target) {
  // The menu is also a child of this widget; owning it here frees it after each click. The chosen
  // action belongs to it, so the command is read before it goes.
  std::unique_ptr<QMenu> menu(BuildContextMenu(target));
  if (menu == nullptr) return;
  QAction* chosen = menu->exec(QCursor::pos());
  if (chosen == nullptr) return;
  m_pPaneView->OnCommand(chosen->data().toInt(), *m_picker, *m_prompt);
}
