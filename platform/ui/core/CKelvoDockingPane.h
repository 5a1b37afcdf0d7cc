#pragma once
// A docking pane as the views see it: they retitle their pane, colour its
// tab and ask whether it is closed or the shown tab of its group. The desktop
// layer's pane implements it; view logic is tested against a fake.
#include <cstdint>
#include <string>

class CKelvoDockingPane {
 public:
  // Pane options: no close button, not hideable, not floatable, not dockable.
  static constexpr int kNoCloseable = 1;
  static constexpr int kNoHideable = 2;
  static constexpr int kNoFloatable = 4;
  static constexpr int kNoDockable = 32;

  virtual ~CKelvoDockingPane() = default;
  virtual int GetID() const = 0;
  // GBK text.
  virtual void SetTitle(const char* title) = 0;
  virtual std::string GetTitle() const = 0;
  // Closed: not shown, the view lives on.
  virtual bool IsClosed() const = 0;
  virtual bool IsHidden() const = 0;
  virtual bool IsFloating() const = 0;
  // Shown and the visible tab of its group.
  virtual bool IsSelected() const = 0;
  virtual void Close() = 0;
  virtual int GetOptions() const = 0;
  virtual void SetOptions(int options) = 0;
  // The colour of its tab's text (0x00BBGGRR, -1 the default).
  virtual void SetItemColor(int32_t color) = 0;
};
