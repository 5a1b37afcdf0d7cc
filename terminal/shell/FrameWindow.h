#pragma once
// What the main frame's logic asks of its window: the thin QMainWindow gives
// it; tests give a recording double.
#include <cstdint>

struct FrameRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const FrameRect&) const = default;
};

// Pixels: the available (work) area and the whole screen.
struct ScreenMetrics {
  int fullWidth = 0;
  int fullHeight = 0;
  int screenWidth = 0;
  int screenHeight = 0;
};

class FrameWindow {
 public:
  virtual ~FrameWindow() = default;
  virtual ScreenMetrics GetScreenMetrics() const = 0;
  // The frame is the active window.
  virtual bool IsForeground() const = 0;
  // Flashes the taskbar button once.
  virtual void Alert() = 0;
  virtual void Minimize() = 0;
  virtual void Maximize() = 0;
  virtual bool IsMinimizedOrMaximized() const = 0;
  virtual FrameRect GetWindowRect() const = 0;
  virtual void SetTopmost() = 0;
  // The saving notice (dialog 209) with its text; hidden again before the frame goes.
  virtual void ShowSavingNotice(const char* text) = 0;
  virtual void HideSavingNotice() = 0;
  // The frame goes (the program then ends).
  virtual void CloseFrame() = 0;
  // A status indicator's text or colours changed.
  virtual void OnIndicatorChanged(int id) = 0;
  // The connection popup's state or text changed.
  virtual void OnConnectStateChanged() = 0;
  // The export progress window (dialog 228): made and shown centred, a line
  // added (shown at once), destroyed.
  virtual void ShowExportProgress() = 0;
  virtual void AppendExportLine(const char* text) = 0;
  virtual void DestroyExportProgress() = 0;
};
