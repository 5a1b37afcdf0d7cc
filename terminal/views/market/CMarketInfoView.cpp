/*
 * Decides which instruments are subscribed and carries quotes to the rows, the views and the grid.
 * Each wanted instrument gets a row; its subscription goes out at once when logged in, otherwise
 * its id waits in m_waitingList until OnMdLoginSuccess. A disconnect puts the id of every row back
 * on that list, so the next login can subscribe them again. An instrument's quote updates its row,
 * prices and greeks, then goes to the position views and, for ids in m_forwardedList, to the
 * account window. Messages enter through OnWndMessage, whose handlers own the records they take.
 */
#include "CMarketInfoView.h"

#include <algorithm>
#include <cstring>

#include "CKelvoReportRows.h"
#include "CTradeCacheCenter.h"
#include "CommonHelpers.h"
#include "InstrumentInfo.h"
#include "InstrumentManager.h"
#include "InvestorPositionMap.h"
#include "Kelvo_Log.h"
#include "Kelvo_String.h"
#include "MainFrameServices.h"
#include "MarketInfo.h"
#include "MarketQuoteReceiver.h"
#include "MarketWndRegistrar.h"
#include "Md.h"
#include "MdApiRecords.h"
#include "MonitorApi.h"
#include "MonitorWndSlot.h"
#include "PostWndMessage.h"
#include "RecordText.h"
#include "ReportRow.h"
#include "StockIndexQuotes.h"
#include "WndMessage.h"
#include "WndMessageIds.h"
#include "WndTimers.h"

CMarketInfoView::CMarketInfoView(const MarketViewContext& context)
    : ReportPaneView("Market View", context.frame, context.log),
      m_ctx(context),
      m_stockQuotes(std::make_unique<StockIndexQuotes>(context.md, context.db, context.instruments, context.log,
                                                       context.config)),
      m_pane(&m_grid, kListId, ReportPaneLayout::ReadLong, ReportPaneLayout::WriteWithFlash) {}

CMarketInfoView::~CMarketInfoView() {
  if (m_ctx.md != nullptr) m_ctx.md->SetMarketWnd(0);
  // The timer is keyed by window handle, so it is stopped before ReleaseWindow gives the window
  // up.
  if (m_ctx.timers != nullptr && m_bTimerArmed) m_ctx.timers->KillTimer(GetWnd(), kRefreshTimer);
  // The frame must not keep reaching a view that is gone.
  if (m_ctx.frame != nullptr && m_ctx.frame->GetMarketView() == this) m_ctx.frame->SetMarketView(nullptr);
  ReleaseWindow();
  // Members are destroyed in reverse order, the grid before m_rows, so no row is left holding a
  // pointer to a grid record.
  for (auto& entry : m_rows) entry.second->gridRecord = nullptr;
}

void CMarketInfoView::BuildPane(int pixelsPerInch) {
  if (m_ctx.frame != nullptr) m_ctx.frame->SetMarketView(this);
  const WndHandle wnd = GetWnd();
  if (m_ctx.riskEngine != nullptr) m_ctx.riskEngine->SetMkWndToQueue(wnd);
  if (m_ctx.md != nullptr) {
    m_ctx.md->SetMarketWnd(wnd);
    // The first connection events go to the frame's status pane.
    m_ctx.md->SetMainWnd(m_ctx.frame != nullptr ? m_ctx.frame->GetMainWnd() : 0);
  }
  if (m_ctx.monitorApi != nullptr) m_ctx.monitorApi->RegisterWnd(wnd, SlotMarketInfoView);
  // Init comes after both windows are set, so the events it sets off have somewhere to go.
  if (m_ctx.md != nullptr) m_ctx.md->Init();
  BuildGrid(pixelsPerInch);
  m_bInitialised = true;
}

void CMarketInfoView::OnWndMessage(WndMessage& message) {
  switch (message.message) {
    case UM_RtnInvestorPosition:
      OnRtnInvestorPosition(message.record.Take<InvestorPositionMap>());
      break;
    case UM_MdFrontConnected:
      break;
    case UM_MdFrontDisconnected:
      OnMdFrontDisconnected();
      break;
    case UM_MdLoginSuccess:
      message.record.Reset();
      OnMdLoginSuccess();
      break;
    case UM_MdLoginFail:
      m_bLoggedIn = false;
      break;
    case UM_RtnMarketData:
      OnRtnMarketData(message.record.Take<MarketInfo>());
      break;
    case UM_RegMDInstrument:
      OnReciveRegMDInstrument(message.record.Take<Kelvo_String>(), message.lParam);
      break;
    case UM_MarketText:
      if (auto text = message.record.Take<Kelvo_String>()) AddInstrument(text->c_str());
      break;
    case UM_GridScrolled:
      UpdateVisibleRange();
      RefreshVisibleRows();
      break;
    case WM_TIMER:
      OnTimer(static_cast<int>(message.wParam));
      break;
    default:
      break;
  }
}

// ---- rows and subscriptions ----

MarketRow* CMarketInfoView::GetMarketRow(const char* instrumentId) {
  if (instrumentId == nullptr) return nullptr;
  auto it = m_rows.find(instrumentId);
  return it != m_rows.end() ? it->second.get() : nullptr;
}

bool CMarketInfoView::GetLastPrice(const char* instrumentId, double& lastPrice) const {
  if (instrumentId == nullptr) return false;
  auto it = m_rows.find(instrumentId);
  if (it == m_rows.end()) return false;
  lastPrice = it->second->lastPrice;
  return it->second->hasQuote;
}

// instrumentId must not be null. An id the store does not know still gets a row, with a null
// instrument that later code has to check for.
MarketRow* CMarketInfoView::FindOrAddRow(const char* instrumentId) {
  if (MarketRow* row = GetMarketRow(instrumentId)) return row;
  auto row = std::make_unique<MarketRow>();
  row->instrumentId = instrumentId;
  row->instrument = m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(instrumentId) : nullptr;
  if (row->instrument == nullptr) Log(1, "<Error> no find Instrument [%s]", instrumentId);
  Log(4, "<Debug>[market][AddToMd] add MDinstrument[%s]", instrumentId);
  // Taken before the move empties row; the map holds the row by pointer, so this address stays
  // valid as the map grows.
  MarketRow* added = row.get();
  m_rows.emplace(added->instrumentId, std::move(row));
  // Lets a quote of the underlying find the options whose greeks depend on it.
  if (added->instrument != nullptr && added->instrument->IsOption())
    m_optionIndex[added->instrument->UnderlyingInstrID][added->instrumentId] = added->instrument;
  return added;
}

int CMarketInfoView::FeedKindOf(const InstrumentInfo* instrument) const {
  return instrument != nullptr && IsListedExchange(instrument->ExchangeID) ? Md::SubscribeMain : Md::SubscribeGlobal;
}

void CMarketInfoView::Subscribe(const std::vector<std::string>& ids, int feedKind) {
  if (m_ctx.md == nullptr || ids.empty()) return;
  // Md takes writable char pointers, so it gets copies; they live only until this method returns.
  std::vector<std::string> copies(ids);
  std::vector<char*> pointers;
  pointers.reserve(copies.size());
  // The loop must bind by reference, or the pointers would lead into temporary strings.
  for (auto& id : copies) pointers.push_back(id.data());
  m_ctx.md->SubscribeMarketData(pointers.data(), static_cast<int>(pointers.size()), feedKind);
}

// Logged in, the instrument is subscribed, gets a grid record and joins the forwarded ids at once.
// Otherwise only its row and a waiting entry are made, and OnMdLoginSuccess adds the subscription
// and the grid record. An underlying shared by several options can come here more than once;
// FindOrAddRow then returns the row it has.
void CMarketInfoView::SubscribeInstrument(InstrumentInfo* instrument) {
  const char* id = instrument->InstrumentID;
  if (m_bLoggedIn) {
    Subscribe({id}, FeedKindOf(instrument));
    MarketRow* row = FindOrAddRow(id);
    Log(4, "<Debug>[market][rtnPos] add instrument [%s]", id);
    AddGridRecord(row);
    m_forwardedList.push_back(id);
    RepopulateGrid();
  } else {
    Log(4, "<Debug>[market][SubNewInstrument] add waitinstrument[%s]", id);
    if (std::find(m_waitingList.begin(), m_waitingList.end(), id) == m_waitingList.end())
      m_waitingList.push_back(id);
    FindOrAddRow(id);
  }
  UpdateVisibleRange();
}

// For an option, adds the opposite option and the underlying: OPDirect '1' looks up the put, any
// other value the call. It goes through SubscribeInstrument and not AddInstrument, so the pair
// does not pull each other in again. An underlying of type '9' is skipped and logged like a
// missing one.
void CMarketInfoView::SubscribeRelated(InstrumentInfo* instrument) {
  if (!instrument->IsOption() || m_ctx.instruments == nullptr) return;
  InstrumentInfo* twin = instrument->OPDirect == '1' ? m_ctx.instruments->FindPutOf(instrument->InstrumentID)
                                                     : m_ctx.instruments->FindCallOf(instrument->InstrumentID);
  if (twin != nullptr) SubscribeInstrument(twin);
  InstrumentInfo* underlying = m_ctx.instruments->FindInstrument(instrument->UnderlyingInstrID);
  if (underlying != nullptr && underlying->InstrumentType != '9')
    SubscribeInstrument(underlying);
  else
    Log(1, "<Error> no find fut of op [%s]", instrument->InstrumentID);
}

// A row means the id was handled before, so a repeated call does nothing. An id the store does not
// know is dropped without a row.
void CMarketInfoView::AddInstrument(const char* instrumentId) {
  if (instrumentId == nullptr || GetMarketRow(instrumentId) != nullptr || m_ctx.instruments == nullptr) return;
  InstrumentInfo* instrument = m_ctx.instruments->FindInstrument(instrumentId);
  if (instrument == nullptr) return;
  SubscribeInstrument(instrument);
  SubscribeRelated(instrument);
}

void CMarketInfoView::Acknowledge(uint32_t message) {
  if (m_ctx.cacheCenter != nullptr) m_ctx.cacheCenter->SetNeedSend(message);
}

void CMarketInfoView::OnRtnInvestorPosition(std::unique_ptr<InvestorPositionMap> positions) {
  // Comes before the null check, so the cache center is told even when no positions came with the
  // message.
  Acknowledge(UM_RtnInvestorPosition);
  if (!positions || m_ctx.instruments == nullptr) return;
  for (auto& account : positions->Accounts())
    for (auto& instrumentRecords : account.second)
      for (const InvestorPositionField& record : instrumentRecords.second) {
        const std::string id = RecordText(record.InstrumentID);
        // The first record with volume adds the row, so of two records for one id, volumes 3 and
        // 2, the second is skipped here.
        if (record.Volume == 0 || GetMarketRow(id.c_str()) != nullptr) continue;
        InstrumentInfo* instrument = m_ctx.instruments->FindInstrument(id.c_str());
        if (instrument == nullptr) continue;
        SubscribeInstrument(instrument);
        SubscribeRelated(instrument);
      }
}

void CMarketInfoView::OnMdFrontDisconnected() {
  Log(4, "<Debug>[market][ConnectFail] Delete Waitinstrument");
  // Nothing is lost by clearing: a waiting id has a row as well, and the loop below adds back the
  // id of each row.
  m_waitingList.clear();
  m_bLoggedIn = false;
  for (auto& entry : m_rows) {
    Log(4, "<Debug>[market][ConnectFail] add waitinstrument [%s]", entry.first.c_str());
    m_waitingList.push_back(entry.first);
  }
}

void CMarketInfoView::OnMdLoginSuccess() {
  Md* md = m_ctx.md;
  const bool mainUp = md != nullptr && md->HasMainFeed() && md->IsMainFeedConnected();
  const bool globalUp = md != nullptr && md->HasGlobalFeed() && md->IsGlobalFeedConnected();
  // Unless both feeds are up, the grid records are dropped and built again below from the waiting
  // ids; with both up the existing ones stay.
  if (!mainUp || !globalUp) RemoveAllRecords();

  // Every known id goes, in requests of at most kSubscribeBatch ids per feed;
  // ids the store does not know keep waiting.
  std::vector<std::string> mainIds;
  std::vector<std::string> globalIds;
  std::vector<std::string> processed;
  std::vector<std::string> stillWaiting;
  for (const std::string& id : m_waitingList) {
    InstrumentInfo* instrument = m_ctx.instruments != nullptr ? m_ctx.instruments->FindInstrument(id.c_str()) : nullptr;
    if (instrument == nullptr) {
      stillWaiting.push_back(id);
      continue;
    }
    (FeedKindOf(instrument) == Md::SubscribeMain ? mainIds : globalIds).push_back(id);
    AddGridRecord(FindOrAddRow(id.c_str()));
    processed.push_back(id);
    Log(4, "<Debug>[market][MdLogin] add instrument [%s]", id.c_str());
  }
  auto subscribeInBatches = [this](const std::vector<std::string>& ids, int feedKind) {
    // With 1200 ids the requests cover 0 to 499, 500 to 999 and 1000 to 1199; an empty list sends
    // none.
    for (size_t begin = 0; begin < ids.size(); begin += kSubscribeBatch) {
      const size_t end = std::min(ids.size(), begin + static_cast<size_t>(kSubscribeBatch));
      Subscribe(std::vector<std::string>(ids.begin() + begin, ids.begin() + end), feedKind);
    }
  };
  subscribeInBatches(mainIds, Md::SubscribeMain);
  subscribeInBatches(globalIds, Md::SubscribeGlobal);
  for (const std::string& id : processed) Log(4, "<Debug>[market][Delate] [%s]", id.c_str());
  // Replaced only now, since the loop above was walking the old list.
  m_waitingList = std::move(stillWaiting);

  RepopulateGrid();
  m_bLoggedIn = true;
  m_stockQuotes->StartFeed();
  UpdateVisibleRange();
}

// Replaces the forwarded ids with a list parted by '|' and sends the account window the last price
// of each id that has a row, so it need not wait for the next quote. A null text just empties the
// list. count limits how many parts are used: "a|b|" with 2 gives a and b and passes over the
// empty tail.
void CMarketInfoView::OnReciveRegMDInstrument(std::unique_ptr<Kelvo_String> text, intptr_t count) {
  m_forwardedList.clear();
  if (!text) return;
  std::vector<std::string> ids;
  const std::string all = text->c_str();
  for (size_t begin = 0;;) {
    const size_t bar = all.find('|', begin);
    ids.push_back(all.substr(begin, bar == std::string::npos ? std::string::npos : bar - begin));
    if (bar == std::string::npos) break;
    begin = bar + 1;
  }
  const WndHandle accountWnd = m_ctx.frame != nullptr ? m_ctx.frame->GetAccountInfoWnd() : 0;
  for (intptr_t i = 0; i < count && i < static_cast<intptr_t>(ids.size()); ++i) {
    const std::string& id = ids[i];
    Log(4, "<Debug> OnReciveRegMDInstrument push[%s]", id.c_str());
    m_forwardedList.push_back(id);
    MarketRow* row = GetMarketRow(id.c_str());
    if (row == nullptr) continue;
    auto quote = std::make_unique<DepthMarketData>();
    std::memset(quote.get(), 0, sizeof *quote);
    // The copy stops one byte short and the record was zeroed, so the id stays terminated.
    std::strncpy(quote->InstrumentID, id.c_str(), sizeof quote->InstrumentID - 1);
    quote->LastPrice = row->lastPrice;
    Log(4, "<Debug> OnReciveRegMDInstrument: post [%s]", id.c_str());
    if (accountWnd != 0) PostWndMessage(accountWnd, UM_RtnMarketData, quote);
  }
}

void CMarketInfoView::OnRtnMarketData(std::unique_ptr<MarketInfo> info) {
  if (!info) return;
  DepthMarketData quote;
  info->GetDepthMarketData(&quote);
  const std::string id = RecordText(quote.InstrumentID);
  MainFrameServices* frame = m_ctx.frame;
  // Index quotes price the index instruments and release their feed once
  // both arrived; no row and none of the first views take them.
  if (!m_stockQuotes->OnQuote(quote)) {
    UpdateRow(quote);
    if (frame != nullptr) {
      // info is freed when this method returns, so a view that needs the quote later must copy it.
      if (MarketQuoteReceiver* view = frame->GetTotalPosSelectView()) view->OnReciveMarket(*info);
      if (MarketQuoteReceiver* view = frame->GetRealAccountView()) view->OnReciveMarket(*info);
      if (MarketQuoteReceiver* view = frame->GetAccountInfoQuoteReceiver()) view->OnReciveMarket(*info);
      if (std::find(m_forwardedList.begin(), m_forwardedList.end(), id) != m_forwardedList.end()) {
        const WndHandle accountWnd = frame->GetAccountInfoWnd();
        if (accountWnd != 0) {
          auto copy = std::make_unique<DepthMarketData>(quote);
          PostWndMessage(accountWnd, UM_RtnMarketData, copy);
        }
      }
    }
  }
  // These two also get the index quotes.
  if (frame != nullptr) {
    if (MarketQuoteReceiver* view = frame->GetRealGroupView()) view->OnReciveMarket(*info);
    if (MarketQuoteReceiver* view = frame->GetTotalRealPosDlg()) view->OnReciveMarket(*info);
  }
  // Comes last and on both branches: it reports the quote as handled, and the next one waits for
  // that.
  if (m_ctx.md != nullptr) m_ctx.md->OnQuoteShown(id.c_str());
}

void CMarketInfoView::UpdateRow(const DepthMarketData& quote) {
  MarketRow* row = GetMarketRow(RecordText(quote.InstrumentID).c_str());
  if (row == nullptr) return;
  row->lastPrice = quote.LastPrice;
  row->upperLimitPrice = quote.UpperLimitPrice;
  row->lowerLimitPrice = quote.LowerLimitPrice;
  row->openInterest = quote.OpenInterest;
  row->settlementPrice = quote.SettlementPrice;
  row->closePrice = quote.ClosePrice;
  row->preSettlementPrice = quote.PreSettlementPrice;
  row->preClosePrice = quote.PreClosePrice;
  // Volume is a running total, so the difference is what was added: 100 then 130 gives 30. A
  // previous total of 0 sets no difference, and an unchanged total keeps the last one.
  if (row->lastVolume > 0 && row->lastVolume != quote.Volume) row->currentVolume = quote.Volume - row->lastVolume;
  row->lastVolume = quote.Volume;
  row->quote = quote;
  row->hasQuote = true;

  if (InstrumentInfo* instrument = row->instrument) {
    // The prices are set before the greeks are updated, so the update can work from the new ones.
    instrument->SetMarketPrices(quote.LastPrice, quote.PreClosePrice, quote.PreSettlementPrice, quote.OpenPrice,
                                quote.UpperLimitPrice, quote.LowerLimitPrice);
    if (instrument->IsOption()) {
      instrument->UpdateGreeks();
    } else {
      auto options = m_optionIndex.find(row->instrumentId);
      if (options != m_optionIndex.end())
        for (auto& option : options->second) option.second->UpdateGreeks();
    }
  }

  const int index = VisibleIndexOf(row->gridRecord);
  if (index < 0) return;
  PaintRow(row->gridRecord);
  CKelvoReportRows* gridRows = m_grid.GetRows();
  if (index < gridRows->GetCount()) m_grid.RedrawRow(gridRows->GetAt(index));
}
