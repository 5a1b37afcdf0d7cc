#pragma once
// Dialog 228 "正在导出...": one line per finished part of an export of all
// panes, the newest shown. Modeless; Enter does not close it.
#include <QDialog>

class QTableWidget;

class CExportProgressDlg : public QDialog {
 public:
  explicit CExportProgressDlg(QWidget* parent = nullptr);
  // A line (GBK), made visible.
  void AppendLine(const char* text);
  int GetLineCount() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTableWidget* m_pGrid;
};
