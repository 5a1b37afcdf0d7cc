#pragma once
// The remark editor "备注编辑" (template 250) of both account panes: the
// officer types an account's remark; 编辑完成 posts it to the pane that
// opened the editor, which knows the account. "VirtualAccount" posts 1174
// to the operation-account pane, "RealAccount" 1181 to the fund-account
// pane. Texts are GBK; a line break is CR LF. User-interface thread.
#include <functional>
#include <string>

class KelvoPrompt;
class MainFrameServices;

class CRemarkEditDlg {
 public:
  static constexpr int kDialogId = 250;
  static constexpr int kEdit = 1200;
  static constexpr int kOkButton = 1;
  // Bytes a remark may hold.
  static constexpr int kMaxBytes = 400;
  static constexpr const char* kTitle = "备注编辑";
  static constexpr const char* kOkCaption = "编辑完成";
  static constexpr const char* kTooLongText = "超过最大可编辑数量";
  static constexpr const char* kVirtualMode = "VirtualAccount";
  static constexpr const char* kRealMode = "RealAccount";

  // Both borrowed; a null frame posts nothing.
  CRemarkEditDlg(MainFrameServices* frame, KelvoPrompt& prompt) : m_pFrame(frame), m_prompt(prompt) {}
  CRemarkEditDlg(const CRemarkEditDlg&) = delete;
  CRemarkEditDlg& operator=(const CRemarkEditDlg&) = delete;

  // A pane's editor: mode and the account's remark, so 编辑完成 without a
  // change keeps it; run shows it modally (null: nothing is shown).
  static void RunForAccount(const std::function<int(CRemarkEditDlg&)>& run, MainFrameServices* frame,
                            KelvoPrompt& prompt, const char* mode, const char* remark) {
    if (!run) return;
    CRemarkEditDlg dialog(frame, prompt);
    dialog.SetMode(mode);
    dialog.SetInitialText(remark);
    run(dialog);
  }

  // Before OnInitDialog.
  void SetMode(const std::string& mode) { m_strMode = mode; }
  const std::string& GetMode() const { return m_strMode; }
  void SetInitialText(const std::string& text) { m_strInitial = text; }

  // The edit shows the initial text.
  void OnInitDialog() { m_strEdit = m_strInitial; }
  // 编辑完成: false (the editor stays open) when the text is over kMaxBytes;
  // otherwise the text is posted and the editor closes. A post that fails
  // frees the buffer.
  bool OnOK();

  // Edit 1200, as typed.
  const std::string& GetEditText() const { return m_strEdit; }
  void SetEditText(const std::string& text) { m_strEdit = text; }

 private:
  MainFrameServices* m_pFrame;
  KelvoPrompt& m_prompt;
  std::string m_strMode;
  std::string m_strInitial;
  std::string m_strEdit;
};
