/*
 * Runs the modal font dialog on a LogFont and replaces it only when the user confirms.
 */
#include "QtFontPicker.h"

#include <QFontDialog>

#include "QtConvert.h"

bool QtFontPicker::PickFont(LogFont& font) {
  bool chosen = false;
  const QFont picked = QFontDialog::getFont(&chosen, ToQFont(font), m_pParent);
  if (!chosen) return false;
  font = FromQFont(picked, font);
  return true;
}
