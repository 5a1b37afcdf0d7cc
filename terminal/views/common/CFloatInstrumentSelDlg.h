#pragma once
// The account search pop-up: the user types part of an account id, the
// pop-up lists the matching operation accounts, then the fund accounts, and
// Enter or a click shows the account's pane and tells it to focus the row.
// The account ids are copied from the stores the first time it is shown and
// kept for the run. The grid is in record mode; the highlighted row is the
// one whose cells are grey. User-interface thread.
#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportControl.h"
#include "WndHandle.h"

class FramePanes;

class CFloatInstrumentSelDlg {
 public:
  static constexpr int kDialogId = 218;
  static constexpr int kSearchEdit = 1151;
  static constexpr int kGridId = 1;
  static constexpr int kOperationPane = 1;
  static constexpr int kFundPane = 2;
  static constexpr int kMatchLength = 19;  // characters of text and id compared
  static constexpr const char* kOperationKind = "操作账户";
  static constexpr const char* kFundKind = "资金账户";
  static constexpr int32_t kHighlightColor = 0x00C8C8C8;  // RGB(200,200,200)
  static constexpr int32_t kRowColor = 0x00FFFFFF;
  static constexpr int32_t kBorderColor = 0x00C8C8C8;
  static constexpr int kBorderWidth = 2;
  // Where and how large the frame shows it, in screen pixels.
  static constexpr int kShowX = 550;
  static constexpr int kShowY = 300;
  static constexpr int kShowWidth = 260;
  static constexpr int kShowHeight = 150;

  struct Rect {
    int left, top, width, height;
    bool operator==(const Rect&) const = default;
  };

  // The frame's panes; may be set later, and null (nothing is shown then).
  explicit CFloatInstrumentSelDlg(FramePanes* panes = nullptr);
  CFloatInstrumentSelDlg(const CFloatInstrumentSelDlg&) = delete;
  CFloatInstrumentSelDlg& operator=(const CFloatInstrumentSelDlg&) = delete;

  void SetFramePanes(FramePanes* panes) { m_pPanes = panes; }
  void SetShowEdit(int show) { m_bShowEdit = show != 0; }
  bool GetShowEdit() const { return m_bShowEdit; }
  // The account panes' windows, registered by the views when they initialise.
  void SetVirtualView(WndHandle view) { m_hVirtualView = view; }
  void SetRealView(WndHandle view) { m_hRealView = view; }
  WndHandle GetVirtualView() const { return m_hVirtualView; }
  WndHandle GetRealView() const { return m_hRealView; }

  // Copies the ids of the application's stores once, then filters with text.
  void LoadAccounts(const char* text = "");
  void Filter(const char* text);
  void MoveUp();
  void MoveDown();
  // Enter: the chosen kind's pane is shown and told to focus the chosen id.
  void OnEnter();
  // A click on a row of the grid (null: no row, nothing happens).
  void OnRowClick(CKelvoReportRow* row);
  void GetSelectedText(std::string& out) const { out = m_strChosenId; }
  const std::string& GetChosenId() const { return m_strChosenId; }
  const std::string& GetChosenKind() const { return m_strChosenKind; }
  // The highlighted row's index, -1 for none.
  int GetHighlightedRow() const;

  // Layout inside a window of width x height: the edit (when shown) and the grid.
  Rect EditRect(int width, int height) const;
  Rect GridRect(int width, int height) const;

  CKelvoReportControl& GetGrid() { return m_grid; }
  const std::vector<std::string>& GetOperationIds() const { return m_operationIds; }
  const std::vector<std::string>& GetFundIds() const { return m_fundIds; }

 private:
  void Highlight(int index);
  void GoTo(const std::string& kind);

  FramePanes* m_pPanes;
  CKelvoReportControl m_grid;
  std::vector<std::string> m_operationIds;
  std::vector<std::string> m_fundIds;
  WndHandle m_hVirtualView = 0;
  WndHandle m_hRealView = 0;
  std::string m_strChosenId;
  std::string m_strChosenKind;
  bool m_bShowEdit = false;
};
