/*
 * Keeps one colour and draws it as the button's icon. A click runs the dialog and passes the
 * result to Choose, which notifies the handler; SetColor redraws without notifying.
 */
#include "CXTColorPicker.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

#include "QtConvert.h"

CXTColorPicker::CXTColorPicker(QWidget* parent) : QToolButton(parent) {
  setIconSize(QSize(40, 14));
  UpdateSwatch();
  connect(this, &QToolButton::clicked, this, [this] {
    const QColor chosen = QColorDialog::getColor(ToQColor(m_nColor), this);
    // A cancelled dialog returns an invalid colour, so the old one stays.
    if (chosen.isValid()) Choose(FromQColor(chosen));
  });
}

void CXTColorPicker::SetColor(int32_t color) {
  m_nColor = color;
  UpdateSwatch();
}

void CXTColorPicker::Choose(int32_t color) {
  SetColor(color);
  if (m_onChanged) m_onChanged(color);
}

void CXTColorPicker::UpdateSwatch() {
  QPixmap swatch(iconSize());
  swatch.fill(ToQColor(m_nColor));
  QPainter painter(&swatch);
  painter.setPen(Qt::gray);
  // An outline reaches one pixel past its rectangle's size: 39 by 13 keeps it inside the 40 by 14
  // icon.
  painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  setIcon(QIcon(swatch));
}
