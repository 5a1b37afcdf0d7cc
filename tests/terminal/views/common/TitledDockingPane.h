#pragma once
// A docking pane for the panes' tests: it has the pane id it is given and
// keeps the title a view sets.
#include <cstdint>
#include <string>

#include "CKelvoDockingPane.h"

class TitledDockingPane : public CKelvoDockingPane {
 public:
  explicit TitledDockingPane(int paneId) : m_nPaneId(paneId) {}
  int GetID() const override { return m_nPaneId; }
  void SetTitle(const char* text) override { title = text; }
  std::string GetTitle() const override { return title; }
  bool IsClosed() const override { return false; }
  bool IsHidden() const override { return false; }
  bool IsFloating() const override { return false; }
  bool IsSelected() const override { return true; }
  void Close() override {}
  int GetOptions() const override { return 0; }
  void SetOptions(int) override {}
  void SetItemColor(int32_t) override {}
  std::string title;

 private:
  int m_nPaneId;
};
