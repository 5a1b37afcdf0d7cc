#pragma once
// The clear-positions dialog "账号选择" (template 219, 批量清仓): every
// operation account of the store with a tick box, all unticked when it opens.
// 确定 asks twice (No the default of both) and then clears the speculative
// and then the hedge positions of every ticked account in the grid's record
// order, through the operation-account view's clearing requests (which check
// the force-close right); the dialog then ends, after a No too. 取消, Esc and
// the close box end it with nothing sent. It keeps the system colours.
// User-interface thread.
#include <cstdint>

#include "CKelvoReportControl.h"

class CVirtualAccountView;
class KelvoPrompt;
class VirtualAccountManager;
class VirtualAccount;

class CClearPosConfirmDlg {
 public:
  static constexpr int kDialogId = 219;
  static constexpr int kGridId = 1;
  static constexpr int kOkButton = 1081;
  static constexpr int kCancelButton = 1082;
  // The grid's 16 x 16 images: bitmap 197, magenta masked out.
  static constexpr int kImageBitmap = 197;
  static constexpr int32_t kImageTransparent = 0xFF00FF;
  static constexpr int kStateHeaderImage = 3;
  // The grid fills the client area but for this strip at the bottom.
  static constexpr int kButtonStrip = 27;
  static constexpr const char* kTitle = "账号选择";
  static constexpr const char* kDragKey = "CleaerPo";
  static constexpr const char* kFirstQuestion = "是否确定要强平选中的操作账户持仓";
  static constexpr const char* kSecondQuestion = "本操作不可逆，是否继续";

  // All borrowed; the prompt asks the two questions.
  CClearPosConfirmDlg(VirtualAccountManager& accounts, CVirtualAccountView& view, KelvoPrompt& prompt);
  CClearPosConfirmDlg(const CClearPosConfirmDlg&) = delete;
  CClearPosConfirmDlg& operator=(const CClearPosConfirmDlg&) = delete;

  // The grid: its columns and one unticked row per account in the store's order.
  void OnInitDialog();
  // 确定: the questions, then the clearing requests; the dialog ends.
  void OnOK();
  // 取消 closes as 确定's end does, with nothing sent.
  void OnCancel() { m_bEnded = true; }
  bool IsEnded() const { return m_bEnded; }

  CKelvoReportControl& GetGrid() { return m_grid; }
  // The account a row's record bookmarks, and whether its box is ticked.
  static VirtualAccount* AccountOf(const CKelvoReportRecord* record);
  static bool IsTicked(const CKelvoReportRecord* record);

 private:
  VirtualAccountManager& m_accounts;
  CVirtualAccountView& m_view;
  KelvoPrompt& m_prompt;
  CKelvoReportControl m_grid;
  bool m_bEnded = false;
};
