#pragma once
// What views call on the main frame. The frame implements it; tests use a
// recording double. Each view issue adds the operations it calls, grouped
// below under the subject they serve. User-interface thread only.
#include "FramePanes.h"
#include "WndHandle.h"

class MainFrameServices : public FramePanes {
 public:
  // The frame's registered window.
  virtual WndHandle GetMainWnd() const = 0;

  // Flashing: whether setting 2 (flash on new risk) is on, and a request to
  // flash the frame from the next tick.
  virtual bool IsFlashEnabled() const = 0;
  virtual void RequestFlash() = 0;

  // Opens the settings dialog at a start item.
  virtual void OpenSettings(int startItem) = 0;

  // An export of all panes: the view's mark is set once its files are written.
  virtual void SetExported(int mark) = 0;
};
