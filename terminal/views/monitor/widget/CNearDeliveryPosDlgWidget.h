#pragma once
// Dialog 300's modeless window: the grid over the client area less the
// strip, 不再提示 in the strip. Not resizable. Enter does nothing; Esc and the
// close box hide it (the model says so); it is never destroyed by closing.
#include <QDialog>
#include <memory>

#include "CNearDeliveryPosDlg.h"

class QCheckBox;
class ReportGridWidget;

class CNearDeliveryPosDlgWidget : public QDialog {
 public:
  // The model must outlive the widget.
  explicit CNearDeliveryPosDlgWidget(CNearDeliveryPosDlg& model, QWidget* parent = nullptr);
  ~CNearDeliveryPosDlgWidget() override;
  // The frame's dialog: the model created with its window, without a parent.
  static std::unique_ptr<CNearDeliveryPosDlg> MakeDialog(const CNearDeliveryPosDlg::Services& services);

  ReportGridWidget* Grid() const { return m_pGrid; }
  QCheckBox* CheckBox() const { return m_pCheck; }

  void accept() override {}
  void reject() override;

 protected:
  void closeEvent(class QCloseEvent* event) override;
  void resizeEvent(class QResizeEvent* event) override;

 private:
  void Refresh();
  void Layout();

  CNearDeliveryPosDlg& m_model;
  ReportGridWidget* m_pGrid;
  QCheckBox* m_pCheck;
};
