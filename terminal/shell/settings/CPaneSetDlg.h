#pragma once
// The pane visibility page: every docking pane of table panes with a tick.
// Apply stores every row in one transaction, then shows or closes the panes
// as ticked (also after a failed save) and reloads the three monitor panes.
#include <string>
#include <vector>

class SettingsHost;

class CPaneSetDlg {
 public:
  static constexpr int kDialogId = 141;

  struct Row {
    int paneId;
    std::string name;  // as shown
    bool visible;
  };

  explicit CPaneSetDlg(SettingsHost& host);

  // Reads table panes once, when the page is made.
  void LoadPanes();
  const std::vector<Row>& GetRows() const { return m_rows; }
  void SetVisible(size_t row, bool visible);

  // False when the rows were rolled back.
  bool Apply();

 private:
  SettingsHost& m_host;
  std::vector<Row> m_rows;
};
