/*
 * Turns tables of command ids into menus and toolbars on the frame. Every id is looked up in the
 * CommandRegistry, and an id it does not know is left out without an error. SetMenu() replaces the
 * whole menu bar, while each AddToolBar() call adds one more bar.
 */
#include "CKelvoCommandBars.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "CommandRegistry.h"
#include "GbkText.h"

CKelvoCommandBars::CKelvoCommandBars(QMainWindow* frame, CommandRegistry* commands)
    : m_pFrame(frame), m_pCommands(commands) {}

void CKelvoCommandBars::Fill(QMenu* menu, const std::vector<MenuEntry>& entries) {
  // The lambda uses this object each time a menu opens, so it must live as long as the menus do.
  QObject::connect(menu, &QMenu::aboutToShow, m_pCommands, [this] { m_pCommands->UpdateCommands(); });
  for (const MenuEntry& entry : entries) {
    // Tested before the id, because a sub-menu entry normally leaves id at 0 and would otherwise
    // become a separator.
    if (entry.popupTitle != nullptr) {
      Fill(menu->addMenu(FromGbk(entry.popupTitle)), entry.entries);
    } else if (entry.id == 0) {
      menu->addSeparator();
    } else if (QAction* action = m_pCommands->Find(entry.id)) {
      menu->addAction(action);
    }
  }
}

void CKelvoCommandBars::SetMenu(const std::vector<MenuEntry>& popups) {
  QMenuBar* bar = m_pFrame->menuBar();
  bar->clear();
  for (const MenuEntry& popup : popups) {
    if (popup.popupTitle == nullptr) continue;
    Fill(bar->addMenu(FromGbk(popup.popupTitle)), popup.entries);
  }
}

QToolBar* CKelvoCommandBars::AddToolBar(int barId, const char* title, const std::vector<ToolEntry>& buttons) {
  QToolBar* bar = m_pFrame->addToolBar(FromGbk(title));
  // QMainWindow::saveState() and restoreState() recognise a toolbar by its object name, so barId
  // should be unique and stay the same between runs.
  bar->setObjectName(QStringLiteral("toolbar-%1").arg(barId));
  bar->setIconSize(QSize(16, 16));
  for (const ToolEntry& button : buttons) {
    if (button.id == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* action = m_pCommands->Find(button.id);
    if (action == nullptr) continue;
    // The icon is set on the action, so it also appears wherever else that action is used.
    if (!button.icon.isEmpty()) action->setIcon(QIcon(button.icon));
    bar->addAction(action);
  }
  m_toolBars.emplace_back(barId, bar);
  return bar;
}

QToolBar* CKelvoCommandBars::FindToolBar(int barId) const {
  for (const auto& entry : m_toolBars) {
    if (entry.first == barId) return entry.second;
  }
  return nullptr;
}
