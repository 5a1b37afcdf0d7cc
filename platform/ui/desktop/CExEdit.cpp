/*
 * Both setters store their value and rebuild the palette through Apply(), so the colour is kept
 * while its use is off.
 */
#include "CExEdit.h"

#include "QtConvert.h"

CExEdit::CExEdit(QWidget* parent) : QLineEdit(parent) { Apply(); }

void CExEdit::SetTextColor(int32_t color) {
  m_nTextColor = color;
  Apply();
}

void CExEdit::SetUseColor(bool use) {
  m_bUseColor = use;
  Apply();
}

void CExEdit::Apply() {
  QPalette p = palette();
  p.setColor(QPalette::Text, m_bUseColor ? ToQColor(m_nTextColor) : QColor(Qt::black));
  p.setColor(QPalette::Base, Qt::white);
  setPalette(p);
}
