#pragma once
// Dialog 256 合约持仓同步: for the fund-account pane's focused fund account,
// one operation account of its groups and an instrument to synchronise.
// Box 1078 lists the trading instruments of every class but '9' and '3',
// sorted, and takes a typed id as it is.
#include <string>

#include "CAccountPairSelectDlg.h"

class InstrumentManager;

class CPosSyncSelectDlg : public CAccountPairSelectDlg {
 public:
  static constexpr int kDialogId = 256;
  static constexpr int kInstrumentBox = 1078;
  static constexpr const char* kTitle = "合约持仓同步";
  static constexpr const char* kInstrumentLabel = "选择合约:";
  static constexpr const char* kNoInstrumentText = "请选择合约!";
  static constexpr int32_t kBackColor = 0xFFFFFF;

  // The instrument store is borrowed; without one box 1078 stays empty.
  CPosSyncSelectDlg(const Services& services, InstrumentManager* instruments, KelvoPrompt& prompt);

  void OnInitDialog() override;
  // A copy of the chosen instrument id.
  std::string GetInstrument() const { return m_strInstrument; }

  SortedComboList m_instrumentList;  // 1078, editable and sorted; its text:
  std::string m_strInstrumentText;

 private:
  bool AcceptOtherChoices() override;

  InstrumentManager* m_pInstruments;
  std::string m_strInstrument;
};
