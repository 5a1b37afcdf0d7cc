#pragma once
// Dialog 237's window, modeless: the error grid over the client area less
// the strip at the bottom with the question, 继续报单 and 退出报单. Esc and
// the close box cancel like 退出报单. It follows the model's shown state.
#include <QDialog>

class CBatchOrderErrorDlg;
class CGradientButton;
class QLabel;
class ReportGridWidget;

class CBatchOrderErrorDlgWidget : public QDialog {
 public:
  // The model must outlive the widget; the widget shows and hides with it.
  explicit CBatchOrderErrorDlgWidget(CBatchOrderErrorDlg& model, QWidget* parent = nullptr);
  ~CBatchOrderErrorDlgWidget() override;

  // Shown centred over the main window (the top-level window of anchor).
  void ShowCentredOn(QWidget* anchor);

  ReportGridWidget* Grid() const { return m_pGrid; }
  CGradientButton* ContinueButton() const { return m_pContinue; }
  CGradientButton* QuitButton() const { return m_pQuit; }

  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  CBatchOrderErrorDlg& m_model;
  ReportGridWidget* m_pGrid;
  QLabel* m_pQuestion;
  CGradientButton* m_pContinue;
  CGradientButton* m_pQuit;
};
