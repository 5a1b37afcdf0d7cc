#pragma once
// The frame's commands by id: each an action with its handler and an update
// handler that says whether it is enabled. Menus, toolbars and pop-up menus
// show the same actions. Update handlers run when a menu opens and when the
// program asks (UpdateCommands), not on a timer.
#include <QObject>
#include <functional>
#include <map>

class QAction;

class CommandRegistry : public QObject {
 public:
  explicit CommandRegistry(QObject* parent = nullptr);

  // text is GBK; a command added twice keeps its first action and takes the new handler.
  QAction* Add(int id, const char* text, std::function<void()> handler);
  QAction* Find(int id) const;
  void SetUpdateHandler(int id, std::function<bool()> enabled);
  void UpdateCommands();
  void Enable(int id, bool enabled);
  bool IsEnabled(int id) const;
  // Runs the handler of an enabled command; false when there is none or it is disabled.
  bool Execute(int id);

 private:
  struct Command {
    QAction* action = nullptr;
    std::function<void()> handler;
    std::function<bool()> update;
  };
  std::map<int, Command> m_commands;
};
