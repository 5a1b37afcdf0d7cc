#pragma once
// What every settings page shows around its own controls: the grey ground,
// the apply button in the bottom right corner and the line above it. A page
// stores nothing until its apply button is pressed; Enter never applies and
// never closes the dialog the page sits in.
#include <QRect>
#include <QWidget>

class CGradientButton;

class SettingsPageBase : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kBackgroundColor = 15856113;  // 0x00BBGGRR: 241, 241, 241
  static constexpr int kLineColor = 11842740;        // 180, 180, 180
  static constexpr int kButtonMargin = 4;            // from the right and bottom edges
  static constexpr int kLineInset = 4;               // from the left and right edges
  static constexpr int kLineGap = 7;                 // between the line and the button

  explicit SettingsPageBase(QWidget* parent = nullptr);

  CGradientButton* ApplyButton() const { return m_pApply; }
  // The one-pixel line, in page coordinates: height 1.
  QRect SeparatorLine() const;

 signals:
  // After OnApply has run.
  void Applied();

 protected:
  // The page's own apply: store, hand the values on, end with a message box.
  virtual void OnApply() {}

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PlaceApplyButton();

  CGradientButton* m_pApply;
};
