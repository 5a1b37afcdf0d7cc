#pragma once
// The error list of a batch proxy-order import, modeless dialog 237
// "批量报单异常信息": one row per rejected line (错误行号, 错误信息). 继续报单
// posts 1164 to the operation-account view that the frame holds, then hides
// the list; 退出报单, Esc and the close box hide it with nothing sent. Made
// once by the view and kept, hidden between uses. User-interface thread.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CKelvoReportControl.h"

class MainFrameServices;

// One rejected line: its number among the data lines (from 1) and its problems.
struct BatchOrderError {
  int m_nLine = 0;
  std::string m_strText;
};

class CBatchOrderErrorDlg {
 public:
  static constexpr int kDialogId = 237;
  static constexpr int kGridId = 26;
  static constexpr int kContinueButton = 1081;
  static constexpr int kQuitButton = 1163;
  // The grid fills the client area but for this strip at the bottom.
  static constexpr int kButtonStrip = 23;
  static constexpr const char* kTitle = "批量报单异常信息";
  static constexpr const char* kContinueText = "继续报单";
  static constexpr const char* kQuitText = "退出报单";
  static constexpr const char* kQuestionText = "异常信息如上是否继续报正确单";
  static constexpr const char* kDragKey = "OrderErrorMessage";

  // frame: whose operation-account window 继续报单 posts to (borrowed, may be null).
  explicit CBatchOrderErrorDlg(MainFrameServices* frame);
  CBatchOrderErrorDlg(const CBatchOrderErrorDlg&) = delete;
  CBatchOrderErrorDlg& operator=(const CBatchOrderErrorDlg&) = delete;

  // The grid's columns (created once).
  void OnInitDialog();
  // Empties the grid, then one row per entry in order.
  void ShowErrors(const std::vector<std::unique_ptr<BatchOrderError>>& errors);
  void ClearErrors();
  // Esc and the close box too: the rows go, then the window hides.
  void OnCancel();
  // 继续报单: 1164 (0, 0) to the operation-account view, then OnCancel.
  void OnContinue();
  // 退出报单.
  void OnQuit() { OnCancel(); }

  // Whether the window is to be on screen; the widget follows through the handler.
  bool IsShown() const { return m_bShown; }
  void Show();
  void SetVisibilityHandler(std::function<void(bool shown)> handler) { m_onVisibility = std::move(handler); }

  CKelvoReportControl& GetGrid() { return m_grid; }
  int GetRowCount();
  // The cell texts of a row, "" beyond the rows.
  std::string GetLineText(int row);
  std::string GetErrorText(int row);

 private:
  void SetShown(bool shown);

  MainFrameServices* m_pFrame;
  CKelvoReportControl m_grid;
  bool m_bInitialised = false;
  bool m_bShown = false;
  std::function<void(bool)> m_onVisibility;
};
