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
  const CRealAccountView::PaneLayout& layout = m_pView->OnSize(width(), height());
  m_pAccountGrid->setGeometry(layout.accountGrid.x, layout.accountGrid.y, layout.accountGrid.width,
                              layout.accountGrid.height);
  m_pBatchGrid->setGeometry(layout.batchGrid.x, layout.batchGrid.y, layout.batchGrid.width, layout.batchGrid.height);
  m_pCheck->setGeometry(layout.checkButton.x, layout.checkButton.y, layout.checkButton.width,
                        layout.checkButton.height);
}
