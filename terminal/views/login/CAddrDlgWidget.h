#pragma once
// The server settings' dialog over its model: the three report grids, the
// broker-id combo with its two buttons, the market-data interface radio
// buttons and the hints. The grids tell the model of double clicks; their
// Delete key is handed to it here.
#include <QDialog>

class CAddrDlg;
class QComboBox;
class QRadioButton;
class ReportGridWidget;

class CAddrDlgWidget : public QDialog {
 public:
  // The model is borrowed; the widget runs its OnInitDialog.
  CAddrDlgWidget(CAddrDlg& model, QWidget* parent = nullptr);
  ~CAddrDlgWidget() override;

  ReportGridWidget* GetGridWidget(int gridId) const;
  QComboBox* GetBrokerCombo() const { return m_pBrokerIds; }
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void RefreshBrokerIds();

  CAddrDlg& m_model;
  ReportGridWidget* m_grids[3] = {};
  QComboBox* m_pBrokerIds;
  QRadioButton* m_pCtp;
  QRadioButton* m_pKelvo;
};
