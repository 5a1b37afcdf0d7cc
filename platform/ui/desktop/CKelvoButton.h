#pragma once
// A button that shows a bitmap at its own size in its top-left corner, framed
// when pressed or under the pointer, with its text centred over it. The check
// flag is the owner's, for two-state buttons that swap their bitmap.
#include <QAbstractButton>

class CKelvoButton : public QAbstractButton {
 public:
  explicit CKelvoButton(QWidget* parent = nullptr);
  // A resource id that loads nothing leaves the button without a bitmap.
  void SetBitmap(int resourceId);
  QSize GetBitmapSize() const { return m_bitmap.size(); }
  bool HasBitmap() const { return !m_bitmap.isNull(); }
  void SetChecked(bool checked) { m_bChecked = checked; }
  bool IsChecked() const { return m_bChecked; }
  bool IsHover() const { return m_bHover; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QPixmap m_bitmap;
  bool m_bHover = false;
  bool m_bChecked = false;
};
