#pragma once
// The docking panes as the main frame's logic reaches them: PaneLayout over
// the docking layer in the program, a table of fake panes in tests.
#include "FrameWindow.h"

class CKelvoDockingPane;
struct PaneViewParts;

class FramePaneHost {
 public:
  virtual ~FramePaneHost() = default;
  // Restores the saved layout or builds the default one (views not attached yet).
  virtual void Build() = 0;
  virtual CKelvoDockingPane* FindPane(int id) const = 0;
  // Gives the pane its view's widget (the view's model stays with the frame).
  virtual void AttachView(int id, PaneViewParts& parts) = 0;
  // After every view is attached: the panes fill the frame.
  virtual void FinishBuild() = 0;
  virtual void ShowPane(int id, bool activate) = 0;
  virtual void ClosePane(int id) = 0;
  virtual void FloatPane(int id, const FrameRect& rect) = 0;
  virtual bool IsPaneClosed(int id) const = 0;
  virtual bool IsPaneHidden(int id) const = 0;
  // The arrangement into style.dat (pane 4 retitled first).
  virtual void SaveLayout() = 0;
};
