#pragma once
// The window both account-pair pickers share: a labelled drop list per
// account, 确定 and 取消 at the bottom. It is modal; a run returns when it is
// closed, with kIdOk only after the model accepted OK. Esc and the close box
// cancel.
#include <QDialog>

class CAccountPairSelectDlg;
class CGradientButton;
class CXTFlatComboBox;
class QGridLayout;

class CAccountPairSelectDlgWidget : public QDialog {
 public:
  static constexpr int kIdOk = 1;
  static constexpr int kIdCancel = 2;
  CXTFlatComboBox* FundBox() const { return m_pFund; }
  CXTFlatComboBox* OperationBox() const { return m_pOperation; }
  CGradientButton* OkButton() const { return m_pOk; }
  CGradientButton* CancelButton() const { return m_pCancel; }

  void accept() override;

  // The modal run of a picker's window over its model: kIdOk or kIdCancel.
  template <typename Window, typename Model>
  static int RunModal(Model& model, QWidget* parent) {
    Window dialog(model, parent);
    return dialog.exec() == QDialog::Accepted ? kIdOk : kIdCancel;
  }
  // The model, initialised (the windows' first step, before their boxes show it).
  template <typename Model>
  static Model& Initialised(Model& model) {
    model.OnInitDialog();
    return model;
  }

 protected:
  // The model is initialised by the caller first and must outlive the widget.
  CAccountPairSelectDlgWidget(CAccountPairSelectDlg& model, const char* title, QWidget* parent);
  ~CAccountPairSelectDlgWidget() override;
  // The boxes' rows are 0 and 1; a subclass adds its own rows from 2, then calls Finish.
  QGridLayout* Grid() const { return m_pGrid; }
  void Finish(int buttonRow);
  // Shows the model's lists, selections and enabling.
  virtual void Refresh();
  // Hands the boxes' texts to the model before OK.
  virtual void TakeTexts() {}

 private:
  CAccountPairSelectDlg& m_model;
  QGridLayout* m_pGrid;
  CXTFlatComboBox* m_pFund;
  CXTFlatComboBox* m_pOperation;
  CGradientButton* m_pOk;
  CGradientButton* m_pCancel;
};
