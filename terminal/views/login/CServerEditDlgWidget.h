#pragma once
// The row editor's dialog over its model: four edits, the protocol shown
// read-only, the port digits only; OK ends only when the model accepts.
#include <QDialog>

class CServerEditDlg;
class QLabel;
class QLineEdit;

class CServerEditDlgWidget : public QDialog {
 public:
  // The model is borrowed; its OnInitDialog has run.
  CServerEditDlgWidget(CServerEditDlg& model, QWidget* parent = nullptr);
  QLineEdit* GetEdit(int id) const;

  void accept() override;

 private:
  CServerEditDlg& m_model;
  QLabel* m_pNameLabel;
  QLineEdit* m_pName;
  QLineEdit* m_pProtocol;
  QLineEdit* m_pAddress;
  QLineEdit* m_pPort;
};
