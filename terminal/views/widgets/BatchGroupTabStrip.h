#pragma once
// The page tabs of an account pane's batch groups as labels of the pane, and
// the window of the picker under button 100, both following the view. Each
// tab carries its command id, which the pane's event filter hands the view.
#include <string>
#include <utility>
#include <vector>

#include "BatchGroupPaneInput.h"

class CBitmapStatic;
class CDropListDlg;
class CDropListDlgWidget;
class QEvent;
class QObject;
class QWidget;
struct LogFont;

class BatchGroupTabStrip {
 public:
  // A tab as the view has it: its id, caption (GBK; empty on button 100),
  // place in its parent (a raised tab's top may be above 0), the drop mark of
  // button 100 and its state (1: the selected picture, drawn in front).
  struct Tab {
    int id = 0;
    std::string caption;
    int x = 0, y = 0, width = 0, height = 0;
    bool mark = false;
    int state = 0;
  };

  // parent holds the tabs.
  explicit BatchGroupTabStrip(QWidget* parent) : m_pParent(parent) {}
  BatchGroupTabStrip(const BatchGroupTabStrip&) = delete;
  BatchGroupTabStrip& operator=(const BatchGroupTabStrip&) = delete;
  ~BatchGroupTabStrip();

  // The labels anew when the ids or captions changed, then each one's place and state.
  void SyncTabs(const std::vector<Tab>& tabs, const LogFont& font);
  // The picker's window for the view's list (null: none), placed and shown as the view says.
  void SyncPicker(CDropListDlg* model, bool shown);
  const std::vector<CBitmapStatic*>& GetTabs() const { return m_tabs; }
  CDropListDlgWidget* GetPickerWidget() const { return m_pPicker; }

  // A left press or double-click on target as the view's pre-filter takes it.
  static BatchGroupPaneInput InputOf(QObject* target, QEvent* event);
  // The width in pixels of a caption (GBK) in a tab font: the view's text measure.
  static int MeasureText(const std::string& text, const LogFont& font);
  // Where the widget's client origin is on the screen: the view's screen origin.
  static std::pair<int, int> ScreenOrigin(const QWidget* widget);

 private:
  QWidget* m_pParent;
  std::vector<CBitmapStatic*> m_tabs;
  CDropListDlgWidget* m_pPicker = nullptr;
  const CDropListDlg* m_pPickerModel = nullptr;
};
