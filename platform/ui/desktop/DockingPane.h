#pragma once
// One docking pane over a QDockWidget: an id, a title, options, a view that
// lives on while the pane is closed. A close by the user (its close button)
// is told to the manager's owner; closing it from the program is not.
#include <QDockWidget>

#include "CKelvoDockingPane.h"

class CKelvoDockingPaneManager;

class DockingPane : public QDockWidget, public CKelvoDockingPane {
 public:
  DockingPane(CKelvoDockingPaneManager* manager, int id, const QString& title, QWidget* parent);

  int GetID() const override { return m_nId; }
  void SetTitle(const char* title) override;
  std::string GetTitle() const override;
  bool IsClosed() const override { return m_bClosed; }
  // The panes do not slide into the frame's edge: never hidden that way.
  bool IsHidden() const override { return false; }
  bool IsFloating() const override { return isFloating(); }
  bool IsSelected() const override { return !m_bClosed && m_bShownTab; }
  void Close() override;
  int GetOptions() const override { return m_nOptions; }
  void SetOptions(int options) override;
  void SetItemColor(int32_t color) override;
  int32_t GetItemColor() const { return m_nItemColor; }

  // The view shown in the pane; the pane owns it (as a child) and keeps it while closed.
  QWidget* AttachView(QWidget* view);
  QWidget* GetView() const { return widget(); }
  // Shows the pane (and its tab); activate gives it the focus.
  void ShowPane(bool activate);
  void ApplyTabColor();
  void DetachManager() { m_pManager = nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CKelvoDockingPaneManager* m_pManager;
  int m_nId;
  int m_nOptions = 0;
  int32_t m_nItemColor = -1;
  bool m_bClosed = false;
  bool m_bShownTab = false;
  bool m_bProgramClose = false;
};
