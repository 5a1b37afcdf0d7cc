#pragma once
// Which view each docking pane shows: a pane id maps to a factory of the
// view's model and its widget. The shell fills the registry from one list; a
// pane without an entry gets a placeholder, so a view that lands adds one
// line there and the frame reaches it only through DockedView.
#include <functional>
#include <map>
#include <memory>

#include "DockedView.h"

class MainFrameServices;
class QWidget;

struct PaneViewParts {
  std::unique_ptr<DockedView> view;
  // Makes the view's widget with the pane as parent (the pane owns it).
  // Empty: the pane shows an empty placeholder widget.
  std::function<QWidget*(QWidget* parent)> makeWidget;
};

class PaneViewRegistry {
 public:
  using Factory = std::function<PaneViewParts(MainFrameServices& frame, int paneId)>;

  // A second registration of a pane replaces the first.
  void Register(int paneId, Factory factory) { m_factories[paneId] = std::move(factory); }
  bool IsRegistered(int paneId) const { return m_factories.count(paneId) != 0; }
  // The registered view of the pane, else a placeholder.
  PaneViewParts Make(int paneId, MainFrameServices& frame) const;

 private:
  std::map<int, Factory> m_factories;
};
