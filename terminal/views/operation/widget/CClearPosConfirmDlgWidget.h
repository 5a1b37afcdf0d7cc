#pragma once
// The clear-positions dialog's window: the account grid over the client area
// less the strip at the bottom with 确定 and 取消; the grid's images cut from
// bitmap 197. Esc and the close box end it like 取消.
#include <QDialog>

class CClearPosConfirmDlg;
class CGradientButton;
class ReportGridWidget;

class CClearPosConfirmDlgWidget : public QDialog {
 public:
  // Initialises the model; it must outlive the widget.
  explicit CClearPosConfirmDlgWidget(CClearPosConfirmDlg& model, QWidget* parent = nullptr);

  ReportGridWidget* Grid() const { return m_pGrid; }
  CGradientButton* OkButton() const { return m_pOk; }
  CGradientButton* CancelButton() const { return m_pCancel; }

  void accept() override;
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  CClearPosConfirmDlg& m_model;
  ReportGridWidget* m_pGrid;
  CGradientButton* m_pOk;
  CGradientButton* m_pCancel;
};
