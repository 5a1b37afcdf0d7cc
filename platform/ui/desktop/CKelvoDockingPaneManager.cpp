/*
 * Keeps the panes of a QMainWindow in a map by id and translates directions, tab positions and
 * saved layouts into Qt's docking calls. CreatePane() and SetLayout() both make panes through
 * MakePane(); the frame is the parent of each pane, and the map holds plain pointers. GetLayout()
 * records each pane's state together with the frame's saveState(), and SetLayout() plays them back
 * in the order Qt needs. Focus changes are turned into activation notices for the owner's handler.
 */
#include "CKelvoDockingPaneManager.h"

#include <QFont>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QMainWindow>

#include "CKelvoDockingPaneLayout.h"
#include "DockingPane.h"

CKelvoDockingPaneManager::CKelvoDockingPaneManager(QMainWindow* frame) : QObject(frame), m_pFrame(frame) {
  m_pFrame->setDockNestingEnabled(true);
  // The filter serves only the splitter lock; see eventFilter().
  m_pFrame->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

// Every pointer in the map is used here. Panes stay in m_panes for the manager's whole life,
// closed ones included, so none may be deleted earlier.
CKelvoDockingPaneManager::~CKelvoDockingPaneManager() {
  // The frame owns the panes and may outlive the manager by a moment.
  for (auto& entry : m_panes) entry.second->DetachManager();
}

// Registers the pane but does not dock it; the caller must do that. An entry with the same id
// would be overwritten, so callers look the id up first.
DockingPane* CKelvoDockingPaneManager::MakePane(int id, const QString& title) {
  auto* pane = new DockingPane(this, id, title, m_pFrame);
  pane->SetOptions(m_nDefaultOptions);
  m_panes[id] = pane;
  return pane;
}

CKelvoDockingPane* CKelvoDockingPaneManager::CreatePane(int id, const QRect& rect, int direction,
                                                        CKelvoDockingPane* neighbour) {
  // An existing pane comes back as it is: rect, direction and neighbour are then ignored.
  if (DockingPane* existing = FindDockingPane(id)) return existing;
  DockingPane* pane = MakePane(id, QString());
  Qt::DockWidgetArea area = Qt::TopDockWidgetArea;
  Qt::Orientation orientation = Qt::Vertical;
  switch (direction) {
    case kDockLeft: area = Qt::LeftDockWidgetArea; orientation = Qt::Horizontal; break;
    case kDockRight: area = Qt::RightDockWidgetArea; orientation = Qt::Horizontal; break;
    case kDockBottom: area = Qt::BottomDockWidgetArea; break;
    // kDockTop and unknown directions keep the initial values, the top area split vertically.
    default: break;
  }
  auto* beside = dynamic_cast<DockingPane*>(neighbour);
  // A floating neighbour has no place in the frame that could be split, so the pane goes to the
  // frame's side instead.
  if (beside != nullptr && !beside->isFloating()) {
    m_pFrame->splitDockWidget(beside, pane, orientation);
  } else {
    m_pFrame->addDockWidget(area, pane, orientation);
  }
  // Only one dimension counts: a 200 x 150 rect gives a pane docked left a width of 200, and one
  // docked at the bottom a height of 150. Zero or less leaves the size to Qt.
  const int size = orientation == Qt::Horizontal ? rect.width() : rect.height();
  if (size > 0) m_pFrame->resizeDocks({pane}, {size}, orientation);
  return pane;
}

DockingPane* CKelvoDockingPaneManager::FindDockingPane(int id) const {
  auto it = m_panes.find(id);
  return it == m_panes.end() ? nullptr : it->second;
}

CKelvoDockingPane* CKelvoDockingPaneManager::FindPane(int id) const { return FindDockingPane(id); }

void CKelvoDockingPaneManager::ShowPane(int id, bool activate) {
  if (DockingPane* pane = FindDockingPane(id)) pane->ShowPane(activate);
}

void CKelvoDockingPaneManager::ClosePane(int id) {
  if (DockingPane* pane = FindDockingPane(id)) pane->Close();
}

void CKelvoDockingPaneManager::FloatPane(CKelvoDockingPane* pane, const QRect& rect) {
  auto* dock = dynamic_cast<DockingPane*>(pane);
  if (dock == nullptr) return;
  // Floating comes first: while the pane is docked the frame's layout decides its geometry, and
  // only a floating one takes rect as screen coordinates.
  dock->setFloating(true);
  dock->setGeometry(rect);
}

bool CKelvoDockingPaneManager::IsPaneClosed(int id) const {
  const DockingPane* pane = FindDockingPane(id);
  // An unknown id counts as closed here, yet IsPaneHidden() answers false for it.
  return pane == nullptr || pane->IsClosed();
}

bool CKelvoDockingPaneManager::IsPaneHidden(int id) const {
  const DockingPane* pane = FindDockingPane(id);
  return pane != nullptr && pane->IsHidden();
}

QWidget* CKelvoDockingPaneManager::AttachView(CKelvoDockingPane* pane, QWidget* view) {
  auto* dock = dynamic_cast<DockingPane*>(pane);
  // Null means that the view was not handed over, so it still belongs to the caller.
  return dock != nullptr ? dock->AttachView(view) : nullptr;
}

void CKelvoDockingPaneManager::HideClient(bool hide) {
  if (QWidget* client = m_pFrame->centralWidget()) client->setVisible(!hide);
  // Without a client the panes share the whole frame.
  if (hide && m_pFrame->centralWidget() != nullptr) m_pFrame->centralWidget()->setMaximumSize(0, 0);
}

void CKelvoDockingPaneManager::EnableSideDocking(bool on) {
  m_bSideDocking = on;
  // Starts from the current options so that the frame's other dock flags survive.
  QMainWindow::DockOptions options = m_pFrame->dockOptions();
  options.setFlag(QMainWindow::AllowNestedDocks, on);
  m_pFrame->setDockOptions(options);
}

void CKelvoDockingPaneManager::SetClientMargin(int pixels) {
  m_nClientMargin = pixels < 0 ? 0 : pixels;
  // The margin is applied to the central widget present now; one set on the frame later does not
  // receive it from here.
  if (QWidget* client = m_pFrame->centralWidget()) {
    client->setContentsMargins(m_nClientMargin, m_nClientMargin, m_nClientMargin, m_nClientMargin);
  }
}

void CKelvoDockingPaneManager::SetTabPosition(int position) {
  m_nTabPosition = position;
  // Values other than 1 to 3 put the tabs at the bottom, though GetTabPosition() returns the
  // number as given.
  QTabWidget::TabPosition tabs = QTabWidget::South;
  if (position == 1) tabs = QTabWidget::North;
  if (position == 2) tabs = QTabWidget::West;
  if (position == 3) tabs = QTabWidget::East;
  m_pFrame->setTabPosition(Qt::AllDockWidgetAreas, tabs);
}

void CKelvoDockingPaneManager::SetTabFont(const char* face, int height, int weight) {
  QFont font(QString::fromLatin1(face != nullptr ? face : ""));
  // QFont accepts only positive pixel sizes, so zero or less keeps the default size.
  if (height > 0) font.setPixelSize(height);
  font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
  // This reaches only the tab bars that exist now. QMainWindow makes them as panes are tabbed
  // together, so the font is kept and InstallDockingPanes() applies it again.
  for (QTabBar* bar : m_pFrame->findChildren<QTabBar*>()) bar->setFont(font);
  m_tabFont = font;
  m_hasTabFont = true;
}

void CKelvoDockingPaneManager::SetFrameColor(int index, unsigned color) {
  if (index >= 0 && index < 7) m_frameColors[index] = color;
}

unsigned CKelvoDockingPaneManager::GetFrameColor(int index) const {
  // An index out of range reads as 0, the same as a colour never set.
  return index >= 0 && index < 7 ? m_frameColors[index] : 0;
}

void CKelvoDockingPaneManager::InstallDockingPanes() {
  m_pFrame->setDockNestingEnabled(true);
  if (m_hasTabFont) {
    for (QTabBar* bar : m_pFrame->findChildren<QTabBar*>()) bar->setFont(m_tabFont);
  }
}

std::unique_ptr<CKelvoDockingPaneLayout> CKelvoDockingPaneManager::CreateLayout() const {
  return std::make_unique<CKelvoDockingPaneLayout>();
}

void CKelvoDockingPaneManager::GetLayout(CKelvoDockingPaneLayout* layout) const {
  if (layout == nullptr) return;
  // Emptied first, so one layout object can be filled repeatedly; the map then delivers the panes
  // in ascending id order.
  layout->m_panes.clear();
  for (const auto& entry : m_panes) {
    const DockingPane* pane = entry.second;
    CKelvoDockingPaneLayout::PaneState state;
    state.id = entry.first;
    state.title = pane->windowTitle();
    state.options = pane->GetOptions();
    state.closed = pane->IsClosed();
    state.floating = pane->isFloating();
    // A docked pane stores an invalid rectangle, which SetLayout() recognises and does not apply.
    state.floatingRect = pane->isFloating() ? pane->geometry() : QRect();
    layout->m_panes.push_back(state);
  }
  layout->m_frameState = m_pFrame->saveState();
}

// Works in three steps: make and set up the named panes, restore the frame, then apply floating
// and closed states. restoreState() can only arrange dock widgets that already exist, and it
// changes their visibility, so the first step must precede it and the last must follow. Panes the
// layout does not name are not closed or removed.
bool CKelvoDockingPaneManager::SetLayout(const CKelvoDockingPaneLayout& layout) {
  for (const CKelvoDockingPaneLayout::PaneState& state : layout.GetPanes()) {
    DockingPane* pane = FindDockingPane(state.id);
    if (pane == nullptr) {
      pane = MakePane(state.id, state.title);
      // The top area is only a first place; restoreState() moves the pane if the saved state knows
      // it.
      m_pFrame->addDockWidget(Qt::TopDockWidgetArea, pane);
    }
    pane->setWindowTitle(state.title);
    pane->SetOptions(state.options);
  }
  // A failure does not stop the work: the floating and closed states below are still applied, and
  // the caller gets false at the end.
  const bool restored = m_pFrame->restoreState(layout.GetFrameState());
  for (const CKelvoDockingPaneLayout::PaneState& state : layout.GetPanes()) {
    // Cannot be null, since the first loop made every pane that was missing.
    DockingPane* pane = FindDockingPane(state.id);
    if (state.floating) {
      pane->setFloating(true);
      if (state.floatingRect.isValid()) pane->setGeometry(state.floatingRect);
    }
    if (state.closed)
      pane->Close();
    else
      pane->ShowPane(false);
  }
  return restored;
}

void CKelvoDockingPaneManager::NotifyOwner(int code, DockingPane* pane) {
  if (m_notify) m_notify(code, pane);
}

bool CKelvoDockingPaneManager::IsTabbed(const DockingPane* pane) const {
  // The cast is needed because Qt's query takes a non-const pointer; the pane is not changed.
  return !m_pFrame->tabifiedDockWidgets(const_cast<DockingPane*>(pane)).isEmpty();
}

// Climbs from the newly focused widget to the nearest dock widget and stops there, even if that
// dock is not in the map. Null, as when the application loses focus, notifies nobody. The previous
// pane is not remembered, so moving focus between two fields of one pane reports its activation
// again.
void CKelvoDockingPaneManager::OnFocusChanged(QWidget* now) {
  for (QWidget* w = now; w != nullptr; w = w->parentWidget()) {
    auto* pane = qobject_cast<QDockWidget*>(w);
    if (pane == nullptr) continue;
    for (auto& entry : m_panes) {
      if (entry.second == pane) NotifyOwner(kPaneActivated, entry.second);
    }
    return;
  }
}

bool CKelvoDockingPaneManager::eventFilter(QObject* watched, QEvent* event) {
  // The splitters between docked panes are the frame's own: presses on the
  // frame itself (not on a child) move them.
  if (m_bLockSplitters && watched == m_pFrame) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
      case QEvent::HoverMove:
        // Returning true keeps the event from the frame, so no drag begins and hovering does not
        // bring up the resize cursor. Button releases still pass, so a drag already under way can
        // end.
        return true;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}
