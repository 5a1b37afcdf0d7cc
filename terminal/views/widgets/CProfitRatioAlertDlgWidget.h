#pragma once
// The per-trade ratio alert dialog's modeless window: the grid over the
// client area, 是否显示提示 and 确认 in the strip below. 确认, Enter, Esc and
// the close box all end in the model's OnOK, which hides the window and tells
// the owner; the window is never destroyed by closing.
#include <QDialog>
#include <memory>

class CProfitRatioAlertDlg;
class QCheckBox;
class QPushButton;
class ReportGridWidget;
class SystemConfigManager;

class CProfitRatioAlertDlgWidget : public QDialog {
 public:
  // The model must outlive the widget.
  explicit CProfitRatioAlertDlgWidget(CProfitRatioAlertDlg& model, QWidget* parent = nullptr);
  ~CProfitRatioAlertDlgWidget() override;
  // A dialog whose window is made when its owner creates it; the settings store is borrowed.
  static std::unique_ptr<CProfitRatioAlertDlg> MakeDialog(SystemConfigManager* settings);

  ReportGridWidget* Grid() const { return m_pGrid; }
  QCheckBox* ShowBox() const { return m_pShowBox; }
  QPushButton* OkButton() const { return m_pOk; }

  void reject() override;

 protected:
  void closeEvent(class QCloseEvent* event) override;
  void keyPressEvent(class QKeyEvent* event) override;
  void resizeEvent(class QResizeEvent* event) override;

 private:
  void Refresh();

  CProfitRatioAlertDlg& m_model;
  ReportGridWidget* m_pGrid;
  QCheckBox* m_pShowBox;
  QPushButton* m_pOk;
  bool m_bCentred = false;
};
