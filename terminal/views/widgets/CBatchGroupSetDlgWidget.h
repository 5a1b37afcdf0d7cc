#pragma once
// The batch-group settings' window: the three grids with their labels, the
// seven buttons and the search edit over the light grey dialog, and the
// search drop-down's window. The dialog's keyboard and mouse rules run in an
// event filter ahead of the controls, as the model decides. Enter never
// closes the window; 确定, 取消, Esc and the close box do.
#include <QDialog>
#include <memory>

class CAccountSearchDropDlgWidget;
class CBatchGroupSetDlg;
class CGradientButton;
class QLineEdit;
class ReportGridWidget;

class CBatchGroupSetDlgWidget : public QDialog {
 public:
  // Initialises the model, which must outlive the widget, and gives it the
  // name input's window as its runner.
  explicit CBatchGroupSetDlgWidget(CBatchGroupSetDlg& model, QWidget* parent = nullptr);
  ~CBatchGroupSetDlgWidget() override;

  QLineEdit* SearchEdit() const { return m_pEdit; }
  // Grid 1, 2 or 3; null for another id.
  ReportGridWidget* Grid(int id) const;
  // One of the seven buttons by control id; null for another id.
  CGradientButton* Button(int id) const;
  CAccountSearchDropDlgWidget* DropDown() const { return m_pDropDown.get(); }

  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void OnButton(int id);
  void OnEditChanged(const QString& text);
  // The model's search text in the edit, without a second EN_CHANGE.
  void SyncEdit();
  void TellEditRect();

  CBatchGroupSetDlg& m_model;
  QLineEdit* m_pEdit;
  ReportGridWidget* m_pGrids[3];
  CGradientButton* m_pButtons[7];
  std::unique_ptr<CAccountSearchDropDlgWidget> m_pDropDown;
  bool m_bSyncing = false;
};
