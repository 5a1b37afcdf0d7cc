/*
 * Shows the model's two text lines and forwards its two buttons, Enter and Escape to it. The
 * buttons and keys never close the window themselves: the model's ended callback does, after a
 * roll-back as well as after a close. Changes in the model come back through Refresh.
 */
#include "RollbackDialogWidget.h"

#include <QPainter>

#include "GbkText.h"
#include "HoverButton.h"
#include "RollbackDialog.h"

RollbackDialogWidget::RollbackDialogWidget(RollbackDialog& model, QWidget* parent)
    : ToolDialog(parent), m_model(model) {
  setObjectName("RollbackDialog102");
  setFixedSize(Du(320), Du(200));
  m_rollback = new HoverButton(this);
  m_rollback->setObjectName("1");
  m_rollback->SetText("回退 ");
  m_rollback->setGeometry(DuRect(195, 175, 50, 16));
  m_rollback->setDefault(true);
  m_rollback->setAutoDefault(true);
  m_close = new HoverButton(this);
  m_close->setObjectName("1001");
  m_close->SetText("关闭 ");
  m_close->setGeometry(DuRect(258, 175, 50, 16));
  // Focused, the close button takes Enter itself; elsewhere Enter is the roll-back.
  m_close->setAutoDefault(true);
  m_rollback->setFocus();
  connect(m_rollback, &QPushButton::clicked, this, [this] { m_model.OnRollback(); });
  connect(m_close, &QPushButton::clicked, this, [this] { m_model.OnCloseButton(); });
  m_model.SetOnChanged([this] { Refresh(); });
  // done() is called directly because reject() is overridden to ask the model, whose End does
  // nothing the second time; the window would then stay open.
  m_model.SetOnEnded([this] { done(QDialog::Rejected); });
  Refresh();
}

void RollbackDialogWidget::Refresh() {
  m_rollback->setEnabled(m_model.ButtonsEnabled());
  m_close->setEnabled(m_model.ButtonsEnabled());
  // The version and time are painted, not held in labels, so new values need a repaint.
  update();
}

void RollbackDialogWidget::paintEvent(QPaintEvent* event) {
  ToolDialog::paintEvent(event);
  QPainter painter(this);
  painter.setPen(QColor(10, 10, 10));
  const auto line = [&](int left, int top, int right, int bottom, const std::string& text) {
    // A QRect made of two corner points includes both, hence the minus one: 160 to 450 gives a
    // width of 290 pixels.
    painter.drawText(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FromGbk(text));
  };
  line(160, 25, 450, 45, RollbackDialog::HeadingText());
  painter.setFont(PixelFont(14));
  line(165, 60, 455, 80, m_model.VersionLine());
  line(165, 85, 455, 105, m_model.TimeLine());
}

// The base accept() is not called, since it would close the window without telling the model.
void RollbackDialogWidget::accept() {
  // Enter with the focus on the first button or nowhere else: the roll-back.
  if (m_close->hasFocus()) {
    m_model.OnCloseButton();
  } else {
    m_model.OnRollback();
  }
}

void RollbackDialogWidget::reject() { m_model.OnCloseButton(); }
