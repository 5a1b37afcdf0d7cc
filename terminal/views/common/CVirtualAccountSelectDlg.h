#pragma once
// Dialog 224 操作账户选择: a fund account and one of the operation accounts
// of its groups. The frame's position moves let the user choose the fund
// account; the fund-account pane presets its focused one.
#include "CAccountPairSelectDlg.h"

class CVirtualAccountSelectDlg : public CAccountPairSelectDlg {
 public:
  static constexpr int kDialogId = 224;
  static constexpr const char* kTitle = "操作账户选择";

  using CAccountPairSelectDlg::CAccountPairSelectDlg;
  void EnableRealAccountChoice() { SetFundChoice(true); }
};
