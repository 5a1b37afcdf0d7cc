/*
 * Lays out the order controls over two grids that share one rectangle, and passes each user action
 * to the view. The view owns the filter, the exercise check and the force-close right, while the
 * widget reads them to set up its children. The filter and the right are read once, in the
 * constructor; the check is read again after each click, and ShowChecked then switches the grids.
 */
#include "CAccountOrderViewWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QResizeEvent>

#include "CAccountOrderView.h"
#include "CGradientButton.h"
#include "GbkText.h"
#include "QtConvert.h"
#include "ReportGridWidget.h"

namespace {

void Place(QWidget* widget, const CAccountOrderView::Rect& rect) {
  widget->setGeometry(rect.x, rect.y, rect.width, rect.height);
}

CGradientButton* NewButton(const char* text, QWidget* parent) {
  auto* button = new CGradientButton(parent);
  button->SetText(text);
  return button;
}

}  // namespace

// Unlike the check box, the status list is filled and positioned before its signal is connected,
// and that order matters.
CAccountOrderViewWidget::CAccountOrderViewWidget(CAccountOrderView* view, QWidget* parent)
    : ReportPaneWidget(view, parent),
      m_pView(view),
      m_pStatusLabel(new QLabel(FromGbk("报单状态"), this)),
      m_pStatusList(new QComboBox(this)),
      m_pRefresh(NewButton("刷新", this)),
      m_pForceCancel(NewButton("强撤", this)),
      m_pExecCheck(new QCheckBox(FromGbk("所有行权"), this)),
      m_pAllCancel(NewButton("全撤", this)),
      m_pNoRight(new QLabel(FromGbk("无撤单权限"), this)),
      m_pOrdersGrid(new ReportGridWidget(view->GetOrdersGrid(), this)),
      m_pExecGrid(new ReportGridWidget(view->GetExecGrid(), this)) {
  // The view keeps this pointer to the widget's prompt until the destructor takes it back.
  view->SetPrompt(&GetPrompt());
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  const QFont controlFont = ToQFont(view->GetControlFont());
  for (QWidget* control : {static_cast<QWidget*>(m_pStatusLabel), static_cast<QWidget*>(m_pStatusList),
                           static_cast<QWidget*>(m_pExecCheck), static_cast<QWidget*>(m_pNoRight)})
    control->setFont(controlFont);
  const QFont buttonFont = ToQFont(view->GetButtonFont());
  for (CGradientButton* button : {m_pRefresh, m_pForceCancel, m_pAllCancel}) button->setFont(buttonFont);
  // Items are added in filter order, so a list index is the filter number itself and can go to
  // SetStatusFilter unchanged.
  for (int filter = 0; filter < CAccountOrderView::FilterCount; ++filter)
    m_pStatusList->addItem(FromGbk(CAccountOrderView::StatusFilterText(filter)));
  // This has to stay ahead of the connect below. The first addItem moves the current index to 0
  // and emits currentIndexChanged, which would overwrite the view's filter with 0 before it is
  // read here.
  m_pStatusList->setCurrentIndex(view->GetStatusFilter());
  // The two cancel buttons and the no-right label are shown as alternatives. The right is not read
  // again, so a later change of it does not reach an existing pane.
  const bool right = view->HasForceCloseRight();
  for (CGradientButton* button : {m_pForceCancel, m_pAllCancel}) {
    button->setEnabled(right);
    button->setVisible(right);
  }
  m_pNoRight->setVisible(!right);

  connect(m_pStatusList, &QComboBox::currentIndexChanged, this, [this](int index) { m_pView->SetStatusFilter(index); });
  connect(m_pRefresh, &QPushButton::clicked, this, [this] { m_pView->OnRefresh(); });
  connect(m_pForceCancel, &QPushButton::clicked, this, [this] { m_pView->OnForceCancel(); });
  connect(m_pAllCancel, &QPushButton::clicked, this, [this] { m_pView->OnAllCancel(); });
  // The view decides the state: a click toggles it there, the box shows it.
  connect(m_pExecCheck, &QCheckBox::clicked, this, [this] {
    // Qt has already flipped the box when clicked arrives. ShowChecked then sets it to whatever
    // the view decided, so the box returns to its former state if the view did not change.
    m_pView->OnExecCheck();
    ShowChecked();
  });
  ShowChecked();
  LayoutChildren();
}

// The view lives longer than this widget and must not keep a pointer to its prompt.
CAccountOrderViewWidget::~CAccountOrderViewWidget() { m_pView->SetPrompt(nullptr); }

// setChecked does not emit clicked, so calling this from the click handler does not start it
// again.
void CAccountOrderViewWidget::ShowChecked() {
  const bool exec = m_pView->IsExecChecked();
  m_pExecCheck->setChecked(exec);
  m_pExecGrid->setVisible(exec);
  m_pOrdersGrid->setVisible(!exec);
}

void CAccountOrderViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutChildren();
}

// The hidden grid is sized along with the visible one, so ShowChecked can swap them without a new
// layout.
void CAccountOrderViewWidget::LayoutChildren() {
  const CAccountOrderView::PaneLayout layout = CAccountOrderView::OnSize(width(), height());
  Place(m_pStatusLabel, layout.statusLabel);
  Place(m_pStatusList, layout.statusList);
  Place(m_pRefresh, layout.refresh);
  Place(m_pForceCancel, layout.forceCancel);
  Place(m_pExecCheck, layout.execCheck);
  Place(m_pAllCancel, layout.allCancel);
  Place(m_pNoRight, layout.noRightLabel);
  Place(m_pOrdersGrid, layout.grids);
  Place(m_pExecGrid, layout.grids);
}
