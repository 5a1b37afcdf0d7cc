/*
 * Mirrors the state of a CRealAccountView onto Qt widgets. The view decides the layout, the grid
 * on show, the tabs and the picker, and SyncWithView copies these decisions to the children.
 * Changes in the view come back through ScheduleSync, which defers the copy to the event loop.
 * Mouse input takes the other direction: an application-wide event filter offers it to the view
 * before any child gets it. The handlers given to the view in the constructor are withdrawn in the
 * destructor.
 */
#include "CRealAccountViewWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QTimer>

#include "CBitmapStatic.h"
#include "CDropListDlg.h"
#include "CDropListDlgWidget.h"
#include "CRealAccountView.h"
#include "CRealGroupInfoDlg.h"
#include "CRealGroupInfoDlgWidget.h"
#include "GbkText.h"
#include "KelvoPrompt.h"
#include "ReportGridWidget.h"

CRealAccountViewWidget::CRealAccountViewWidget(CRealAccountView* view, QWidget* parent)
    : ReportPaneWidget(view, parent),
      m_pView(view),
      m_pAccountGrid(new ReportGridWidget(view->GetAccountGrid(), this)),
      m_pBatchGrid(new ReportGridWidget(view->GetBatchGrid(), this)),
      m_pCheck(new QCheckBox(FromGbk("显示分组监控"), this)),
      m_strip(this) {
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  // Arial at 11.5 points: pixels per inch x 11.5 / 72 high.
  QFont checkFont("Arial");
  checkFont.setPointSizeF(11.5);
  m_pCheck->setFont(checkFont);
  // The view sets the tick itself.
  connect(m_pCheck, &QCheckBox::clicked, this, [this] {
    // The clicked signal is not raised by setChecked, so SyncWithView can set the tick without
    // coming back here. The sync afterwards replaces the box's own toggle with the view's answer.
    m_pView->OnCheckButton();
    SyncWithView();
  });
  view->SetPrompt(&GetPrompt());
  view->SetTextMeasure(BatchGroupTabStrip::MeasureText);
  view->SetScreenOrigin([this] { return BatchGroupTabStrip::ScreenOrigin(this); });
  view->SetShownChangedHandler([this] { ScheduleSync(); });
  view->SetGroupDialogHandlers([this](CRealGroupInfoDlg& dialog) { m_dialogs.Open(dialog); },
                               [this](CRealGroupInfoDlg& dialog) { m_dialogs.Close(dialog); });
  // Installed on the application because mouse events go straight to the grids and tabs; a filter
  // on the pane alone would not see them.
  qApp->installEventFilter(this);
  LayoutChildren();
  SyncWithView();
}

// The view outlives this widget and its handlers capture this, so any left in place would call
// into a destroyed object.
CRealAccountViewWidget::~CRealAccountViewWidget() {
  qApp->removeEventFilter(this);
  m_pView->SetPrompt(nullptr);
  m_pView->SetTextMeasure(nullptr);
  m_pView->SetScreenOrigin(nullptr);
  m_pView->SetShownChangedHandler(nullptr);
  m_pView->SetGroupDialogHandlers(nullptr, nullptr);
}

void CRealAccountViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutChildren();
}

void CRealAccountViewWidget::paintEvent(QPaintEvent* event) {
  ReportPaneWidget::paintEvent(event);
  // OnDraw: a shown picker goes.
  if (m_pView->IsPickerShown()) m_pView->OnDraw();
}

void CRealAccountViewWidget::LayoutChildren() {
  // OnSize makes the view work out its layout; SyncWithView reads it back through GetPaneLayout,
  // so the returned reference is not needed.
  const CRealAccountView::PaneLayout& layout = m_pView->OnSize(width(), height());
  (void)layout;
  SyncWithView();
}

void CRealAccountViewWidget::ScheduleSync() {
  // Later, not now: the view may be in the middle of an event of a tab it replaces.
  if (m_bSyncPending) return;
  // Several changes in one event lead to a single sync. With this as the timer's context, the call
  // is dropped if the widget is destroyed first.
  m_bSyncPending = true;
  QTimer::singleShot(0, this, [this] { SyncWithView(); });
}

void CRealAccountViewWidget::SyncWithView() {
  // Cleared first, so a change reported during the sync can schedule another.
  m_bSyncPending = false;
  m_pCheck->setEnabled(m_pView->IsCheckButtonEnabled());
  m_pCheck->setChecked(m_pView->IsBatchShown());
  const bool batch = m_pView->IsBatchShown();
  m_pBatchGrid->setVisible(batch);
  m_pAccountGrid->setVisible(!batch);
  const CRealAccountView::PaneLayout& layout = m_pView->GetPaneLayout();
  m_pAccountGrid->setGeometry(layout.accountGrid.x, layout.accountGrid.y, layout.accountGrid.width,
                              layout.accountGrid.height);
  m_pBatchGrid->setGeometry(layout.batchGrid.x, layout.batchGrid.y, layout.batchGrid.width, layout.batchGrid.height);
  m_pCheck->setGeometry(layout.checkButton.x, layout.checkButton.y, layout.checkButton.width,
                        layout.checkButton.height);
  SyncTabs();
  m_strip.SyncPicker(m_pView->GetPicker(), m_pView->IsPickerShown());
}

// Rebuilds the whole tab list from the view on each call; the picker button travels as an ordinary
// tab marked by its id.
void CRealAccountViewWidget::SyncTabs() {
  std::vector<BatchGroupTabStrip::Tab> tabs;
  for (const CRealAccountView::PageTab& tab : m_pView->GetPageTabs()) {
    const CRealAccountView::Rect placed = tab.Placed();
    tabs.push_back({tab.id, tab.caption, placed.x, placed.y, placed.width, placed.height,
                    tab.id == CRealAccountView::kPickerButton, tab.selected ? 1 : 0});
  }
  m_strip.SyncTabs(tabs, m_pView->TabFont());
}

bool CRealAccountViewWidget::eventFilter(QObject* watched, QEvent* event) {
  auto* target = qobject_cast<QWidget*>(watched);
  // Every event of the application arrives here. Objects that are not widgets, and widgets outside
  // this pane, pass through untouched; isAncestorOf also excludes separate windows such as the
  // group dialogs.
  if (target == nullptr || (target != this && !isAncestorOf(target))) return false;
  const CRealAccountView::PaneInput input = BatchGroupTabStrip::InputOf(target, event);
  // The view's pre-filter has the first say: a press it consumes does not become a tab command.
  const bool consumed = m_pView->PreTranslateMessage(input);
  // A press on a tab is its command.
  if (!consumed && input.kind == CRealAccountView::PaneInput::LButtonDown && input.controlId != 0) {
    if (input.controlId == CRealAccountView::kPickerButton)
      m_pView->OnPickerButton();
    else
      m_pView->OnTabClick(input.controlId);
    // The command may replace the pressed tab, so the press must not travel on to it.
    return true;
  }
  return consumed;
}
