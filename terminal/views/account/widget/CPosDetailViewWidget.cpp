/*
 * Shows one grid with a refresh button whose font and enabled state come from the view. A click
 * goes to the view, and the view reports changes through the controls handler, which runs
 * UpdateControls. Geometry is computed by the view's OnSize and applied on each resize.
 */
#include "CPosDetailViewWidget.h"

#include <QResizeEvent>

#include "CGradientButton.h"
#include "CPosDetailView.h"
#include "QtConvert.h"
#include "ReportGridWidget.h"

CPosDetailViewWidget::CPosDetailViewWidget(CPosDetailView* view, QWidget* parent)
    : ReportPaneWidget(view, parent),
      m_pView(view),
      m_pGrid(new ReportGridWidget(view->GetGrid(), this)),
      m_pRefresh(new CGradientButton(this)) {
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  m_pRefresh->SetDrawMode(1);
  m_pRefresh->SetText(CPosDetailView::kRefreshText);
  connect(m_pRefresh, &QPushButton::clicked, this, [this] { m_pView->OnClickRefresh(); });
  view->SetControlsHandler([this] { UpdateControls(); });
  // Called once by hand, so font and enabled state are right before the view's first notification.
  UpdateControls();
  LayoutChildren();
}

// The handler captures this, so the longer-lived view must let go of it here.
CPosDetailViewWidget::~CPosDetailViewWidget() { m_pView->SetControlsHandler(nullptr); }

void CPosDetailViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutChildren();
}

void CPosDetailViewWidget::LayoutChildren() {
  const CPosDetailView::PaneLayout layout = CPosDetailView::OnSize(width(), height());
  m_pGrid->setGeometry(layout.grid.x, layout.grid.y, layout.grid.width, layout.grid.height);
  m_pRefresh->setGeometry(layout.refresh.x, layout.refresh.y, layout.refresh.width, layout.refresh.height);
}

void CPosDetailViewWidget::UpdateControls() {
  m_pRefresh->setFont(ToQFont(m_pView->GetButtonFont()));
  m_pRefresh->setEnabled(m_pView->IsRefreshEnabled());
}
