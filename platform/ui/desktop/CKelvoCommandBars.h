#pragma once
// The frame's menu bar and toolbars, built from tables of command ids over a
// CommandRegistry. A menu runs the update handlers before it opens.
#include <QString>
#include <vector>

class CommandRegistry;
class QMainWindow;
class QMenu;
class QToolBar;

class CKelvoCommandBars {
 public:
  // A menu entry: a command id (0 a separator) or a sub-menu of entries.
  struct MenuEntry {
    int id = 0;
    const char* popupTitle = nullptr;  // GBK; set for a sub-menu
    std::vector<MenuEntry> entries;
  };
  // A toolbar button: a command id (0 a separator) and its icon file.
  struct ToolEntry {
    int id = 0;
    QString icon;
  };

  CKelvoCommandBars(QMainWindow* frame, CommandRegistry* commands);

  // The menu bar, one pop-up per top entry.
  void SetMenu(const std::vector<MenuEntry>& popups);
  // A toolbar (title GBK) of 16 x 16 buttons.
  QToolBar* AddToolBar(int barId, const char* title, const std::vector<ToolEntry>& buttons);
  QToolBar* FindToolBar(int barId) const;

 private:
  void Fill(QMenu* menu, const std::vector<MenuEntry>& entries);

  QMainWindow* m_pFrame;
  CommandRegistry* m_pCommands;
  std::vector<std::pair<int, QToolBar*>> m_toolBars;
};
