#pragma once
// An edit box with a text colour of its own (black while the colour is not
// used) on a white background.
#include <QLineEdit>
#include <cstdint>

class CExEdit : public QLineEdit {
 public:
  explicit CExEdit(QWidget* parent = nullptr);
  void SetTextColor(int32_t color);
  void SetUseColor(bool use);
  bool IsUseColor() const { return m_bUseColor; }

 private:
  void Apply();
  int32_t m_nTextColor = 0;
  bool m_bUseColor = true;
};
