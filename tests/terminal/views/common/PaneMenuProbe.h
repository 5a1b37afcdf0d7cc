#pragma once
// What a right click on a pane's grid shows: the click runs, the pane's
// widget opens its menu in a nested event loop, and the probe reads the menu
// from inside that loop, then chooses a command (with Return on it) or closes
// the menu. Qt's offscreen platform; user-interface thread.
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QObject>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "GbkText.h"

struct ShownMenu {
  bool shown = false;
  struct Item {
    int command;
    std::string text;  // GBK
    bool enabled;
    bool hasIcon;
  };
  std::vector<Item> items;

  std::vector<int> Commands() const {
    std::vector<int> out;
    for (const Item& item : items) out.push_back(item.command);
    return out;
  }
};

// choose: the command to pick, 0 to close the menu without one.
inline ShownMenu RightClickMenu(const std::function<void()>& click, int choose = 0) {
  ShownMenu shown;
  QObject guard;  // a menu that never opens leaves no timer behind
  QTimer::singleShot(0, &guard, [&shown, choose] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    shown.shown = true;
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) continue;
      const int command = action->data().toInt();
      shown.items.push_back({command, ToGbk(action->text()), action->isEnabled(), !action->icon().isNull()});
      if (command == choose && choose != 0) chosen = action;
    }
    if (chosen == nullptr) {
      menu->close();
      return;
    }
    menu->setActiveAction(chosen);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
  });
  click();
  return shown;
}
