/*
 * Collects entries as plain data and turns them into a QMenu only when asked. Track builds a menu,
 * waits for the user's choice and destroys the menu again, so the same list can be shown
 * repeatedly.
 */
#include "PopupMenu.h"

#include <QAction>
#include <QCursor>
#include <QIcon>
#include <QMenu>
#include <memory>

#include "GbkText.h"

void PopupMenu::AppendItem(int id, const char* text, const QString& bitmap, bool enabled, bool checked) {
  Item item;
  item.id = id;
  // A std::string must not be built from a null pointer.
  item.text = text != nullptr ? text : "";
  item.bitmap = bitmap;
  item.enabled = enabled;
  item.checked = checked;
  m_items.push_back(item);
}

// A default Item has id 0, which Build takes as a separator; an entry appended with id 0 becomes
// one too, whatever its text.
void PopupMenu::AppendSeparator() { m_items.push_back(Item()); }

QMenu* PopupMenu::Build(QWidget* parent) const {
  auto* menu = new QMenu(parent);
  for (const Item& item : m_items) {
    if (item.id == 0) {
      menu->addSeparator();
      continue;
    }
    QAction* action = menu->addAction(FromGbk(item.text));
    action->setData(item.id);
    if (!item.bitmap.isEmpty()) action->setIcon(QIcon(item.bitmap));
    action->setEnabled(item.enabled);
    if (item.checked) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  }
  return menu;
}

int PopupMenu::Track(QWidget* parent, const QPoint& global) const {
  std::unique_ptr<QMenu> menu(Build(parent));
  QAction* chosen = menu->exec(global == QPoint(-1, -1) ? QCursor::pos() : global);
  // The chosen action belongs to the menu, so its id is read while the menu still exists; exec
  // gives null when the menu is dismissed.
  return chosen != nullptr ? chosen->data().toInt() : 0;
}
