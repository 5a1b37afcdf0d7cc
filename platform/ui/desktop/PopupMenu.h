#pragma once
// A pop-up menu at the cursor: entries with a command id, a GBK text, an
// optional bitmap file, check and enabled state. Track shows it and returns
// the chosen id, 0 when nothing was chosen.
#include <QPoint>
#include <QString>
#include <string>
#include <vector>

class QMenu;
class QWidget;

class PopupMenu {
 public:
  struct Item {
    int id = 0;  // 0: a separator
    std::string text;
    QString bitmap;
    bool checked = false;
    bool enabled = true;
  };

  void AppendItem(int id, const char* text, const QString& bitmap = QString(), bool enabled = true, bool checked = false);
  void AppendSeparator();
  const std::vector<Item>& GetItems() const { return m_items; }
  // The menu as it is shown; the caller owns it.
  QMenu* Build(QWidget* parent) const;
  // At the global position (the cursor when none is given).
  int Track(QWidget* parent, const QPoint& global = QPoint(-1, -1)) const;

 private:
  std::vector<Item> m_items;
};
