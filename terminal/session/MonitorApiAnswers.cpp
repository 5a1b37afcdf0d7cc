// Answers and pushes of the risk server for the windows: the callbacks that
// copy their record to a window slot (mostly through the cache centre), to
// the check-order window or to the data manager.
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>

#include "DataManagerQueue.h"
#include "InvestorPosLimit.h"
#include "InvestorTradeLimit.h"
#include "Kelvo_AutoLock.h"
#include "Kelvo_Log.h"
#include "MonitorApi.h"
#include "OrderErrorRecords.h"
#include "PostWndMessage.h"
#include "PublicData.h"
#include "RecordText.h"
#include "SessionObjects.h"
#include "WndMessageIds.h"

namespace {

// Puts a copy of the record on the heap and hands its ownership to the payload. The callbacks get
// a plain pointer and a window reads the message later, so posting the pointer itself would tie
// the window to memory this class does not own.
template <class Record>
WndPayload Copy(const Record& record) {
  return WndPayload(std::make_unique<Record>(record));
}

// Looks at the first character alone, so the text has to be a non-null field. The callbacks below
// use it chiefly on BrokerID: an empty one marks an operation account, shown by the virtual
// account view, and a filled one marks a fund account, shown by the real account view.
bool IsEmpty(const char* text) { return text[0] == '\0'; }

// Check kinds the check-order window takes: every kind of a push, the open
// ones of a query.
bool IsPushedCheckKind(int32_t kind) { return kind >= -1 && kind <= 10; }
// Narrower than the push test: a record with CheckStatus 2 reaches the window when it is pushed,
// but not when it comes as a row of a query.
bool IsQueriedCheckKind(int32_t kind) { return kind == -1 || kind == 1 || kind == 3; }

}  // namespace

// Writes a line only if IsErrorRspInfo takes the info for an error, so callers may pass what they
// got, a successful answer included. It does not stop the callback: each caller decides for itself
// whether a failed answer is still posted.
void MonitorApi::LogRspError(const char* name, int requestId, const RspInfoField* info) {
  if (IsErrorRspInfo(info))
    m_pLog->Trace(1, "[0x%08x]<Error> %s, ErrorID=%d,ErrorMsg=%s", requestId, name, info->ErrorID,
                  RecordText(info->ErrorMsg).c_str());
}

// Posts straight to the window of the slot, for messages that do not go through the cache centre.
// The payload is taken by value, so this call owns the record until the post takes it over.
void MonitorApi::PostDirect(int slot, uint32_t message, intptr_t wParam, intptr_t lParam, WndPayload record) {
  const WndHandle wnd = GetWnd(slot);
  // Without a window the message is dropped, not kept for later. The record goes away with the
  // parameter, so callers have nothing to clean up and may call this for a window that is not
  // open.
  if (wnd == 0) return;
  // A failed post leaves the record with the payload, which frees it.
  PostWndMessage(wnd, message, wParam, lParam, record);
}

// The common course of a query answer: log it, post the row or the failure, then post the end. A
// message id of 0 means that the window has no message for that step, and the step is skipped. The
// caller looks up the window once, so the row and the end of one answer go to the same handle.
template <class Record>
void MonitorApi::Answer(const char* name, Record* record, RspInfoField* info, int requestId, bool isLast,
                        WndHandle wnd, uint32_t row, uint32_t error, uint32_t end) {
  // Shows whether a record came at all, not whether it was accepted: an answer with a record and
  // an error logs row:1 and still posts no row.
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> %s [row:%d][last:%d]", requestId, name, record != nullptr, isLast);
  LogRspError(name, requestId, info);
  // IsRow has to be false for a null record, because the copy below dereferences it.
  if (IsRow(record, info)) {
    if (row != 0) PostToWnd(wnd, row, 0, requestId, Copy(*record));
  } else if (error != 0) {
    // Reached by every answer without an accepted row, not just by errors. If neither record nor
    // info came, the window gets the failure message with an empty payload, so its handler has to
    // cope with a missing record.
    PostToWnd(wnd, error, 0, requestId, info != nullptr ? Copy(*info) : WndPayload());
  }
  // Independent of the branch above: a last answer that failed still ends the query, so the window
  // is not left waiting. It comes after the row, so the last row is posted ahead of the end.
  if (isLast && end != 0) PostToWnd(wnd, end, 0, requestId, WndPayload());
}

// A push has no info and no request id, so there is nothing to match. It is logged even when it
// cannot be shown, then sent to one of the two account views, chosen by BrokerID.
void MonitorApi::OnRtnCancelTimes(CancelTimesField* times) {
  if (times == nullptr) return;
  // The strings made by RecordText live until the end of the whole statement, which keeps the
  // c_str pointers valid during the call. Storing such a pointer in a variable first would leave
  // it dangling.
  m_pLog->Trace(3, "<App> <Rtn> CancelTimes [%s][%s][%s][%d]", RecordText(times->InvestorID).c_str(),
                RecordText(times->BrokerID).c_str(), RecordText(times->InstrumentID).c_str(), times->Times);
  if (!IsAllWindowsReady()) return;
  // Both account views have to be registered, although the push goes to one of them. With one view
  // missing, the push for the other is dropped too.
  if (GetWnd(SlotVirtualAccountView) == 0 || GetWnd(SlotRealAccountView) == 0) {
    m_pLog->Trace(2, "<Warn> wnd is null");
    return;
  }
  PostToSlot(IsEmpty(times->BrokerID) ? SlotVirtualAccountView : SlotRealAccountView, UM_RtnCancelTimes, 0, 0,
             Copy(*times));
}

// Goes to the virtual account view whatever the record holds, so that view alone is tested here.
void MonitorApi::OnRtnMarketRisk(MarketRiskField* risk) {
  if (risk == nullptr) return;
  m_pLog->Trace(3, "<App> <Rtn> MarketRisk [%s][%c]", RecordText(risk->InstrumentID).c_str(), risk->MarketRiskType);
  if (!IsAllWindowsReady()) return;
  if (GetWnd(SlotVirtualAccountView) == 0) {
    m_pLog->Trace(2, "<Warn> wnd is null");
    return;
  }
  PostToSlot(SlotVirtualAccountView, UM_RtnMarketRisk, 0, 0, Copy(*risk));
}

// Brings one account's money to its view. Money that was pushed earlier and is still waiting is
// sent first, under the same lock as the answer, so an older value cannot overwrite the queried
// one.
void MonitorApi::OnRspQryInvestorMoney(InvestorMoneyField* money, RspInfoField* info, int requestId, bool isLast) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> InvestorMoney [%s][%s][last:%d]", requestId,
                money ? RecordText(money->BrokerID).c_str() : "", money ? RecordText(money->AccountID).c_str() : "",
                isLast);
  LogRspError("OnRspQryInvestorMoney", requestId, info);
  if (!IsRow(money, info)) {
    // The failure goes to the real account view for either kind of account. The record may be null
    // on this path, so its BrokerID must not be read here.
    if (info != nullptr) PostToSlot(SlotRealAccountView, UM_RspQryInvestorMoneyError, 0, requestId, Copy(*info));
    return;
  }
  if (GetWnd(SlotVirtualAccountView) == 0 || GetWnd(SlotRealAccountView) == 0) {
    m_pLog->Trace(2, "<Warn> wnd is null");
    return;
  }
  // Money pushed before the answer is older than it: it goes first, and no
  // batch comes between them.
  Kelvo_AutoLock hold(&m_lock);
  if (IsEmpty(money->BrokerID)) {
    SendVirtualMoney();
    // The data manager gets the money of operation accounts only; the branch for fund accounts
    // posts to the window alone. A missing data manager queue is skipped, and the window still
    // gets its copy.
    if (DataManagerQueueHandle dataManager = GetAppDataManagerQueue()) dataManager->SendRspQryMon(*money);
    PostToSlot(SlotVirtualAccountView, UM_RspQryInvestorMoney, 0, requestId, Copy(*money));
  } else {
    SendRealMoney();
    PostToSlot(SlotRealAccountView, UM_RspQryInvestorMoney, 0, requestId, Copy(*money));
  }
}

// Serves three queries that share one callback, told apart by request id: all operation accounts,
// all fund accounts, and one account. The first two gather their rows in a list and hand it over
// whole with the last answer; the third passes each row on at once.
void MonitorApi::OnRspQryInvestorPosition(InvestorPositionField* position, RspInfoField* info, int requestId,
                                          bool isLast) {
  std::string key;
  // Investor and broker joined without a separator form the key under which a single-account
  // request is looked up: investor A1 with broker B2 gives A1B2. For an operation account the
  // broker part is empty and the key is the investor alone.
  if (position != nullptr) key = RecordText(position->InvestorID) + RecordText(position->BrokerID);
  const int allVirtual = GetAllVirtualPositionRequestId();
  const int allReal = GetAllRealPositionRequestId();
  const int account = position != nullptr ? GetAccountPositionRequestId(key) : 0;
  // A stored id of 0 stands for no such request. Without that test an answer with request id 0
  // would count as part of a query that was not sent.
  const bool isAllVirtual = allVirtual != 0 && requestId == allVirtual;
  const bool isAllReal = allReal != 0 && requestId == allReal;
  // An answer that belongs to none of the three current requests is dropped before it touches a
  // list. If all operation accounts were asked for as request 7 and then again as 9, a late row of
  // 7 ends here once 9 is the stored id.
  if (!isAllVirtual && !isAllReal && (account == 0 || requestId != account)) {
    m_pLog->Trace(2, "<Warn> OnRspQryInvestorPosition RequestID inequality");
    return;
  }
  LogRspError("OnRspQryInvestorPosition", requestId, info);
  // Taken once and used by all three branches. An answer that is not a row can still be the last
  // one, so each branch tests the row and the end separately.
  const bool row = IsRow(position, info);
  if (row)
    m_pLog->Trace(3,
                  "<App> [0x%08x]<Rsp> InvestorPosition [%s][BK:%s][%s][Direction:%c][Volume:%d][TodayVol:%d]"
                  "[Margin:%.2lf][priceByvol:%.2lf][price:%.2lf][HedgeFlag='%c'][FrozenVolume = %d]"
                  "[EntryType ='%d'][TASPOS:%d]",
                  requestId, RecordText(position->InvestorID).c_str(), RecordText(position->BrokerID).c_str(),
                  RecordText(position->InstrumentID).c_str(), position->Direction, position->Volume,
                  position->todayvol, position->Margin, position->priceByVol, position->price, position->HedgeFlag,
                  position->FrozenVolume, position->EntryType, position->TASPOS);

  if (isAllVirtual) {
    if (row) {
      const bool registered = GetWnd(SlotVirtualAccountView) != 0;
      if (!registered) m_pLog->Trace(2, "<Warn> virtualwnd is null");
      // Called for each row, also when the view is missing. The list can therefore exist and be
      // empty at the end, and it is then handed over empty.
      TakeQueryList(m_virtualQueryPositions, m_nVirtualQueryListRequestId, requestId);
      m_bVirtualQueryRunning = true;
      // Rows with a broker are left out of this list, since it holds operation accounts. Without a
      // registered view nothing is gathered, yet the query still runs to its end.
      if (IsEmpty(position->BrokerID) && registered) {
        m_virtualQueryPositions->push_back(*position);
        m_pLog->Trace(4, "<Debug> push_back InstrumentInfo [%s][%s]", RecordText(position->InvestorID).c_str(),
                      RecordText(position->InstrumentID).c_str());
      }
    }
    // Until the last answer the rows only pile up in the list; the data manager sees none of them
    // before then.
    if (!isLast) return;
    // The last answer may come without a row, and then TakeQueryList has not run for it. A list
    // left from an earlier request would otherwise be sent as the result of this one.
    DropForeignQueryList(m_virtualQueryPositions, m_nVirtualQueryListRequestId, requestId);
    {
      // Positions pushed before the answer are older than it: they go first,
      // and no batch comes between them and the list.
      Kelvo_AutoLock hold(&m_lock);
      SendVirtualPositions(PositionBatchLimit(), true);
      DataManagerQueueHandle dataManager = GetAppDataManagerQueue();
      // With no row in the whole answer there is no list, and only the finish below tells the data
      // manager that the query is over.
      if (m_virtualQueryPositions && dataManager) dataManager->RspQryposToQueue(*m_virtualQueryPositions);
    }
    // Done after the hand-over, and also when there was no data manager to take the list, so the
    // next query starts without old rows.
    m_virtualQueryPositions.reset();
    m_bVirtualQueryRunning = false;
    m_pLog->Trace(3, "<App> OnRspQryInvestorPosition Virtual finish");
    DataManagerQueueHandle dataManager = GetAppDataManagerQueue();
    // Queued after the list, so that the finish follows the positions it closes.
    if (dataManager) dataManager->RspQryPosFinToQueue();
    return;
  }

  if (isAllReal) {
    if (row) {
      const bool registered = GetWnd(SlotRealAccountView) != 0;
      if (!registered) m_pLog->Trace(2, "<Warn> realwnd is null");
      TakeQueryList(m_realQueryPositions, m_nRealQueryListRequestId, requestId);
      m_bRealQueryRunning = true;
      // Unlike the list of operation accounts, this one takes the row without looking at BrokerID:
      // the request id alone decides that it belongs here.
      if (registered) {
        m_realQueryPositions->push_back(*position);
        m_pLog->Trace(4, "<Debug> push_back InstrumentInfo [%s][%s]", RecordText(position->InvestorID).c_str(),
                      RecordText(position->InstrumentID).c_str());
      }
    }
    if (!isLast) return;
    DropForeignQueryList(m_realQueryPositions, m_nRealQueryListRequestId, requestId);
    m_bRealQueryRunning = false;
    {
      // As for operation accounts: what was pushed before, then the list.
      Kelvo_AutoLock hold(&m_lock);
      SendRealPositions(PositionBatchLimit(), true);
      if (m_realQueryPositions) {
        // The data manager has to come first: the post on the next statement moves the list away,
        // and dereferencing it afterwards would be reading through a null pointer.
        if (DataManagerQueueHandle dataManager = GetAppDataManagerQueue())
          dataManager->RspQryRealPosToQueue(*m_realQueryPositions);
        // The window becomes the owner of the whole list, so no second copy is made of what can be
        // many rows. The request id is 0 here, while the finish message below carries the real
        // one.
        PostToSlot(SlotRealAccountView, UM_RspQryRealPositions, 0, 0, WndPayload(std::move(m_realQueryPositions)));
        m_realQueryPositions.reset();
      }
    }
    m_pLog->Trace(3, "<App> OnRspQryInvestorPosition Real finish");
    DataManagerQueueHandle dataManager = GetAppDataManagerQueue();
    if (dataManager) dataManager->RspQryRealPosFinToQueue();
    PostToSlot(SlotRealAccountView, UM_RspQryRealPositionsFinish, 0, requestId);
    // Cleared as the last step, after the list and both finishes have been passed on, so whoever
    // waits for this flag does not start while this callback is still handing over. The public
    // data may be absent.
    if (m_pPublicData != nullptr) m_pPublicData->FundPositionQueryRunning = false;
    return;
  }

  // One account.
  if (row) {
    m_pLog->Trace(3,
                  "<App> [0x%08x]<Rsp> InvestorPosition [%s][BK:%s][%s][Direction:%c][Volume:%d][TodayVol:%d]"
                  "[Margin:%.2lf][priceByvol:%.2lf][price:%.2lf][HedgeFlag='%c'][FrozenVolume = %d]"
                  "[EntryType ='%c']",
                  requestId, RecordText(position->InvestorID).c_str(), RecordText(position->BrokerID).c_str(),
                  RecordText(position->InstrumentID).c_str(), position->Direction, position->Volume,
                  position->todayvol, position->Margin, position->priceByVol, position->price, position->HedgeFlag,
                  position->FrozenVolume, static_cast<char>(position->EntryType));
    // Both views are looked up and reported before the row is sent on, so the log shows a missing
    // view even when the row at hand does not need it.
    const bool virtualRegistered = GetWnd(SlotVirtualAccountView) != 0;
    const bool realRegistered = GetWnd(SlotRealAccountView) != 0;
    if (!virtualRegistered) m_pLog->Trace(2, "<Warn> virtualwnd is null");
    if (!realRegistered) m_pLog->Trace(2, "<Warn> realwnd is null");
    DataManagerQueueHandle dataManager = GetAppDataManagerQueue();
    if (IsEmpty(position->BrokerID) && virtualRegistered) {
      // A row of an operation account goes to the data manager alone; no window message is posted
      // for it here.
      if (dataManager) dataManager->RspSinglePosToQueue(*position);
    } else if (realRegistered) {
      if (dataManager) dataManager->RspSingleRealPosToQueue(*position);
      // The same message as for the list of all fund accounts, but with another payload: a single
      // position and the request id, where the list comes with id 0. A change to either form has
      // to keep the receiver able to tell them apart.
      PostToSlot(SlotRealAccountView, UM_RspQryRealPositions, 0, requestId, Copy(*position));
    }
  }
  // From here on the query is over. The last answer does not say by itself which kind of account
  // was asked for, so the finish is given for both kinds: to the data manager twice and to the
  // real account view once.
  if (!isLast) return;
  m_pLog->Trace(3, "<App> OnRspQryInvestorPosition finish");
  DataManagerQueueHandle dataManager = GetAppDataManagerQueue();
  if (dataManager) dataManager->RspQryPosFinToQueue();
  PostToSlot(SlotRealAccountView, UM_RspQryRealPositionsFinish, 0, requestId);
  if (dataManager) dataManager->RspQryRealPosFinToQueue();
}

// Makes sure the list belongs to this request before a row is added. With a list of request 7 and
// a row of request 9, the old list is dropped and a new one is made under 9; the next row of 9
// finds that list and keeps it.
void MonitorApi::TakeQueryList(std::unique_ptr<PositionQueryList>& list, int& listRequestId, int requestId) {
  DropForeignQueryList(list, listRequestId, requestId);
  if (list) return;
  list = std::make_unique<PositionQueryList>();
  listRequestId = requestId;
}

// Does nothing without a list, so the stored id matters only while a list exists. The id itself is
// left as it is; TakeQueryList writes it anew with the next list.
void MonitorApi::DropForeignQueryList(std::unique_ptr<PositionQueryList>& list, int listRequestId, int requestId) {
  if (list && listRequestId != requestId) list.reset();
}

// Gives up both gatherings, half-filled lists included, and marks neither query as running. The
// stored list ids may stay, since DropForeignQueryList compares them only when there is a list.
void MonitorApi::DropQueryLists() {
  m_virtualQueryPositions.reset();
  m_realQueryPositions.reset();
  m_bVirtualQueryRunning = false;
  m_bRealQueryRunning = false;
}

// Rows go to the view of their kind of account, and here only that view has to exist. The end of
// the query is written to the log; no finish message is posted.
void MonitorApi::OnRspQryCancelTimes(CancelTimesField* times, RspInfoField* info, int requestId, bool isLast) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> QryCancelTimes [%s][%s][last:%d]", requestId,
                times ? RecordText(times->InvestorID).c_str() : "", times ? RecordText(times->BrokerID).c_str() : "",
                isLast);
  LogRspError("OnRspQryCancelTimes", requestId, info);
  if (IsRow(times, info)) {
    const bool real = !IsEmpty(times->BrokerID);
    const int slot = real ? SlotRealAccountView : SlotVirtualAccountView;
    if (GetWnd(slot) == 0)
      m_pLog->Trace(2, real ? "<Warn> realwnd is null" : "<Warn> virtualwnd is null");
    else
      PostToSlot(slot, UM_RspQryCancelTimes, 0, requestId, Copy(*times));
  }
  if (isLast) m_pLog->Trace(3, "<App> OnRspQryCancelTimes finish");
}

void MonitorApi::OnRspQryInstrument(InstrumentField* instrument, RspInfoField* info, int requestId, bool isLast) {
  Answer("OnRspQryInstrument", instrument, info, requestId, isLast, GetWnd(SlotQryInfoDlg), UM_RspQryInstrument,
         UM_RspQryInstrumentFail, UM_RspQryInstrumentFinish);
}

// The failure id is 0, so a refused query shows in the log and the window sees just the end.
void MonitorApi::OnRspQryPositionLimit(PositionLimitField* limit, RspInfoField* info, int requestId, bool isLast) {
  Answer("OnRspQryPositionLimit", limit, info, requestId, isLast, GetWnd(SlotQryInfoDlg), UM_RspQryPositionLimit, 0,
         UM_RspQryPositionLimitFinish);
}

void MonitorApi::OnRspQryCancelLimit(CancelLimitField* limit, RspInfoField* info, int requestId, bool isLast) {
  Answer("OnRspQryCancelLimit", limit, info, requestId, isLast, GetWnd(SlotQryInfoDlg), UM_RspQryCancelLimit,
         UM_RspQryCancelLimitFail, UM_RspQryCancelLimitFinish);
}

void MonitorApi::OnRspQryInvestor(InvestorField* investor, RspInfoField* info, int requestId, bool isLast) {
  Answer("OnRspQryInvestor", investor, info, requestId, isLast, GetWnd(SlotQryInfoDlg), UM_RspQryInvestor, 0,
         UM_RspQryInvestorFinish);
  // The main frame gets its own copies, without a second log line.
  if (IsRow(investor, info)) PostToSlot(SlotMainFrame, UM_RspQryInvestor, 0, requestId, Copy(*investor));
  if (isLast) PostToSlot(SlotMainFrame, UM_RspQryInvestorFinish, 0, requestId);
}

void MonitorApi::OnRspQryRealBrokerInfo(RealBrokerInfoField* broker, RspInfoField* info, int requestId,
                                        bool isLast) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> RealBrokerInfo [%s][%s][last:%d]", requestId,
                broker ? RecordText(broker->AccountID).c_str() : "", broker ? RecordText(broker->BrokerID).c_str() : "",
                isLast);
  LogRspError("OnRspQryRealBrokerInfo", requestId, info);
  if (!IsRow(broker, info)) return;
  if (GetWnd(SlotRealAccountView) == 0) {
    m_pLog->Trace(3, "<APP><Rsp> OnRspQryRealBrokerInfo m_RealAccountWnd is null");
    return;
  }
  PostToSlot(SlotRealAccountView, UM_RspQryRealBrokerInfo, 0, requestId, Copy(*broker));
}

// Writes to the log and posts nothing. An error takes precedence over the record, so an account
// that comes with an error is not listed.
void MonitorApi::OnRspQryMonitorAccounts(MonitorAccountField* account, RspInfoField* info, int requestId,
                                         bool isLast) {
  if (IsErrorRspInfo(info))
    m_pLog->Trace(1, "[0x%08x]<Error> OnRspQryMonitorAccounts, ErrorID=%d,ErrorMsg=%s", requestId, info->ErrorID,
                  RecordText(info->ErrorMsg).c_str());
  else if (account != nullptr)
    m_pLog->Trace(3, "<App> [0x%08x]<Rsp> QryMonitorAccounts [%s]", requestId, RecordText(account->AccountID).c_str());
  if (isLast && GetWnd(SlotQryInfoDlg) != 0) m_pLog->Trace(3, "<App> OnRspQryMonitorAccounts finish");
}

void MonitorApi::OnRspQryAccountGlobleConfig(AccountGlobleConfigField* config, RspInfoField* info, int requestId,
                                             bool isLast) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> AccountGlobleConfig [%s][last:%d]", requestId,
                config ? RecordText(config->Account).c_str() : "", isLast);
  LogRspError("OnRspQryAccountGlobleConfig", requestId, info);
  // Read once, so that the row, the failure and the end of this answer all go to the same handle
  // even if the slot changes in between.
  const WndHandle wnd = GetWnd(SlotQryInfoDlg);
  if (IsRow(config, info)) {
    if (wnd == 0)
      m_pLog->Trace(1, "<Error> qry wnd is null");
    else
      PostToWnd(wnd, UM_RspQryAccountGlobleConfig, 0, requestId, Copy(*config));
  } else {
    // With the request id, which the query dialog matches as it matches the rows.
    PostToWnd(wnd, UM_RspQryAccountGlobleConfigFail, 0, requestId, info != nullptr ? Copy(*info) : WndPayload());
  }
  if (isLast) PostToWnd(wnd, UM_RspQryAccountGlobleConfigFinish, 0, requestId, WndPayload());
}

void MonitorApi::OnRspOffsetOrder(ClosePositionField* order, RspInfoField* info, int requestId, bool /*isLast*/) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> OffsetOrder [%s][%s]", requestId,
                order ? RecordText(order->AccountID).c_str() : "", order ? RecordText(order->InstrumentID).c_str() : "");
  LogRspError("OnRspOffsetOrder", requestId, info);
  // Runs before the record and info are tested, so the open request is dealt with for every
  // answer, also for one that brings neither.
  SetOpen<ClosePositionField>(m_openCloses, requestId, nullptr);
  // Needs both record and info but passes on the record alone. What went wrong stands in the log
  // line above, not in the message.
  if (order != nullptr && info != nullptr) PostToSlot(SlotOrderInfoView, UM_RtnOffsetOrder, 0, 0, Copy(*order));
}

void MonitorApi::OnRspQryOrder(OrderField* order, RspInfoField* info, int requestId, bool isLast) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> QryOrder [%s][%s][last:%d]", requestId,
                order ? RecordText(order->InvestorID).c_str() : "", order ? RecordText(order->InstrumentID).c_str() : "",
                isLast);
  // An answer with ErrorID -2 is left out of the error log. This concerns the log only: whether
  // the record is posted is decided below as for any other answer.
  if (info != nullptr && info->ErrorID != -2) LogRspError("OnRspQryOrder", requestId, info);
  // A record without an instrument is not an order to show, so it is skipped. The finish is still
  // posted if that record was the last.
  if (IsRow(order, info) && !IsEmpty(order->InstrumentID))
    PostToSlot(SlotAccountOrderView, UM_RspQryOrder, 0, requestId, Copy(*order));
  if (isLast) PostToSlot(SlotAccountOrderView, UM_RspQryOrderFinish, 0, requestId);
}

// Does two separate things: it settles the open inserts that this order answers, and it shows the
// order in the main frame. The first happens even when the windows are not ready, or the inserts
// would stay open.
void MonitorApi::OnRtnOrder(OrderField* order) {
  if (order == nullptr) return;
  m_pLog->Trace(3, "<App> <Rtn> Order [%s][%s][%s]", RecordText(order->InvestorID).c_str(),
                RecordText(order->InstrumentID).c_str(), RecordText(order->OrderRef).c_str());
  {
    // The order's push answers its insert: by the request id it carries, or by its reference.
    std::lock_guard<std::mutex> hold(m_openRequestLock);
    const std::string account = RecordText(order->InvestorID);
    const std::string broker = RecordText(order->BrokerID);
    const std::string reference = RecordText(order->OrderRef);
    for (auto open = m_openOrders.begin(); open != m_openOrders.end();) {
      const InputOrderField& sent = open->second;
      // An empty reference must not match, or it would fit each open insert of the account that
      // also has none. A reference is compared together with investor and broker, since two
      // accounts can use the same one: reference 12 of one investor leaves reference 12 of another
      // open.
      const bool same = open->first == order->RequestID ||
                        (!reference.empty() && RecordText(sent.OrderRef) == reference &&
                         RecordText(sent.InvestorID) == account && RecordText(sent.BrokerID) == broker);
      // The iterator returned by erase continues the walk, because the erased one is no longer
      // valid. The loop goes on after a match, so one push can settle several entries: one by
      // request id and another by reference.
      open = same ? m_openOrders.erase(open) : std::next(open);
    }
  }
  if (IsAllWindowsReady()) PostToSlot(SlotMainFrame, UM_RtnOrder, 0, 0, Copy(*order));
}

void MonitorApi::OnRtnTrade(TradeField* trade) {
  if (trade == nullptr) return;
  m_pLog->Trace(3, "<App> <Rtn> Trade [%s][%s][%s][%s]", RecordText(trade->BrokerID).c_str(),
                RecordText(trade->InvestorID).c_str(), RecordText(trade->InstrumentID).c_str(),
                RecordText(trade->TradeID).c_str());
  // Trades of operation accounts, those without a broker, end with the log line.
  if (IsAllWindowsReady() && !IsEmpty(trade->BrokerID))
    PostToSlot(SlotRealAccountView, UM_RtnSubTrade, 0, 0, Copy(*trade));
}

// Sorts the notices by kind. A, B and C go to the message view, 0 and 1 to the account view chosen
// by the broker, and the rest to the virtual account view. The first two groups are held while the
// windows are not ready; PostRealRiskNotice and PostVirtualRiskNotice send them later.
void MonitorApi::OnRtnRiskNotice(RiskNoticeField* notice) {
  if (notice == nullptr) return;
  m_pLog->Trace(3, "<App> <Rtn> risk notice [%s][%c][%s][%s]", RecordText(notice->AccountID).c_str(), notice->Kind,
                RecordText(notice->Message).c_str(), RecordText(notice->Time).c_str());
  const bool fund = !IsEmpty(notice->BrokerID);
  switch (notice->Kind) {
    case 'A':
    case 'B':
    case 'C': {
      // The lock covers the readiness test together with the post or the hold. Without it a notice
      // could find the windows not ready, be overtaken by the sending of the held ones, and then
      // be added to a list that has already been emptied.
      std::lock_guard<std::mutex> hold(m_noticeLock);
      if (IsAllWindowsReady()) {
        PostToSlot(SlotMessageView, UM_RtnRiskNotice, 0, 0, Copy(*notice));
      } else {
        m_pLog->Trace(2, "[Warn] messagewnd is null");
        m_heldMessageNotices.push_back(*notice);
      }
      return;
    }
    case '0':
    case '1': {
      std::lock_guard<std::mutex> hold(m_noticeLock);
      if (IsAllWindowsReady())
        PostToSlot(fund ? SlotRealAccountView : SlotVirtualAccountView, UM_AccountRiskNotice, 0, 0, Copy(*notice));
      else
        (fund ? m_heldRealNotices : m_heldVirtualNotices).push_back(*notice);
      return;
    }
    default:
      // These kinds are not held: before the windows are ready they are lost apart from the log
      // line, and so are those that carry a broker, at any time.
      if (!fund && IsAllWindowsReady()) PostToSlot(SlotVirtualAccountView, UM_RtnVirRiskNotice, 0, 0, Copy(*notice));
      return;
  }
}

// Sends what was held for the real account view and also for the message view, each in the order
// of arrival. It does not test readiness itself, so it has to be called when these windows can
// take messages; the lists are emptied whether or not the posts arrive.
void MonitorApi::PostRealRiskNotice() {
  std::lock_guard<std::mutex> hold(m_noticeLock);
  for (const RiskNoticeField& notice : m_heldRealNotices) {
    m_pLog->Trace(4, "<Debug> [post] PostRealRiskNotice. [%s][%s]", RecordText(notice.AccountID).c_str(),
                  RecordText(notice.Message).c_str());
    PostToSlot(SlotRealAccountView, UM_AccountRiskNotice, 0, 0, Copy(notice));
  }
  m_heldRealNotices.clear();
  for (const RiskNoticeField& notice : m_heldMessageNotices)
    PostToSlot(SlotMessageView, UM_RtnRiskNotice, 0, 0, Copy(notice));
  m_heldMessageNotices.clear();
}

// The counterpart for operation accounts. The lock is kept through the loop, so a notice of a held
// kind that arrives meanwhile waits and is posted after the older ones.
void MonitorApi::PostVirtualRiskNotice() {
  std::lock_guard<std::mutex> hold(m_noticeLock);
  for (const RiskNoticeField& notice : m_heldVirtualNotices) {
    m_pLog->Trace(4, "<Debug> [post] PostVirtualRiskNotice.[%s]", RecordText(notice.Message).c_str());
    PostToSlot(SlotVirtualAccountView, UM_AccountRiskNotice, 0, 0, Copy(notice));
  }
  m_heldVirtualNotices.clear();
}

void MonitorApi::OnRspOrderInsert(InputOrderField* order, RspInfoField* info, int requestId, bool /*isLast*/) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> OrderInsert [%s][%s]", requestId,
                order ? RecordText(order->InvestorID).c_str() : "", order ? RecordText(order->InstrumentID).c_str() : "");
  LogRspError("OnRspOrderInsert", requestId, info);
  // As with the close orders, this comes before the null tests, so an answer without record or
  // info is not passed over.
  SetOpen<InputOrderField>(m_openOrders, requestId, nullptr);
  if (order == nullptr || info == nullptr) return;
  // Order and info travel in one record, because the window needs both and a payload holds a
  // single object. The presence of the info decides, not its ErrorID.
  PostToSlot(SlotOrderInfoView, UM_RspOrderInsert, 0, 0,
             WndPayload(std::make_unique<OrderInsertError>(OrderInsertError{*order, *info})));
}

// The same path as for an insert, with the cancel request and its info joined in one record, but
// no open request is touched here.
void MonitorApi::OnRspOrderAction(InputOrderActionField* action, RspInfoField* info, int requestId, bool /*isLast*/) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> OrderAction [%s][%s]", requestId,
                action ? RecordText(action->InvestorID).c_str() : "", action ? RecordText(action->OrderRef).c_str() : "");
  LogRspError("OnRspOrderAction", requestId, info);
  if (action == nullptr || info == nullptr) return;
  PostToSlot(SlotOrderInfoView, UM_RspOrderAction, 0, 0,
             WndPayload(std::make_unique<OrderActionError>(OrderActionError{*action, *info})));
}

void MonitorApi::OnRspQryInvestorPositionDetail(InvestorPositionDetailField* detail, RspInfoField* info,
                                                int requestId, bool isLast) {
  Answer("OnRspQryInvestorPositionDetail", detail, info, requestId, isLast, GetWnd(SlotPosDetailView),
         UM_RspQryInvestorPositionDetail, 0, UM_RspQryInvestorPositionDetailFinish);
}

void MonitorApi::OnRspQryMonitorMsg(RiskNoticeField* notice, RspInfoField* info, int requestId, bool isLast) {
  // The last message is only the end: its record is not posted.
  Answer("OnRspQryMonitorMsg", isLast ? static_cast<RiskNoticeField*>(nullptr) : notice, info, requestId, isLast,
         GetWnd(SlotMessageView), UM_RspQryMonitorMsg, 0, UM_RspQryMonitorMsgFinish);
}

// A trade without an instrument is turned into a null row before Answer sees it. It is then logged
// as row:0 and not posted, while the end of the query still goes out if it was the last.
void MonitorApi::OnRspQryTrade(TradeField* trade, RspInfoField* info, int requestId, bool isLast) {
  TradeField* row = trade != nullptr && !IsEmpty(trade->InstrumentID) ? trade : nullptr;
  Answer("OnRspQryTrade", row, info, requestId, isLast, GetWnd(SlotTradeDetailView), UM_RspQryTrade, 0,
         UM_RspQryTradeFinish);
}

void MonitorApi::OnRspQryAccountGroup(AccountGroupField* group, RspInfoField* info, int requestId, bool isLast) {
  Answer("OnRspQryAccountGroup", group, info, requestId, isLast, GetWnd(SlotQryInfoDlg), UM_RspQryAccountGroup, 0,
         UM_RspQryAccountGroupFinish);
}

void MonitorApi::OnRspQryAccountStatus(AccountStatusField* status, RspInfoField* info, int requestId, bool isLast) {
  Answer("OnRspQryAccountStatus", status, info, requestId, isLast, GetWnd(SlotQryInfoDlg), UM_RspQryAccountStatus,
         0, UM_RspQryAccountStatusFinish);
}

void MonitorApi::OnRtnAccountStatus(AccountStatusField* status) {
  if (status == nullptr) return;
  m_pLog->Trace(3, "<App> <Rtn> AccountStatus [%s][%s][%c]", RecordText(status->InvestorID).c_str(),
                RecordText(status->BrokerID).c_str(), status->Status);
  if (!IsAllWindowsReady()) return;
  PostToSlot(IsEmpty(status->BrokerID) ? SlotVirtualAccountView : SlotRealAccountView, UM_RtnAccountStatus, 0, 0,
             Copy(*status));
}

void MonitorApi::OnRspUpdAccountStatus(AccountStatusField* status, RspInfoField* info, int requestId) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> UpdAccountStatus [%s][%s]", requestId,
                status ? RecordText(status->InvestorID).c_str() : "", status ? RecordText(status->BrokerID).c_str() : "");
  LogRspError("OnRspUpdAccountStatus", requestId, info);
  if (!IsRow(status, info)) return;
  PostToSlot(IsEmpty(status->BrokerID) ? SlotVirtualAccountView : SlotRealAccountView, UM_RspUpdAccountStatus, 0, 0,
             Copy(*status));
}

void MonitorApi::OnRspQryAccountAmount(AccountAmountField* amount, RspInfoField* info, int requestId, bool isLast) {
  // Request id -1 marks an amount that no query asked for. It goes to the data manager and the
  // virtual account view and leaves out Answer, so the query dialog gets neither a row nor an end
  // it did not wait for. With a broker in the record, the normal path is taken even for -1.
  if (amount != nullptr && requestId == -1 && IsEmpty(amount->BrokerID)) {
    // An operation account's amount sent outside any query.
    m_pLog->Trace(3, "<App> [0x%08x]<Rsp> %s [row:1][last:%d]", requestId, "OnRspQryAccountAmount", isLast);
    if (DataManagerQueueHandle dataManager = GetAppDataManagerQueue()) dataManager->RtnAmoToQueue(*amount);
    PostToSlot(SlotVirtualAccountView, UM_RspQryVirAccountAmount, 0, -1, Copy(*amount));
    return;
  }
  Answer("OnRspQryAccountAmount", amount, info, requestId, isLast, GetWnd(SlotQryInfoDlg), UM_RspQryAccountAmount, 0,
         UM_RspQryAccountAmountFinish);
}

// Uses the check-order window's own handle rather than a slot, and does not wait for the other
// windows to be ready. A kind outside -1 to 10, such as 11, is logged and goes no further.
void MonitorApi::OnReqCheckOrder(CheckOrderField* order) {
  if (order == nullptr) return;
  m_pLog->Trace(3, "<App> <Rtn> CheckOrder [%s][%s][%s][%d]", RecordText(order->InvestorID).c_str(),
                RecordText(order->InstrumentID).c_str(), RecordText(order->OrderRef).c_str(), order->CheckStatus);
  if (IsPushedCheckKind(order->CheckStatus)) PostToWnd(m_hCheckOrderWnd, UM_RtnCheckOrder, 0, 0, Copy(*order));
}

void MonitorApi::OnRspQryCheckOrder(CheckOrderField* order, RspInfoField* info, int requestId, bool isLast) {
  if (info != nullptr) m_pLog->Trace(3, "<APP> OnRspQryCheckOrder [%d-%s]", info->ErrorID, RecordText(info->ErrorMsg).c_str());
  if (IsRow(order, info)) {
    m_pLog->Trace(3, "<App> [0x%08x]<Rsp> QryCheckOrder [%s][%s][%d]", requestId,
                  RecordText(order->InvestorID).c_str(), RecordText(order->OrderRef).c_str(), order->CheckStatus);
    // The filter concerns the row alone. A query whose rows are all of other kinds still ends with
    // its finish message, so the window sees an empty result.
    if (IsQueriedCheckKind(order->CheckStatus))
      PostToWnd(m_hCheckOrderWnd, UM_RspQryCheckOrder, 0, requestId, Copy(*order));
  }
  if (isLast) {
    PostToWnd(m_hCheckOrderWnd, UM_RspQryCheckOrderFinish, 0, requestId, WndPayload());
    m_pLog->Trace(3, "<APP> OnRspQryCheckOrder Finish");
  }
}

void MonitorApi::OnRspQryRiskValue(RiskValueField* value, RspInfoField* info, int requestId, bool isLast) {
  // Rows of other account types become null and are logged as row:0. Both the failure and the end
  // id are 0 in this call, so the window gets nothing but accepted rows.
  RiskValueField* row = value != nullptr && value->AccountType == '0' ? value : nullptr;
  Answer("OnRspQryRiskValue", row, info, requestId, isLast, GetWnd(SlotVirtualAccountView), UM_RspQryRiskValue, 0, 0);
}

// Account type 0 belongs to the data manager, the others to the real group view. The last record
// goes out solely as the finish, not as a row before it, so the receiver has to take its content
// from there. For the finish the view is served by type 2 only, and a null record ends nothing.
void MonitorApi::OnRspQryNetValue2RiskPlan(NetValue2RiskPlanField* band, RspInfoField* /*info*/, int requestId,
                                           bool isLast) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> NetValue2RiskPlan [%s][%c][last:%d]", requestId,
                band ? RecordText(band->InvestorID).c_str() : "", band ? band->AccountType : ' ', isLast);
  if (band == nullptr) return;
  DataManagerQueueHandle dataManager = GetAppDataManagerQueue();
  if (!isLast) {
    if (band->AccountType == '0') {
      if (dataManager) dataManager->RspNet2PlanToQueue(*band);
    } else {
      PostToSlot(SlotRealGroupView, UM_RspQryNetValue2RiskPlan, 0, 0, Copy(*band));
    }
  } else if (band->AccountType == '2') {
    PostToSlot(SlotRealGroupView, UM_RspQryNetValue2RiskPlanFinish, 0, 0, Copy(*band));
  } else if (band->AccountType == '0') {
    if (dataManager) dataManager->RspNet2PlanFinToQueue(*band);
  }
}

// The answer is written to the log and not passed to a window or the data manager.
void MonitorApi::OnRspQryAllRiskPlan(RiskPlanSummaryField* plan, RspInfoField* info, int requestId, bool isLast) {
  LogRspError("OnRspQryAllRiskPlan", requestId, info);
  if (plan != nullptr)
    m_pLog->Trace(3, "<App> [0x%08x]<Rsp> QryAllRiskPlan [InvestorID:%s][%d][%s]", requestId,
                  RecordText(plan->InvestorID).c_str(), plan->RiskPlanId, RecordText(plan->RiskPlanName).c_str());
  if (isLast)
    m_pLog->Trace(3, "<App> [0x%08x]<Rsp> QryAllRiskPlan finished![InvestorID:%s]", requestId,
                  plan ? RecordText(plan->InvestorID).c_str() : "");
}

void MonitorApi::OnRtnNetValue2RiskPlanUpdate(QryNetValue2RiskPlanField* update) {
  if (update == nullptr) return;
  m_pLog->Trace(3, "<App> <Rtn> NetValue2RiskPlanUpdate [%s][%d]", RecordText(update->InvestorID).c_str(),
                update->AccountType);
  if (!IsAllWindowsReady()) return;
  // The account type is a number here, not a character.
  if (update->AccountType == 1) {
    if (DataManagerQueueHandle dataManager = GetAppDataManagerQueue()) dataManager->RtnNet2PlanUpdateToQueue(*update);
  } else if (update->AccountType == 3) {
    PostToSlot(SlotRealGroupView, UM_RtnNetValue2RiskPlanUpdate, 0, 0, Copy(*update));
  }
}

// Both receivers get the update, each on its own: a missing data manager does not keep the window
// from being told.
void MonitorApi::OnRtnRiskPlanUpdate(RiskPlanUpdateField* update) {
  if (update == nullptr) return;
  m_pLog->Trace(3, "<App> <Rtn> RiskPlanUpdate [%d][%s]", update->ID, RecordText(update->Name).c_str());
  if (!IsAllWindowsReady()) return;
  PostToSlot(SlotRealGroupView, UM_RtnRiskPlanUpdate, 0, 0, Copy(*update));
  if (DataManagerQueueHandle dataManager = GetAppDataManagerQueue()) dataManager->RtnPlanUpdateToQueue(*update);
}

void MonitorApi::OnRtnPoolInfoUpdate(RiskPlanUpdateField* update) {
  if (update == nullptr) return;
  m_pLog->Trace(3, "<App> <Rtn> PoolInfoUpdate [%d][%s]", update->ID, RecordText(update->Name).c_str());
  if (IsAllWindowsReady()) PostToSlot(SlotRealGroupView, UM_RtnPoolInfoUpdate, 0, 0, Copy(*update));
}

// Each record goes to the window and to the data manager with the request id. The last one is sent
// only as the finish, so of three records two arrive as rows and the third within the finish
// message.
void MonitorApi::OnRspQryRiskPlan(RiskPlanField* plan, RspInfoField* /*info*/, int requestId, bool isLast) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> RiskPlan [%d][%s][last:%d]", requestId, plan ? plan->RiskPlanId : 0,
                plan ? RecordText(plan->RiskPlanName).c_str() : "", isLast);
  if (plan == nullptr) return;
  DataManagerQueueHandle dataManager = GetAppDataManagerQueue();
  if (!isLast) {
    PostToSlot(SlotRealGroupView, UM_RspQryRiskPlan, 0, requestId, Copy(*plan));
    if (dataManager) dataManager->RspPlanToQueue(*plan, requestId);
  } else {
    PostToSlot(SlotRealGroupView, UM_RspQryRiskPlanFinish, 0, requestId, Copy(*plan));
    if (dataManager) dataManager->RspPlanFin(*plan, requestId);
  }
}

// Differs from the risk plans in that the last record goes out twice, first as a row and then with
// the finish. If it comes with an error, the row is left out but the finish is still sent.
void MonitorApi::OnRspQryPoolInfo(PoolInfoField* pool, RspInfoField* info, int requestId, bool isLast) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> PoolInfo [%d][%s][last:%d]", requestId, pool ? pool->PoolId : 0,
                pool ? RecordText(pool->PoolName).c_str() : "", isLast);
  if (pool == nullptr) return;
  DataManagerQueueHandle dataManager = GetAppDataManagerQueue();
  if (!IsErrorRspInfo(info)) {
    PostToSlot(SlotRealGroupView, UM_RspQryPoolInfo, 0, 0, Copy(*pool));
    if (dataManager) dataManager->RspPoolToQueue(*pool);
  }
  if (isLast) {
    PostToSlot(SlotRealGroupView, UM_RspQryPoolInfoFinish, 0, 0, Copy(*pool));
    if (dataManager) dataManager->RspPoolFin(*pool);
  }
}

void MonitorApi::OnRspTradingAccountPasswordUpdate(TradingAccountPasswordUpdateField* update, RspInfoField* info,
                                                   int requestId, bool /*isLast*/) {
  // The record carries passwords: only the account is written.
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> TradingAccountPasswordUpdate [%s]", requestId,
                update ? RecordText(update->AccountID).c_str() : "");
  // The error is tested first, so a refused change cannot also be shown as done when the answer
  // brings its record along. The failure is posted with id 0, the success with the request id.
  if (IsErrorRspInfo(info)) {
    m_pLog->Trace(1, "[0x%08x] <Error> OnRspUserPasswordUpdate ErrCode[%d:%s]", requestId, info->ErrorID,
                  RecordText(info->ErrorMsg).c_str());
    PostToSlot(SlotChangePasswordDlg, UM_RspPasswordUpdateFail, 0, 0, Copy(*info));
    return;
  }
  if (update != nullptr) PostToSlot(SlotChangePasswordDlg, UM_RspPasswordUpdate, 0, requestId, Copy(*update));
}

// The status is only logged. The readiness test adds a second line to the log and posts nothing in
// either case.
void MonitorApi::OnRtnInstrumentStatus(InstrumentStatusField* status) {
  if (status == nullptr) return;
  m_pLog->Trace(3, "<App> <rtn> OnRtnInstrumentStatus [%s] [%s] [InstrumentStatus:%c] [%s] [%c]",
                RecordText(status->ExchangeID).c_str(), RecordText(status->InstrumentID).c_str(),
                status->InstrumentStatus, RecordText(status->ExchangeInstID).c_str(), status->InstrumentStatus);
  if (!IsAllWindowsReady()) m_pLog->Trace(1, "<Error> wnd is not ready");
}

void MonitorApi::OnRspQryUnTradeOrder(OrderField* order, RspInfoField* info, int requestId, bool isLast) {
  Answer("OnRspQryUnTradeOrder", order, info, requestId, isLast, GetWnd(SlotAccountOrderView), UM_RspQryUnTradeOrder,
         0, UM_RspQryUnTradeOrderFinish);
}

void MonitorApi::OnRspOptvaluationmodel(OptValuationModel* model, RspInfoField* info, int requestId, bool isLast) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> Optvaluationmodel [%d][last:%d]", requestId, model ? model->ModelID : 0,
                isLast);
  LogRspError("OnRspOptvaluationmodel", requestId, info);
  // The main frame gets the models one by one, with id 0 and no finish message, so it cannot tell
  // from these messages when the last one has come.
  if (IsRow(model, info)) PostToSlot(SlotMainFrame, UM_RspOptValuationModel, 0, 0, Copy(*model));
}

// Shares the account order view with the order and open-order queries. Each of the three has its
// own row and finish ids, so their answers can arrive mixed.
void MonitorApi::OnRspQryExecOrder(ExecOrderField* order, RspInfoField* info, int requestId, bool isLast) {
  Answer("OnRspQryExecOrder", order, info, requestId, isLast, GetWnd(SlotAccountOrderView), UM_RspQryExecOrder, 0,
         UM_RspQryExecOrderFinish);
}

void MonitorApi::OnRspQryProductLimitForbid(ProductLimitForbidField* forbid, RspInfoField* info, int requestId,
                                            bool isLast) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> ProductLimitForbid [%s][%s][last:%d]", requestId,
                forbid ? RecordText(forbid->AccountID).c_str() : "", forbid ? RecordText(forbid->ProductID).c_str() : "",
                isLast);
  LogRspError("OnRspQryProductLimitForbid", requestId, info);
  const WndHandle wnd = GetWnd(SlotProductLimitView);
  // A missing view is reported only when there is a row to show. The finish below does not depend
  // on the row, so a query without any forbids still ends.
  if (IsRow(forbid, info)) {
    if (wnd == 0)
      m_pLog->Trace(2, "<Warn> ProductLimitView is null");
    else
      PostToWnd(wnd, UM_RspQryProductLimitForbid, 0, requestId, Copy(*forbid));
  }
  if (isLast) {
    m_pLog->Trace(3, "<App> OnRspProductLimitForbid finish");
    PostToWnd(wnd, UM_RspQryProductLimitForbidFinish, 0, requestId, WndPayload());
  }
}

void MonitorApi::OnRtnProductLimitForbid(ProductLimitForbidField* forbid) {
  if (forbid == nullptr) return;
  m_pLog->Trace(3, "<App> <Rtn> ProductLimitForbid [%s][%s][%c]", RecordText(forbid->AccountID).c_str(),
                RecordText(forbid->ProductID).c_str(), forbid->Direction);
  // Two separate conditions: the windows as a whole have to be ready, and this view has to be
  // registered. Each writes its own line, so the log shows which one stopped the push.
  if (!IsAllWindowsReady()) {
    m_pLog->Trace(3, "<Warn> wnd not ready");
    return;
  }
  if (GetWnd(SlotProductLimitView) == 0) {
    m_pLog->Trace(2, "<Warn> ProductLimitwnd is null");
    return;
  }
  PostToSlot(SlotProductLimitView, UM_RtnProductLimitForbid, 0, 0, Copy(*forbid));
}

void MonitorApi::OnReqCheckConditionOrder(CheckConditionOrderField* order) {
  if (order == nullptr) return;
  m_pLog->Trace(3, "<App> <Rtn> CheckConditionOrder [%s][%s][%d]", RecordText(order->InvestorID).c_str(),
                RecordText(order->OrderRef).c_str(), order->CheckStatus);
  // The same range of kinds as for plain check orders, and the same window; only the message id
  // and the record type differ.
  if (IsPushedCheckKind(order->CheckStatus))
    PostToWnd(m_hCheckOrderWnd, UM_RtnCheckConditionOrder, 0, 0, Copy(*order));
}

void MonitorApi::OnRspQryCheckConditionOrder(CheckConditionOrderField* order, RspInfoField* info, int requestId,
                                             bool isLast) {
  if (info != nullptr)
    m_pLog->Trace(3, "<APP> OnRspQryCheckConditionOrder [%d-%s]", info->ErrorID, RecordText(info->ErrorMsg).c_str());
  if (IsRow(order, info)) {
    m_pLog->Trace(3, "<App> [0x%08x]<Rsp> QryCheckConditionOrder [%s][%s][%d]", requestId,
                  RecordText(order->InvestorID).c_str(), RecordText(order->OrderRef).c_str(), order->CheckStatus);
    // As with plain check orders, a queried row is shown only for the kinds -1, 1 and 3, while the
    // finish does not depend on them.
    if (IsQueriedCheckKind(order->CheckStatus))
      PostToWnd(m_hCheckOrderWnd, UM_RspQryCheckConditionOrder, 0, requestId, Copy(*order));
  }
  if (isLast) PostToWnd(m_hCheckOrderWnd, UM_RspQryCheckConditionOrderFinish, 0, requestId, WndPayload());
}

void MonitorApi::OnRtnInvestorPosLimit(InvestorPosLimitField* limit) {
  if (limit == nullptr) return;
  InvestorPosLimit::LogPush(*m_pLog, *limit);
  // Tested ahead of PostDirect, which looks again, so that no window record is built from the push
  // when nobody would take it.
  if (GetWnd(SlotRealPosFloatMonitorView) == 0) return;
  PostDirect(SlotRealPosFloatMonitorView, UM_RtnInvestorPosLimit, 0, 0, WndPayload(InvestorPosLimit::FromPush(*limit)));
}

void MonitorApi::OnRtnInvestorTradeLimit(InvestorTradeLimitField* limit) {
  if (limit == nullptr) return;
  InvestorTradeLimit::LogPush(*m_pLog, *limit);
  if (GetWnd(SlotRealTradeMonitorView) == 0) return;
  // What is posted is the record that FromPush builds, not a copy of the push as in most
  // callbacks, so the window has to read it as that type.
  PostDirect(SlotRealTradeMonitorView, UM_RtnInvestorTradeLimit, 0, 0,
             WndPayload(InvestorTradeLimit::FromPush(*limit)));
}

void MonitorApi::OnRtnEvent(EventField* event) {
  if (event == nullptr) return;
  m_pLog->Trace(3, "[Rtn] event [%d]", event->EventNumber);
  // The number itself is the message: it travels in wParam and no record is attached.
  PostDirect(SlotMainFrame, UM_RtnEvent, event->EventNumber, 0);
}

void MonitorApi::OnRspTryRiskMargin(TryRiskMarginField* margin, RspInfoField* info, int requestId, bool isLast) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> TryRiskMargin [%s][last:%d]", requestId,
                margin ? RecordText(margin->AccountID).c_str() : "", isLast);
  if (IsErrorRspInfo(info)) m_pLog->Trace(3, "[Rsp] Try risk margin rsp info [%s]", RecordText(info->ErrorMsg).c_str());
  // Tests the pointer and not IsRow, so a margin that comes together with an error is still shown.
  // The trial positions below are stricter and drop such a record.
  if (margin != nullptr) PostDirect(SlotRiskTrialView, UM_RspTryRiskMargin, 0, requestId, Copy(*margin));
  if (isLast) PostDirect(SlotRiskTrialView, UM_RspTryRiskMarginFinish, 0, requestId);
}

void MonitorApi::OnRspTryRiskPosition(InvestorPositionField* position, RspInfoField* info, int requestId,
                                      bool isLast) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> TryRiskPosition [%s][%s][last:%d]", requestId,
                position ? RecordText(position->InvestorID).c_str() : "",
                position ? RecordText(position->InstrumentID).c_str() : "", isLast);
  LogRspError("OnRspTryRiskPosition", requestId, info);
  if (IsRow(position, info)) PostDirect(SlotRiskTrialView, UM_RspTryRiskPosition, 0, requestId, Copy(*position));
  // Sent after the last row and also when that answer failed, so the trial view can stop waiting
  // in either case.
  if (isLast) PostDirect(SlotRiskTrialView, UM_RspTryRiskPositionFinish, 0, requestId);
}

void MonitorApi::OnRtnInvestorOrderFee(InvestorOrderFeeField* fee) {
  if (fee == nullptr) return;
  m_pLog->Trace(3, "<App> <Rtn> InvestorOrderFee [%s][%s][%d][%d]", RecordText(fee->Inves).c_str(),
                RecordText(fee->Ins).c_str(), fee->OrderVol, fee->CancleVol);
  // There is no readiness test on this path: PostDirect drops the fee when its view is not open.
  PostDirect(SlotDeclarationFeeView, UM_RtnDeclarationFee, 0, 0, Copy(*fee));
}

void MonitorApi::OnRspQrySelfTrade(SelfTradeField* trade, RspInfoField* info, int requestId, bool isLast) {
  m_pLog->Trace(3, "<App> [0x%08x]<Rsp> QrySelfTrade [%s][%s][last:%d]", requestId,
                trade ? RecordText(trade->RealAccountID1).c_str() : "",
                trade ? RecordText(trade->RealAccountID2).c_str() : "", isLast);
  LogRspError("OnRspQrySelfTrade", requestId, info);
  if (IsRow(trade, info)) PostDirect(SlotShowSelfTradeView, UM_RspQrySelfTrade, 0, requestId, Copy(*trade));
  // Carries the same request id as the rows, so the view can match the end to the query that it
  // sent.
  if (isLast) PostDirect(SlotShowSelfTradeView, UM_RspQrySelfTradeFinish, 0, requestId);
}
