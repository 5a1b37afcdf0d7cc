/*
 * Joins an account pane's view to its Qt controls. The constructor builds the grids and the bars,
 * then hands the view callbacks for prompts, text measuring, group windows, file picking and the
 * error list. When the view reports a change, ScheduleSync queues a SyncWithView, which reads the
 * view's state back into the controls. Mouse input goes the other way: an application-wide event
 * filter offers it to the view before the controls get it. The destructor withdraws the filter and
 * the callbacks, because the view lives longer than the widget.
 */
#include "CVirtualAccountViewWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "CBatchOrderErrorDlgWidget.h"
#include "CBitmapStatic.h"
#include "CDropListDlg.h"
#include "CDropListDlgWidget.h"
#include "CVirtualAccountView.h"
#include "CVirtualGroupInfoDlg.h"
#include "CVirtualGroupInfoDlgWidget.h"
#include "GbkText.h"
#include "KelvoPrompt.h"
#include "QtConvert.h"
#include "ReportGridWidget.h"

// Members initialise in declaration order, so m_pBar must stay declared before m_strip, which
// takes it as the parent of its tabs.
CVirtualAccountViewWidget::CVirtualAccountViewWidget(CVirtualAccountView* view, QWidget* parent)
    : ReportPaneWidget(view, parent),
      m_pView(view),
      m_pAccountGrid(new ReportGridWidget(view->GetAccountGrid(), this)),
      m_pBatchGrid(new ReportGridWidget(view->GetBatchGrid(), this)),
      m_pEdit(new QLineEdit(this)),
      m_pButton(new QPushButton(FromGbk("查询"), this)),
      m_pCheck(new QCheckBox(FromGbk("显示分组监控"), this)),
      m_pBar(new QWidget(this)),
      m_strip(m_pBar) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_pAccountGrid, 1);
  // The paging bar: a strip of group buttons right above the batch grid.
  m_pBar->setFixedHeight(CVirtualAccountView::kBarHeight);
  m_pBar->setVisible(false);
  layout->addWidget(m_pBar);
  layout->addWidget(m_pBatchGrid, 1);
  // The bar is 20 pixels high: the edit 100 wide, the button 60 wide 10 to its right.
  auto* bar = new QHBoxLayout();
  bar->setContentsMargins(0, 2, 0, 2);
  bar->setSpacing(10);
  QFont font("Arial");
  font.setPointSizeF(11.5);
  for (QWidget* control : {static_cast<QWidget*>(m_pEdit), static_cast<QWidget*>(m_pButton),
                           static_cast<QWidget*>(m_pCheck)}) {
    control->setFont(font);
    control->setFixedHeight(18);
  }
  m_pEdit->setFixedWidth(100);
  m_pButton->setFixedWidth(60);
  m_pButton->setFlat(true);
  bar->addWidget(m_pEdit);
  bar->addWidget(m_pButton);
  bar->addWidget(m_pCheck);
  bar->addStretch(1);
  layout->addLayout(bar);
  connect(m_pButton, &QPushButton::clicked, this, [this] { OnQuery(); });
  // The view sets the tick itself.
  connect(m_pCheck, &QCheckBox::clicked, this, [this] {
    // setChecked emits no clicked, so SyncWithView can set the tick without landing here again. Qt
    // has already flipped the box at this point; the sync puts it back to what the view decided.
    m_pView->OnShowBatch();
    SyncWithView();
  });
  // The pane's boxes (the clearing requests' among them) go over this widget.
  view->SetPrompt(&GetPrompt());
  // The pane counts as hidden until showEvent reports otherwise.
  view->SetPaneShown(false);
  view->SetTextMeasure(BatchGroupTabStrip::MeasureText);
  view->SetScreenOrigin([this] { return BatchGroupTabStrip::ScreenOrigin(this); });
  view->SetShownChangedHandler([this] { ScheduleSync(); });
  view->SetGroupWindowHandlers([this](CVirtualGroupInfoDlg& dialog) { m_windows.Open(dialog); },
                               [this](CVirtualGroupInfoDlg& dialog) { m_windows.Close(dialog); });
  // 批量第三方报单: the open-file dialog, and its error list as a window of its own over the main window.
  view->SetFilePicker(&GetPicker());
  view->SetBatchErrorDlgHandler([this](CBatchOrderErrorDlg& model) {
    // Made without a parent, so the unique_ptr is its sole owner.
    if (m_pBatchErrorDlg == nullptr) m_pBatchErrorDlg = std::make_unique<CBatchOrderErrorDlgWidget>(model);
    m_pBatchErrorDlg->ShowCentredOn(this);
  });
  // Presses are delivered to the child widgets, so a filter on the pane alone would miss them.
  qApp->installEventFilter(this);
  SyncWithView();
}

CVirtualAccountViewWidget::~CVirtualAccountViewWidget() {
  qApp->removeEventFilter(this);
  // The callbacks below capture this widget or point into it; the view must drop them before the
  // members go.
  m_pView->SetPrompt(nullptr);
  m_pView->SetTextMeasure(nullptr);
  m_pView->SetScreenOrigin(nullptr);
  m_pView->SetShownChangedHandler(nullptr);
  m_pView->SetGroupWindowHandlers(nullptr, nullptr);
  m_pView->SetFilePicker(nullptr);
  m_pView->SetBatchErrorDlgHandler(nullptr);
  m_pBatchErrorDlg.reset();
}

void CVirtualAccountViewWidget::showEvent(QShowEvent* event) {
  ReportPaneWidget::showEvent(event);
  m_pView->SetPaneShown(true);
}

void CVirtualAccountViewWidget::hideEvent(QHideEvent* event) {
  ReportPaneWidget::hideEvent(event);
  m_pView->SetPaneShown(false);
}

void CVirtualAccountViewWidget::resizeEvent(QResizeEvent* event) {
  ReportPaneWidget::resizeEvent(event);
  m_pView->OnSize(width(), height());
}

void CVirtualAccountViewWidget::ScheduleSync() {
  // Later, not now: the view may be in the middle of an event of a button it replaces.
  if (m_bSyncPending) return;
  // Several changes within one event end in one sync: further calls return early until
  // SyncWithView clears the flag.
  m_bSyncPending = true;
  // With this as the context object, Qt drops the call if the pane is destroyed first.
  QTimer::singleShot(0, this, [this] { SyncWithView(); });
}

void CVirtualAccountViewWidget::SyncWithView() {
  // Cleared first, so a change reported during the sync queues another pass.
  m_bSyncPending = false;
  m_pCheck->setEnabled(m_pView->IsBatchEnabled());
  m_pCheck->setChecked(m_pView->IsBatchChecked());
  const bool batch = m_pView->IsBatchGridShown();
  m_pBatchGrid->setVisible(batch);
  m_pAccountGrid->setVisible(!batch);
  SyncButtons();
  // Must follow SyncButtons, which may rebuild the tabs counted here; without group buttons the
  // bar stays hidden even in batch mode.
  m_pBar->setVisible(batch && !m_strip.GetTabs().empty());
  m_strip.SyncPicker(m_pView->GetGroupPickList(), m_pView->IsGroupPickListShown());
}

void CVirtualAccountViewWidget::SyncButtons() {
  std::vector<BatchGroupTabStrip::Tab> tabs;
  for (const CVirtualAccountView::GroupButton& button : m_pView->GetGroupButtons()) {
    const CVirtualAccountView::PaneRect placed = button.Placed();
    tabs.push_back({button.id, button.caption, placed.x, placed.y, placed.width, placed.height, button.dropMark,
                    button.state});
  }
  m_strip.SyncTabs(tabs, m_pView->GroupButtonFont());
}

bool CVirtualAccountViewWidget::eventFilter(QObject* watched, QEvent* event) {
  auto* target = qobject_cast<QWidget*>(watched);
  // The application filter sees other windows' events too. isAncestorOf is false for a widget in
  // another window, so the group windows' events pass untouched.
  if (target == nullptr || (target != this && !isAncestorOf(target))) return false;
  const CVirtualAccountView::PaneInput input = BatchGroupTabStrip::InputOf(target, event);
  const bool consumed = m_pView->PreTranslateMessage(input);
  // A press on a bar button is its command (the buttons notify their parent).
  if (!consumed && input.kind == CVirtualAccountView::PaneInput::LButtonDown && input.controlId != 0) {
    // Widgets without a command id read as 0 and do not get here, so presses on the grids go on to
    // them as usual. The second press of a double-click has its own kind, so it does not repeat
    // the command.
    if (input.controlId == CVirtualAccountView::kGroupListButton)
      m_pView->OnGroupListButton();
    else
      m_pView->OnGroupButton(input.controlId);
    return true;
  }
  return consumed;
}

void CVirtualAccountViewWidget::OnQuery() {
  if (!m_pView->OnQueryButton(ToGbk(m_pEdit->text()))) {
    GetPrompt().Warning(CVirtualAccountView::kNotFoundText, "");
    return;
  }
  // After a hit the keyboard acts on the grid; after a miss the focus is not moved here.
  m_pAccountGrid->setFocus();
}
