#pragma once
// Pane 9's tab for the exception-message tests: its title, colour and
// whether it is the selected tab.
#include <cstdint>
#include <string>

#include "CKelvoDockingPane.h"

class MessagePaneTab : public CKelvoDockingPane {
 public:
  int GetID() const override { return 9; }
  void SetTitle(const char* text) override { title = text; }
  std::string GetTitle() const override { return title; }
  bool IsClosed() const override { return false; }
  bool IsHidden() const override { return false; }
  bool IsFloating() const override { return false; }
  bool IsSelected() const override { return selected; }
  void Close() override {}
  int GetOptions() const override { return 0; }
  void SetOptions(int) override {}
  void SetItemColor(int32_t value) override { color = value; }
  std::string title = "异常提示";
  int32_t color = -1;
  bool selected = true;
};
