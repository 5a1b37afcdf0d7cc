#include "CVirtualAccountViewWidget.h"

#include <QCheckBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CBatchOrderErrorDlgWidget.h"
#include "CVirtualAccountView.h"
#include "GbkText.h"
#include "KelvoPrompt.h"
#include "ReportGridWidget.h"

CVirtualAccountViewWidget::CVirtualAccountViewWidget(CVirtualAccountView* view, QWidget* parent)
    : ReportPaneWidget(view, parent),
      m_pView(view),
      m_pAccountGrid(new ReportGridWidget(view->GetAccountGrid(), this)),
      m_pBatchGrid(new ReportGridWidget(view->GetBatchGrid(), this)),
      m_pEdit(new QLineEdit(this)),
      m_pButton(new QPushButton(FromGbk("查询"), this)),
      m_pCheck(new QCheckBox(FromGbk("显示分组监控"), this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_pAccountGrid, 1);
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
  m_pCheck->setEnabled(view->IsBatchEnabled());
  m_pCheck->setChecked(view->IsShowBatch());
  m_pBatchGrid->setVisible(view->IsShowBatch());
  m_pAccountGrid->setVisible(!view->IsShowBatch());
  connect(m_pButton, &QPushButton::clicked, this, [this] { OnQuery(); });
  // The pane's boxes (the clearing requests' among them) go over this widget.
  view->SetPrompt(&GetPrompt());
  view->SetPaneShown(false);
  // 批量第三方报单: the open-file dialog, and its error list as a window of its own over the main window.
  view->SetFilePicker(&GetPicker());
  view->SetBatchErrorDlgHandler([this](CBatchOrderErrorDlg& model) {
    if (m_pBatchErrorDlg == nullptr) m_pBatchErrorDlg = std::make_unique<CBatchOrderErrorDlgWidget>(model);
    m_pBatchErrorDlg->ShowCentredOn(this);
  });
}

CVirtualAccountViewWidget::~CVirtualAccountViewWidget() {
  m_pView->SetPrompt(nullptr);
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

void CVirtualAccountViewWidget::OnQuery() {
  if (!m_pView->OnQueryButton(ToGbk(m_pEdit->text()))) {
    GetPrompt().Warning(CVirtualAccountView::kNotFoundText, "");
    return;
  }
  m_pAccountGrid->setFocus();
}
