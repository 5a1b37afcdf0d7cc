/*
 * Maps command ids to Qt actions and runs their handlers. A triggered action and a direct call
 * both go through Execute, so the same enabled check applies to both. The enabled state lives in
 * the QAction itself; update handlers only write to it.
 */
#include "CommandRegistry.h"

#include <QAction>

#include "GbkText.h"

CommandRegistry::CommandRegistry(QObject* parent) : QObject(parent) {}

QAction* CommandRegistry::Add(int id, const char* text, std::function<void()> handler) {
  Command& command = m_commands[id];
  // The lookup above creates an empty record for a new id, so a null action means the id was not
  // there before.
  if (command.action == nullptr) {
    command.action = new QAction(FromGbk(text), this);
    command.action->setData(id);
    // Capturing the id rather than the handler makes a later Add with a new handler take effect on
    // the existing action.
    connect(command.action, &QAction::triggered, this, [this, id] { Execute(id); });
  }
  command.handler = std::move(handler);
  return command.action;
}

QAction* CommandRegistry::Find(int id) const {
  auto it = m_commands.find(id);
  return it == m_commands.end() ? nullptr : it->second.action;
}

void CommandRegistry::SetUpdateHandler(int id, std::function<bool()> enabled) {
  auto it = m_commands.find(id);
  if (it == m_commands.end()) return;
  it->second.update = std::move(enabled);
  if (it->second.update) it->second.action->setEnabled(it->second.update());
}

void CommandRegistry::UpdateCommands() {
  for (auto& entry : m_commands) {
    if (entry.second.update) entry.second.action->setEnabled(entry.second.update());
  }
}

// For a command with an update handler this lasts only until that handler runs again.
void CommandRegistry::Enable(int id, bool enabled) {
  if (QAction* action = Find(id)) action->setEnabled(enabled);
}

bool CommandRegistry::IsEnabled(int id) const {
  const QAction* action = Find(id);
  return action != nullptr && action->isEnabled();
}

bool CommandRegistry::Execute(int id) {
  auto it = m_commands.find(id);
  if (it == m_commands.end() || !it->second.handler) return false;
  // The state may be out of date since the last update, so it is worked out again just before the
  // check.
  if (it->second.update) it->second.action->setEnabled(it->second.update());
  if (!it->second.action->isEnabled()) return false;
  it->second.handler();
  return true;
}
