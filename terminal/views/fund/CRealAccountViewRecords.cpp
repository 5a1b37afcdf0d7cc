// Cancel counts, trades and broker information of the fund accounts.
#include <cstring>

#include "AccountDetailView.h"
#include "ApplicationObjects.h"
#include "CKelvoReportColumn.h"
#include "CRealAccountView.h"
#include "CancelTimesInfo.h"
#include "FundCells.h"
#include "KVMonitorAccountRecords.h"
#include "KVMonitorTradingRecords.h"
#include "MainFrameServices.h"
#include "PostWndMessage.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RecordText.h"
#include "ReportCell.h"
#include "WndMessageIds.h"

using namespace FundGridColumns;

// Three kinds of incoming record are attached to the fund accounts they name: cancel counts,
// trades and broker information. Each handler turns the record's text fields into strings, looks
// for the account and stores the data there, and a record that matches no account changes nothing.
// Cancel counts are also passed on for the account-detail view and the broker name to its grid
// cell, while a trade is only stored.
void CRealAccountView::OnCancelTimes(const CancelTimesField& times) {
  RealAccount* account =
      m_ctx.accounts != nullptr ? m_ctx.accounts->GetRealAccount(RecordText(times.InvestorID).c_str(), "") : nullptr;
  if (account == nullptr) return;
  bool added = false;
  const CancelTimesInfo* info = AccountPaneParts::StoreCancelTimes(
      *account, account->accountId.c_str(), RecordText(times.InstrumentID).c_str(), times.Times, added);
  // Only the account-detail view showing this very account hears of it, of every count.
  const AccountDetailView* detail = GetAppAccountDetailView();
  AccountPaneParts::TellCancelTimes(m_ctx.frame, detail != nullptr && detail->GetShownRealAccount() == account, *info);
}

void CRealAccountView::OnRtnSubTrade(const TradeField& trade) {
  const std::string id = RecordText(trade.InvestorID);
  const std::string broker = RecordText(trade.BrokerID);
  // A trade is looked up by investor and broker together, whereas cancel counts pass an empty
  // broker id.
  RealAccount* account = m_ctx.accounts != nullptr ? m_ctx.accounts->GetRealAccount(id.c_str(), broker.c_str()) : nullptr;
  if (account == nullptr) {
    Log(1, "<Error> OnRtnSubTrade, haven't GetRealAccount![%s][%s]", id.c_str(), broker.c_str());
    return;
  }
  account->AddSubTrade(trade);
}

void CRealAccountView::OnRspQryRealBrokerInfo(const RealBrokerInfoField& broker) {
  const std::string id = RecordText(broker.AccountID);
  const std::string brokerId = RecordText(broker.BrokerID);
  const std::string text = RecordText(broker.Text24);
  const std::string name = RecordText(broker.BrokerName);
  Log(2, "<App> OnRspQryRealBrokerInfo [%s][%s][%s][%s]", id.c_str(), brokerId.c_str(), text.c_str(), name.c_str());
  if (m_ctx.accounts == nullptr) return;
  for (const auto& entry : m_ctx.accounts->GetAccounts()) {
    RealAccount* account = entry.second.get();
    Log(4, "<Debug> pRealAccount [%s]", account->accountId.c_str());
    // Both ids must match, so the same account number at another broker does not receive this
    // name.
    if (id != account->accountId.c_str() || brokerId != account->brokerId.c_str()) continue;
    // The account is updated whether or not the grid shows the name; the cell below is only its
    // display.
    account->brokerName = name.c_str();
    account->brokerText = text.c_str();
    Log(4, "<Debug> pRealAccount [%s]", name.c_str());
    Log(2, "<App> pRealAccount [%s][%s]", account->accountId.c_str(), name.c_str());
    CKelvoReportColumn* slot = m_slots[BrokerName];
    // The cell is written only if the column exists and is visible and the account already has a
    // row.
    if (slot != nullptr && slot->IsVisible() && account->viewRow != nullptr) {
      Log(4, "<Debug> pRealAccountinfo [%s][%s]", account->accountId.c_str(), name.c_str());
      FundCells::SetText(FundCells::CellOf(static_cast<ReportRow*>(account->viewRow), slot), name);
    }
    Log(4, "<Debug> pRealAccountinfo end");
    // The search ends at the first match, so one record changes at most one account.
    break;
  }
}
