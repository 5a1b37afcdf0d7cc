#pragma once
// The price-type editor on screen: the drop-down list and, for a custom
// price, the value field, placed over the clicked cell. Sync shows what the
// model holds.
#include <QWidget>

class CPriceTypeEditDlg;
class QComboBox;
class QLineEdit;

class CPriceTypeEditDlgWidget : public QWidget {
  Q_OBJECT

 public:
  CPriceTypeEditDlgWidget(CPriceTypeEditDlg& model, QWidget* parent);
  void Sync();
  QComboBox* List() const { return m_pList; }
  QLineEdit* ValueField() const { return m_pValue; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CPriceTypeEditDlg& m_model;
  QComboBox* m_pList;
  QLineEdit* m_pValue;
  bool m_bSyncing = false;  // the list is refilled: its focus changes are ours
};
