#pragma once
// The widget of a report pane: a QWidget that shows the pane's context menu
// at the cursor when one of its watched grids is right-clicked and hands the
// chosen command back with the pane's file picker and message box. A pane's
// widget derives from it and lays out its grids and controls.
#include <memory>

#include <QWidget>

#include "PaneMenu.h"

class KelvoFilePicker;
class KelvoPrompt;
class QMenu;
class ReportPaneView;

class ReportPaneWidget : public QWidget {
 public:
  // The view must outlive the widget.
  explicit ReportPaneWidget(ReportPaneView* view, QWidget* parent = nullptr);
  ~ReportPaneWidget() override;

  // The menu of a right click at target with its bitmaps; null when the
  // pane shows none there. The caller owns it.
  QMenu* BuildContextMenu(const PaneMenuTarget& target);
  KelvoPrompt& GetPrompt() { return *m_prompt; }
  KelvoFilePicker& GetPicker() { return *m_picker; }

 private:
  void ShowContextMenu(const PaneMenuTarget& target);

  ReportPaneView* m_pPaneView;
  std::unique_ptr<KelvoPrompt> m_prompt;
  std::unique_ptr<KelvoFilePicker> m_picker;
};
