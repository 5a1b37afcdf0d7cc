#pragma once
// The font picker as the toolkit's font dialog over the screen fonts.
#include "KelvoFontPicker.h"

class QWidget;

class QtFontPicker : public KelvoFontPicker {
 public:
  explicit QtFontPicker(QWidget* parent = nullptr) : m_pParent(parent) {}
  bool PickFont(LogFont& font) override;

 private:
  QWidget* m_pParent;
};
