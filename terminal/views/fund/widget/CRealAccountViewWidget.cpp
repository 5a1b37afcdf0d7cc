#include "CRealAccountViewWidget.h"

#include <QCheckBox>
#include <QResizeEvent>

#include "CRealAccountView.h"
#include "GbkText.h"
#include "ReportGridWidget.h"

CRealAccountViewWidget::CRealAccountViewWidget(CRealAccountView* view, QWidget* parent)
    : ReportPaneWidget(view, parent),
      m_pView(view),
      m_pAccountGrid(new ReportGridWidget(view->GetAccountGrid(), this)),
      m_pBatchGrid(new ReportGridWidget(view->GetBatchGrid(), this)),
      m_pCheck(new QCheckBox(FromGbk("显示分组监控"), this)) {
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  m_pCheck->setEnabled(view->IsCheckButtonEnabled());
  m_pCheck->setChecked(view->IsBatchShown());
  m_pAccountGrid->setVisible(!view->IsBatchShown());
  m_pBatchGrid->setVisible(view->IsBatchShown());
  LayoutChildren();
}

void CRealAccountViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutChildren();
}

void CRealAccountViewWidget::LayoutChildren() {
  const CRealAccountView::PaneLayout layout = m_pView->OnSize(width(), height());
  for (ReportGridWidget* grid : {m_pAccountGrid, m_pBatchGrid})
    grid->setGeometry(layout.grids.x, layout.grids.y, layout.grids.width, layout.grids.height);
  m_pCheck->setGeometry(layout.checkButton.x, layout.checkButton.y, layout.checkButton.width,
                        layout.checkButton.height);
}
