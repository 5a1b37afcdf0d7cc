#pragma once
// The settings dialog on screen: the item tree on the left, the chosen
// item's page on the right. Enter does nothing; Escape and the close box
// close it without storing anything.
#include <map>

#include <QDialog>

class CConfigDlg;
class CListStyleSetDlgWidget;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

class CConfigDlgWidget : public QDialog {
  Q_OBJECT

 public:
  // The model is borrowed; its pages are made when the dialog opens.
  explicit CConfigDlgWidget(CConfigDlg& model, QWidget* parent = nullptr);

  QTreeWidget* Tree() const { return m_pTree; }
  QTreeWidgetItem* ItemOf(int id) const;
  // The widget of a page (dialog id); null before opening.
  QWidget* PageOf(int page) const;
  // The page now shown; 0 for none.
  int GetShownPage() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Open();
  void ShowPage(int page);
  void OnSelectionChanged();

  CConfigDlg& m_model;
  QTreeWidget* m_pTree;
  QStackedWidget* m_pPages;
  QWidget* m_pBlank;
  CListStyleSetDlgWidget* m_pListStyle = nullptr;
  std::map<int, QTreeWidgetItem*> m_items;
  std::map<int, QWidget*> m_pageWidgets;
  bool m_bOpened = false;
};
