/*
 * Adds an instrument choice to the account pair dialog: OnInitDialog fills the account boxes and
 * the instrument list, and AcceptOtherChoices takes over the box's text or refuses it when empty.
 */
#include "CPosSyncSelectDlg.h"

#include <vector>

#include "InstrumentInfo.h"
#include "InstrumentManager.h"

CPosSyncSelectDlg::CPosSyncSelectDlg(const Services& services, InstrumentManager* instruments, KelvoPrompt& prompt)
    : CAccountPairSelectDlg(services, prompt), m_pInstruments(instruments) {}

void CPosSyncSelectDlg::OnInitDialog() {
  FillOperationAccounts();
  FillFundAccounts();
  m_instrumentList.ResetContent();
  if (m_pInstruments != nullptr) {
    std::vector<InstrumentInfo*> instruments;
    m_pInstruments->GetAllInstruments(instruments);
    for (const InstrumentInfo* instrument : instruments) {
      if (instrument->IsTrading == 0 || instrument->ProductClass == '9' || instrument->ProductClass == '3') continue;
      m_instrumentList.AddString(instrument->InstrumentID);
    }
  }
  Changed();
}

bool CPosSyncSelectDlg::AcceptOtherChoices() {
  // The text is copied on acceptance, so GetInstrument does not follow later edits of the box. It
  // is not looked up in the store.
  m_strInstrument = m_strInstrumentText;
  if (m_strInstrument.empty()) {
    Show(kNoInstrumentText);
    return false;
  }
  return true;
}
