/*
 * Keeps a dock widget's own closed and shown state beside Qt's and reports activation and user
 * closes to the manager. Qt's visibility signal and closeEvent drive the state, while ShowPane and
 * Close change it from the program. The item colour is stored once and written again to the pane
 * and its tab when the title changes or the pane becomes visible.
 */
#include "DockingPane.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QTabBar>

#include "CKelvoDockingPaneManager.h"
#include "GbkText.h"
#include "QtConvert.h"

DockingPane::DockingPane(CKelvoDockingPaneManager* manager, int id, const QString& title, QWidget* parent)
    : QDockWidget(title, parent), m_pManager(manager), m_nId(id) {
  // saveState and restoreState find panes by object name.
  setObjectName(QStringLiteral("pane-%1").arg(id));
  // Qt sends this signal on tab switches too, so the earlier value is kept to react only to a
  // change from not shown to shown.
  connect(this, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    const bool wasShown = m_bShownTab;
    m_bShownTab = visible;
    // Picking its tab in a group activates a pane.
    if (visible && !wasShown && !m_bClosed && m_pManager != nullptr && m_pManager->IsTabbed(this))
      m_pManager->NotifyOwner(CKelvoDockingPaneManager::kPaneActivated, this);
    // The frame's tab bars come and go as panes are grouped, so the tab may not have existed when
    // the colour was set.
    if (visible) ApplyTabColor();
  });
}

void DockingPane::SetTitle(const char* title) {
  setWindowTitle(FromGbk(title));
  ApplyTabColor();
}

std::string DockingPane::GetTitle() const { return ToGbk(windowTitle()); }

void DockingPane::Close() {
  // close() runs closeEvent before it returns; the flag tells it not to notify the owner, and must
  // be cleared afterwards so that a later user close is reported.
  m_bProgramClose = true;
  close();
  m_bProgramClose = false;
  m_bClosed = true;
}

void DockingPane::closeEvent(QCloseEvent* event) {
  QDockWidget::closeEvent(event);
  // A refused close leaves the pane open, with no state change and no notice.
  if (!event->isAccepted()) return;
  m_bClosed = true;
  if (!m_bProgramClose && m_pManager != nullptr) m_pManager->NotifyOwner(CKelvoDockingPaneManager::kPaneClosed, this);
}

void DockingPane::SetOptions(int options) {
  m_nOptions = options;
  // Start with every feature and take away what the options forbid: kNoCloseable alone leaves a
  // pane that can be moved and floated.
  DockWidgetFeatures features = DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable;
  if (options & kNoCloseable) features &= ~DockWidgetClosable;
  if (options & kNoFloatable) features &= ~DockWidgetFloatable;
  if (options & kNoDockable) features &= ~DockWidgetMovable;
  setFeatures(features);
}

void DockingPane::SetItemColor(int32_t color) {
  m_nItemColor = color;
  ApplyTabColor();
}

void DockingPane::ApplyTabColor() {
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, m_nItemColor == -1 ? QPalette().color(QPalette::WindowText) : ToQColor(m_nItemColor));
  setPalette(palette);
  QWidget* frame = parentWidget();
  if (frame == nullptr) return;
  // The tab bars of a frame's pane groups name their panes in the tab data.
  for (QTabBar* bar : frame->findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly)) {
    for (int i = 0; i < bar->count(); ++i) {
      // Qt stores the dock widget's address as the tab data, so the match is by identity and two
      // panes with the same title are not mixed up. An invalid QColor gives the tab its default
      // colour back.
      if (bar->tabData(i).value<quintptr>() == reinterpret_cast<quintptr>(this))
        bar->setTabTextColor(i, m_nItemColor == -1 ? QColor() : ToQColor(m_nItemColor));
    }
  }
}

QWidget* DockingPane::AttachView(QWidget* view) {
  setWidget(view);
  return view;
}

void DockingPane::ShowPane(bool activate) {
  // Cleared before show(), because the visibility handler skips the activation notice for a closed
  // pane.
  m_bClosed = false;
  show();
  raise();  // the visible tab of its group
  if (activate) {
    if (QWidget* view = widget()) view->setFocus(Qt::OtherFocusReason);
    if (m_pManager != nullptr) m_pManager->NotifyOwner(CKelvoDockingPaneManager::kPaneActivated, this);
  }
}
