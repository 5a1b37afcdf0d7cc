/*
 * Keeps the caption colour in step with the enabled state, then passes the event on to the base
 * class.
 */
#include "HoverButton.h"

#include <QEvent>

HoverButton::HoverButton(QWidget* parent) : CGradientButton(parent) {
  SetDrawMode(1);
  SetTextColor(kCaptionColor);
}

void HoverButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) SetTextColor(isEnabled() ? kCaptionColor : kDisabledCaptionColor);
  CGradientButton::changeEvent(event);
}
