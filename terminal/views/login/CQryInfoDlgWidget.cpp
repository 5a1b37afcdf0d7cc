/*
 * Shows the progress of a start-up query from a borrowed model and passes the clicks of its two
 * buttons back to it. A model change runs Refresh, which copies the status and the button
 * visibility; a non-zero result is what ends the dialog.
 */
#include "CQryInfoDlgWidget.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "CQryInfoDlg.h"
#include "GbkText.h"
#include "KelvoBitmaps.h"
#include "LoginBitmaps.h"

CQryInfoDlgWidget::CQryInfoDlgWidget(CQryInfoDlg& model, QWidget* parent) : QDialog(parent), m_model(model) {
  RegisterLoginBitmaps();
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(430, 222);
  m_pStatus = new QLabel(this);
  m_pStatus->setGeometry(8, 196, 414, 22);
  m_pRetry = new QPushButton(FromGbk("重试"), this);
  m_pRetry->setGeometry(250, 160, 80, 26);
  m_pExit = new QPushButton(FromGbk("退出"), this);
  m_pExit->setGeometry(340, 160, 80, 26);
  connect(m_pRetry, &QPushButton::clicked, this, [this] { m_model.OnRetry(); });
  connect(m_pExit, &QPushButton::clicked, this, [this] { m_model.OnExit(); });
  m_model.SetChangeHandler([this] { Refresh(); });
  m_model.OnInitDialog();
  Refresh();
}

CQryInfoDlgWidget::~CQryInfoDlgWidget() { m_model.SetChangeHandler(nullptr); }

void CQryInfoDlgWidget::Refresh() {
  m_pStatus->setText(FromGbk(m_model.GetStatus()));
  m_pRetry->setVisible(m_model.IsRetryShown());
  m_pExit->setVisible(m_model.IsExitShown());
  if (m_model.GetResult() != 0) done(m_model.GetResult());
}

void CQryInfoDlgWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(rect(), KelvoBitmaps::Load(162));
  painter.setPen(QColor(128, 128, 128));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  // The strip covers rows 194 to 220 and stops one pixel short at the sides, so the grey frame
  // stays visible around it.
  painter.fillRect(QRect(1, 194, width() - 2, 27), QColor(241, 241, 241));
}

void CQryInfoDlgWidget::closeEvent(QCloseEvent* event) {
  // Without a result the close is refused, so the window stays until the model has decided.
  if (m_model.GetResult() == 0) event->ignore();
}
