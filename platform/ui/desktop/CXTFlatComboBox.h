#pragma once
// The drop list of the panes' bars: flat (no frame) until the flat look is
// switched off.
#include <QComboBox>

class CXTFlatComboBox : public QComboBox {
 public:
  explicit CXTFlatComboBox(QWidget* parent = nullptr) : QComboBox(parent) { setFrame(false); }
  void DisableFlatLook(bool disable) { setFrame(disable); }
  bool IsFlat() const { return !hasFrame(); }
};
