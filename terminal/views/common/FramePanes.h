#pragma once
// What a dialog or pop-up may do to the main frame's panes without knowing
// the frame: show one (optionally activating it) or close it. Pane ids are
// the frame's pane table ids. The main frame implements it; tests record.
class FramePanes {
 public:
  virtual ~FramePanes() = default;
  virtual void ShowPane(int id, bool activate) = 0;
  virtual void ClosePane(int id) = 0;
};
