/*
 * Gives the settings pages their common ground: the painted background, the apply button at the
 * bottom right and the line above it. A click runs the page's OnApply and then emits Applied,
 * whatever the outcome. The button is outside any layout, so a page that overrides resizeEvent
 * must call this one to keep it in place.
 */
#include "SettingsPageBase.h"

#include <QKeyEvent>
#include <QPainter>

#include "CGradientButton.h"
#include "QtConvert.h"

namespace {
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
}  // namespace

SettingsPageBase::SettingsPageBase(QWidget* parent) : QWidget(parent), m_pApply(new CGradientButton(this)) {
  setAutoFillBackground(false);
  m_pApply->SetDrawMode(1);
  m_pApply->SetText("应用 ");
  // A default button would take Enter from every edit of the page.
  m_pApply->setAutoDefault(false);
  m_pApply->setDefault(false);
  m_pApply->resize(kButtonWidth, kButtonHeight);
  connect(m_pApply, &QPushButton::clicked, this, [this] {
    OnApply();
    emit Applied();
  });
  PlaceApplyButton();
}

QRect SettingsPageBase::SeparatorLine() const {
  // The line is one pixel high and lies kLineGap pixels above the button, so it follows the button
  // when that moves. On a page narrower than both insets the width is 0 and paintEvent draws no
  // line.
  const int y = m_pApply->geometry().top() - kLineGap - 1;
  return QRect(kLineInset, y, qMax(0, width() - 2 * kLineInset), 1);
}

void SettingsPageBase::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ToQColor(kBackgroundColor));
  const QRect line = SeparatorLine();
  if (line.width() > 0) painter.fillRect(line, ToQColor(kLineColor));
}

void SettingsPageBase::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlaceApplyButton();
}

void SettingsPageBase::keyPressEvent(QKeyEvent* event) {
  // Swallowed here so the dialog's own Enter handling never sees it.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void SettingsPageBase::PlaceApplyButton() {
  m_pApply->move(width() - kButtonMargin - m_pApply->width(), height() - kButtonMargin - m_pApply->height());
}
