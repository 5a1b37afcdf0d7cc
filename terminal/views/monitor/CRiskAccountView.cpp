/*
 * Keeps a row for each account or product under risk and a row for each per-trade alert. Events
 * arrive as window messages or direct calls, change an AccountRiskState in the shared list and
 * then its row. Changes are gathered in nested batches: texts are owed and rows only marked as
 * dropped until the outermost batch ends, which writes the last text, removes the marked rows and
 * repopulates or redraws once. Per-trade alerts have states of their own, outside the list. Row
 * and state point at each other, so a row is dropped before its state goes.
 */
#include "CRiskAccountView.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "AccountRiskBatch.h"
#include "AccountRiskState.h"
#include "AccountRiskStateList.h"
#include "CKelvoReportColumn.h"
#include "CKelvoReportColumns.h"
#include "CKelvoReportPaintManager.h"
#include "CKelvoReportRow.h"
#include "CTipSoundManager.h"
#include "CommonHelpers.h"
#include "Kelvo_Log.h"
#include "LayoutWriter.h"
#include "MainFrameServices.h"
#include "PostWndMessage.h"
#include "ProfitRatioRiskItem.h"
#include "RealAccount.h"
#include "RealAccountManager.h"
#include "RecordText.h"
#include "ReportAlignment.h"
#include "ReportCell.h"
#include "ReportNotify.h"
#include "ReportRow.h"
#include "ShadeColor.h"
#include "SoundTipItem.h"
#include "VirtualAccount.h"
#include "VirtualAccountManager.h"
#include "WndMessage.h"
#include "WndMessageIds.h"

namespace K = AccountRiskKind;

namespace {

constexpr const char* kKindCaption = "账户类别";
constexpr const char* kIdCaption = "账户ID";
constexpr const char* kDetailCaption = "详细信息";
constexpr const char* kFundWord = "资金账户";
constexpr const char* kOperationWord = "操作账户";
constexpr const char* kProductWord = "产品";
constexpr const char* kLineEnd = "\r\n";

}  // namespace

const PaneMenuItems& CRiskAccountView::MenuItems() {
  static const PaneMenuItems items = {
      {CmdTextAndColors, "文字与颜色", 186},
      {CmdAutoFit, "自动调整列宽", 185},
  };
  return items;
}

CRiskAccountView::CRiskAccountView(const RiskAccountViewContext& context)
    : ReportPaneView("RiskAccount View", context.frame, context.log),
      m_ctx(context),
      m_pane(&m_grid, kListId, ReportPaneLayout::ReadShort, ReportPaneLayout::WritePlain) {}

CRiskAccountView::~CRiskAccountView() {
  // Cleared only if the frame still points here, so a receiver that has since taken over is left
  // in place.
  if (m_ctx.frame != nullptr && m_ctx.frame->GetAccountRiskReceiver() == this)
    m_ctx.frame->SetAccountRiskReceiver(nullptr);
  // The states outlive the view in the application's list; their rows do not.
  if (m_ctx.states != nullptr)
    for (int i = 0; i < m_ctx.states->GetCount(); ++i) m_ctx.states->GetAt(i)->row = nullptr;
  ReleaseWindow();
}

void CRiskAccountView::BuildPane(int pixelsPerInch) {
  if (m_ctx.frame != nullptr) m_ctx.frame->SetAccountRiskReceiver(this);
  if (m_ctx.registerRiskWnd) m_ctx.registerRiskWnd(GetWnd());

  ReportPaneLayout& layout = m_pane.GetLayout();
  m_grid.SetControlId(kGridId);
  layout.PrepareGrid();
  WatchGrid(m_grid, [this](const ReportNotify& notify) { OnGridNotify(notify); });
  layout.SetFailureTexts("<Error> Read Risk report columns Fail", "<Error> Read Risk report style Fail");
  // If the columns cannot be read, the three column pointers keep their initial values and no
  // style is read. A single missing caption gives a null pointer, which the code that fills cells
  // checks for.
  if (m_ctx.db != nullptr && layout.ReadColumns(*m_ctx.db, m_ctx.log)) {
    m_pKindColumn = layout.FindColumn(kKindCaption);
    m_pIdColumn = layout.FindColumn(kIdCaption);
    m_pDetailColumn = layout.FindColumn(kDetailCaption);
    for (CKelvoReportColumn* column : {m_pKindColumn, m_pIdColumn, m_pDetailColumn})
      if (column != nullptr) column->SetAlignment(kAlignVCenter | kAlignLeft);
    layout.SetCaptionFont(pixelsPerInch);
    layout.ReadStyle(*m_ctx.db, m_ctx.log);
  }
  // The alternate colour is derived from the background colour, so it must follow ReadStyle.
  SetAlternateColor();
  Repopulate();
}

void CRiskAccountView::Repopulate() {
  m_pane.Refresh();
  ++m_nRepopulations;
}

// Batches nest: OnWndMessage opens one and OnReciveRisk another inside it, so the depth runs 1, 2,
// 1, 0 and the grid is updated once, at 0.
void CRiskAccountView::BeginBatch() { ++m_nBatchDepth; }

void CRiskAccountView::EndBatch() {
  // An end without a begin is ignored, and an inner end just lowers the depth.
  if (m_nBatchDepth == 0 || --m_nBatchDepth != 0) return;
  // Comes first because writing the text may set m_bTextsChanged, which is read below, and because
  // it needs the state's row while that is still in the table.
  WriteOwedText();
  if (m_bRowsChanged) {
    if (m_nDroppedRows != 0) {
      // A null bookmark is the mark DropRow leaves. One pass removes all marked rows, however many
      // were dropped in the batch.
      m_pane.GetTable()->RemoveRows([](const ReportRow* row) { return row->GetBookmark() == nullptr; });
      m_nDroppedRows = 0;
    }
    // Repopulating also shows changed texts, so a plain redraw is needed only when no row came or
    // went.
    Repopulate();
  } else if (m_bTextsChanged) {
    m_grid.RedrawControl();
  }
  m_bRowsChanged = m_bTextsChanged = false;
}

// Marks a row for removal and leaves it in the table until EndBatch. The bookmark is cleared at
// once because the state it points at is freed or removed right after; a row dropped twice is
// counted once.
void CRiskAccountView::DropRow(ReportRow* row) {
  m_bRowsChanged = true;
  if (row == nullptr || row->GetBookmark() == nullptr) return;
  // Every shown row has its state as bookmark; the state goes now.
  row->SetBookmark(nullptr);
  ++m_nDroppedRows;
}

void CRiskAccountView::OnWndMessage(WndMessage& message) {
  // Opened before the dispatch, so that whatever the handlers below owe or drop is settled when
  // this function returns.
  AccountRiskBatch batch(this);
  switch (message.message) {
    case UM_RiskHappen:
      ResolveEngineEvent(message.record.Take<AccountRiskEvent>(), true);
      break;
    case UM_RiskCancel:
      ResolveEngineEvent(message.record.Take<AccountRiskEvent>(), false);
      break;
    case UM_AccountRiskNormal:
      // The message carries the account's address, which is used to find the state in the list.
      OnAccountRiskNormal(reinterpret_cast<void*>(message.wParam));
      break;
    case UM_ProfitRatioRisk:
      OnProfitRatioRisk(message.record.Take<ProfitRatioRiskItem>());
      break;
    case UM_ProfitRatioRiskCancel:
      OnProfitRatioRiskCancel(message.record.Take<ProfitRatioRiskItem>());
      break;
    default:
      message.record.Reset();
      break;
  }
}

// Turns the account id of an engine event into the account object before passing the event on. An
// id that is not known ends here, for raises and clears alike, except for the price-limit clear
// without an account.
void CRiskAccountView::ResolveEngineEvent(std::unique_ptr<AccountRiskEvent> event, bool raise) {
  if (event == nullptr) return;
  const std::string accountId = RecordText(event->AccountID);
  // The engine's clear of a price-limit kind concerns the instrument in every
  // state, whatever account it names.
  const bool instrumentWide =
      !raise && accountId.empty() && (event->Kind == K::UpperLimitPrice || event->Kind == K::LowerLimitPrice);
  if (!instrumentWide) {
    VirtualAccount* account =
        m_ctx.virtualAccounts != nullptr ? m_ctx.virtualAccounts->GetVirtualAccount(accountId.c_str()) : nullptr;
    if (account == nullptr) return;
    // Engine events concern operation accounts, so the type is set to 2, the value by which
    // OnReciveRisk later picks the pointer type.
    event->Account = account;
    event->AccountType = 2;
  }
  if (raise)
    OnReciveRisk(std::move(event));
  else
    OnReciveRiskCancel(std::move(event));
}

void CRiskAccountView::PostToView(WndHandle wnd, uint32_t message, void* account, intptr_t lParam) {
  // A view that does not exist yet hears nothing; a post to no window would
  // only log a failure per row.
  if (wnd != 0) PostWndMessage(wnd, message, reinterpret_cast<intptr_t>(account), lParam);
}

void CRiskAccountView::RequestFlash() {
  if (m_ctx.frame != nullptr && m_ctx.frame->IsFlashEnabled()) m_ctx.frame->RequestFlash();
}

// Adds a risk kind to the account's state, making state and row at the first one. The sound is
// played for a new row only; the flash is requested for a new row or a kind the state did not yet
// hold.
void CRiskAccountView::OnReciveRisk(std::unique_ptr<AccountRiskEvent> event) {
  if (event == nullptr || m_ctx.states == nullptr) return;
  AccountRiskBatch batch(this);
  const std::string instrument = RecordText(event->InstrumentID);
  // A raise without an account would make a state no row can name.
  if (event->Account == nullptr) return;
  AccountRiskState* state = m_ctx.states->FindByAccount(event->Account);
  if (state != nullptr) {
    Log(4, "<Debug> RiskAccountView recive risk %s,%d", AccountIdOf(*state), event->Kind);
    // A repeated raise changes no kind and requests no flash, but the text is still rebuilt below,
    // since figures in it may have moved.
    if (!state->HasKind(event->Kind, instrument.c_str())) {
      state->SetKind(event->Kind, instrument.c_str());
      RequestFlash();
    }
    OweText(state, RebuiltText);
    return;
  }
  auto created = std::make_unique<AccountRiskState>();
  // The type says what the untyped pointer is, 1 a fund account and 2 an operation account, so it
  // must be right before the cast. With another type the new state is freed on return and nothing
  // is shown.
  if (event->AccountType == 1)
    created->realAccount = static_cast<RealAccount*>(event->Account);
  else if (event->AccountType == 2)
    created->virtualAccount = static_cast<VirtualAccount*>(event->Account);
  else
    return;
  Log(4, "<Debug> RiskAccountView recive risk %s,%d", AccountIdOf(*created), event->Kind);
  created->SetKind(event->Kind, instrument.c_str());
  // From here the shared list holds the state and this function keeps a plain pointer.
  state = created.release();
  m_ctx.states->Add(state);
  // A hidden detail column keeps the first text through later rebuilds: it is
  // written now. A shown one gets it with the batch's last word on the row.
  if (m_pDetailColumn != nullptr && m_pDetailColumn->IsVisible()) {
    AddRow(state, "");
    OweText(state, FirstText);
  } else {
    AddRow(state, BuildDetailText(*state, false));
  }
  if (m_ctx.frame != nullptr)
    if (CTipSoundManager* sounds = m_ctx.frame->GetSoundManager())
      sounds->AddItemAtTail(new SoundTipItem(SoundTipItem::kPlay, 0));
  RequestFlash();
}

// Price-limit clears go to each state that holds the kind for the instrument and ignore the
// event's account; other clears concern the one account named. A state left without a risk loses
// its row.
void CRiskAccountView::OnReciveRiskCancel(std::unique_ptr<AccountRiskEvent> event) {
  if (event == nullptr || m_ctx.states == nullptr) return;
  AccountRiskBatch batch(this);
  const std::string instrument = RecordText(event->InstrumentID);
  if (event->Kind == K::UpperLimitPrice || event->Kind == K::LowerLimitPrice) {
    // Collected first: removing a row removes its state from the list.
    std::vector<AccountRiskState*> holders;
    for (int i = 0; i < m_ctx.states->GetCount(); ++i) {
      AccountRiskState* state = m_ctx.states->GetAt(i);
      if (state->HasKind(event->Kind, instrument.c_str())) holders.push_back(state);
    }
    for (AccountRiskState* state : holders) {
      state->ClearKind(event->Kind, instrument.c_str());
      // A state that still holds another risk keeps its row and gets a new text.
      if (!state->HasAnyRisk())
        RemoveAccountRow(state);
      else
        OweText(state, RebuiltText);
    }
    return;
  }
  AccountRiskState* state = m_ctx.states->FindByAccount(event->Account);
  // Clearing a kind the state does not hold changes nothing, so no text is rebuilt.
  if (state == nullptr || !state->HasKind(event->Kind, instrument.c_str())) return;
  state->ClearKind(event->Kind, instrument.c_str());
  // If the row is removed in the next step, RemoveAccountRow cancels this debt again.
  OweText(state, RebuiltText);
  if (!state->HasAnyRisk()) RemoveAccountRow(state);
}

// The account's funds are in order again, so the margin-call and force-close kinds and their
// near-limit forms are cleared. Position, cancel and price kinds are left alone and keep the row
// if one of them holds.
void CRiskAccountView::OnAccountRiskNormal(void* account) {
  if (m_ctx.states == nullptr) return;
  AccountRiskState* state = m_ctx.states->FindByVirtualAccount(static_cast<VirtualAccount*>(account));
  if (state == nullptr) return;
  for (int kind : {K::FundMarginCall, K::MarginCall, K::ForceClose, K::MarginCallNear, K::ForceCloseNear})
    state->ClearKind(kind, nullptr);
  if (!state->HasAnyRisk())
    RemoveAccountRow(state);
  else
    OweText(state, RebuiltText);
}

// A state of 1 clears the rule and other values raise it. Raising code 19 twice adds it once, and
// clearing a code that is not held does nothing; both return early without touching the grid.
void CRiskAccountView::SetProductRuleRisk(const char* name, int code, int state) {
  if (name == nullptr || m_ctx.states == nullptr) return;
  AccountRiskBatch batch(this);
  AccountRiskState* product = m_ctx.states->FindByProductName(name);
  if (product != nullptr) {
    auto& codes = product->productRules;
    auto found = std::find(codes.begin(), codes.end(), code);
    if (found != codes.end()) {
      if (state != 1) return;
      codes.erase(found);
    } else {
      if (state == 1) return;
      codes.push_back(code);
    }
    UpdateProductRow(name);
    return;
  }
  if (state == 1) return;
  auto created = std::make_unique<AccountRiskState>();
  created->name = name;
  created->productRules.push_back(code);
  product = created.release();
  m_ctx.states->Add(product);
  // The first text has no semicolons; later ones come from UpdateProductRow, which adds them.
  AddRow(product, BuildRuleText(product->productRules, false));
}

// Rebuilds a product's text from its rule codes. The text is empty once no code with a known rule
// text is left, and then both row and state go.
void CRiskAccountView::UpdateProductRow(const std::string& name) {
  if (name.empty()) return;
  AccountRiskState* product = m_ctx.states->FindByProductName(name);
  if (product == nullptr) return;
  const std::string text = BuildRuleText(product->productRules, true);
  if (text.empty()) {
    // The row is reached through the state, so it is dropped before the state is removed.
    DropRow(product->row);
    m_ctx.states->Remove(product);
    return;
  }
  product->detailText = text;
  SetDetailCell(product->row, text);
}

// The pointer belongs to the account or the state and is good only as long as they live; callers
// copy or print it at once. A state without an account is a product and gives its name.
const char* CRiskAccountView::AccountIdOf(const AccountRiskState& state) {
  if (state.realAccount != nullptr) return state.realAccount->accountId.c_str();
  if (state.virtualAccount != nullptr) return state.virtualAccount->accountId.c_str();
  return state.name.c_str();
}

void CRiskAccountView::AddRow(AccountRiskState* state, const std::string& detail) {
  const int type = state->GetAccountType();
  AppendRow(state, type == 1 ? kFundWord : type == 2 ? kOperationWord : kProductWord, AccountIdOf(*state), detail);
}

// Builds the row, links it with its state in both directions and adds it to the table. The grid
// shows it when the batch ends.
ReportRow* CRiskAccountView::AppendRow(AccountRiskState* state, const char* word, const std::string& id,
                                       const std::string& detail) {
  auto* row = new ReportRow();
  row->SetBookmark(state);
  state->row = row;
  CKelvoReportColumns* columns = m_grid.GetColumns();
  // Each column gets a cell, so the three known columns below can be written without checking for
  // a missing one.
  for (int i = 0; i < columns->GetAddedCount(); ++i) row->SetCell(columns->GetAdded(i), new ReportCell());
  if (m_pKindColumn != nullptr) row->GetCell(m_pKindColumn)->SetText(word);
  if (m_pIdColumn != nullptr) row->GetCell(m_pIdColumn)->SetText(id);
  if (m_pDetailColumn != nullptr) row->GetCell(m_pDetailColumn)->SetText(detail);
  m_pane.GetTable()->AddRow(row);
  m_bRowsChanged = true;
  return row;
}

void CRiskAccountView::SetDetailCell(ReportRow* row, const std::string& text) {
  // A hidden column keeps what it showed.
  if (row == nullptr || m_pDetailColumn == nullptr || !m_pDetailColumn->IsVisible()) return;
  row->GetCell(m_pDetailColumn)->SetText(text);
  // Asks EndBatch for a redraw, which is enough because the set of rows is unchanged.
  m_bTextsChanged = true;
}

// Holds back the text of one state at a time. Five raises in a row for account A build its text
// once; the order A, B, A builds it twice, because moving to another state writes the earlier one
// first.
void CRiskAccountView::OweText(AccountRiskState* state, uint8_t text) {
  if (state != m_pOwedState) {
    WriteOwedText();
    m_pOwedState = state;
  }
  // The flags add up, so a first text followed by a change in the same batch is owed as both, and
  // WriteOwedText then writes the rebuilt form.
  m_nOwedText |= text;
}

void CRiskAccountView::WriteOwedText() {
  AccountRiskState* state = m_pOwedState;
  const uint8_t owed = m_nOwedText;
  // The debt is cleared before anything is written, so it is settled on each way out of this
  // function.
  m_pOwedState = nullptr;
  m_nOwedText = 0;
  if (state == nullptr) return;
  // Sets no text flag: the row was added in this same batch, which has already asked for a
  // repopulation.
  if (owed == FirstText) {
    // Owed only while the detail column shows; every change since the add
    // would have owed a rebuild, so the state is as it was added.
    if (state->row != nullptr) state->row->GetCell(m_pDetailColumn)->SetText(BuildDetailText(*state, false));
  } else if ((owed & RebuiltText) != 0) {
    // Replaces a first text owed with it, as a rebuild right after the add did.
    state->detailText = BuildDetailText(*state, true);
    // The state keeps the new text even when a hidden column leaves the cell as it was.
    SetDetailCell(state->row, state->detailText);
    Log(4, "<Debug> RiskAccountView update risk Info %s", state->detailText.c_str());
  }
}

// Tells the matching account view that the risk is over, then drops the row and removes the state.
// Products have no account and so post nothing.
void CRiskAccountView::RemoveAccountRow(AccountRiskState* state) {
  if (m_ctx.frame != nullptr) {
    if (state->realAccount != nullptr)
      PostToView(m_ctx.frame->GetRealAccountWnd(), UM_AccountRiskCleared, state->realAccount, 0);
    else if (state->virtualAccount != nullptr)
      PostToView(m_ctx.frame->GetVirtualAccountWnd(), UM_AccountRiskCleared, state->virtualAccount, 0);
  }
  DropRow(state->row);
  // A text still owed to this state is given up, or WriteOwedText would later use a state that has
  // left the list.
  if (state == m_pOwedState) {
    m_pOwedState = nullptr;
    m_nOwedText = 0;
  }
  m_ctx.states->Remove(state);
}

// Adds a row for a per-trade alert. Its state is owned by m_perTrade and not put in the shared
// list, so the account lookups there do not find it and an account's other risks leave this row
// alone. Repeated alerts each add a row.
void CRiskAccountView::OnProfitRatioRisk(std::unique_ptr<ProfitRatioRiskItem> item) {
  if (item == nullptr) return;
  PerTradeRow entry;
  entry.state = std::make_unique<AccountRiskState>();
  // An alert with a broker id concerns a fund account, one without it an operation account.
  const bool fund = item->BrokerID.length() != 0;
  if (fund) {
    if (m_ctx.realAccounts != nullptr)
      entry.state->realAccount = m_ctx.realAccounts->GetRealAccount(item->AccountID.c_str(), item->BrokerID.c_str());
  } else if (m_ctx.virtualAccounts != nullptr) {
    entry.state->virtualAccount = m_ctx.virtualAccounts->GetVirtualAccount(item->AccountID.c_str());
  }
  // The id is kept as text, so the row can be shown and later cancelled even if no account was
  // found.
  entry.accountId = item->AccountID.c_str();
  entry.kindWord = fund ? kFundWord : kOperationWord;
  entry.instrument = item->InstrumentID.c_str();
  entry.direction = item->Direction;
  ReportRow* row = AppendRow(entry.state.get(), fund ? kFundWord : kOperationWord, entry.accountId,
                             ProfitRatioText(*item));
  // Moving the entry does not move the state it owns, so the row's bookmark stays valid.
  m_perTrade.emplace(row, std::move(entry));
}

// Removes each row that agrees in account id, kind of account, instrument and direction. The
// search goes on after a match, because the same alert may have been added more than once.
void CRiskAccountView::OnProfitRatioRiskCancel(std::unique_ptr<ProfitRatioRiskItem> item) {
  if (item == nullptr) return;
  const std::string word = item->BrokerID.length() != 0 ? kFundWord : kOperationWord;
  for (auto it = m_perTrade.begin(); it != m_perTrade.end();) {
    const PerTradeRow& entry = it->second;
    if (entry.accountId == item->AccountID.c_str() && entry.kindWord == word &&
        entry.instrument == item->InstrumentID.c_str() && entry.direction == item->Direction) {
      // Clears the bookmark before the erase frees the state it points at.
      DropRow(it->first);
      it = m_perTrade.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- texts ----

std::string CRiskAccountView::BuildDetailText(const AccountRiskState& state, bool rebuild) {
  // The first and the rebuilt text differ in two ways. The margin-call and force-close lines end
  // in a semicolon only when rebuilt, and the force-close line moves: with kinds 2 and 16 held,
  // the first text puts it after the near-margin line, the rebuilt one before it.
  std::string text;
  auto line = [&text](const char* item) {
    text += item;
    text += kLineEnd;
  };
  auto list = [&](int kind, const char* heading) {
    // A heading is written only if the kind is held, so no heading stands without its instruments.
    if (!state.HasKind(kind, nullptr)) return;
    text += heading;
    state.AppendInstrumentList(kind, text);
    text += kLineEnd;
  };
  if (state.HasKind0()) line(rebuild ? "资金不足，需要追保;" : "资金不足，需要追保");
  if (state.HasKind1()) line(rebuild ? "资金不足，需要追保;" : "资金不足，需要追保");
  if (rebuild && state.HasKind2()) line("资金不足，需要强平;");
  if (state.HasKind16()) line("接近追保限制;");
  if (state.HasKind17()) line("接近强平限制;");
  if (!rebuild && state.HasKind2()) line("资金不足，需要强平");
  list(K::PositionAmountLimit, "持仓金额达到限制: ");
  list(K::PositionVolumeLimit, "持仓量达到限制: ");
  list(K::CancelLimit, "撤单次数达到限制: ");
  list(K::UpperLimitPrice, "行情价格涨停: ");
  list(K::LowerLimitPrice, "行情价格跌停: ");
  if (state.HasKind11()) {
    text += "持仓保证金总和达到限制";
    state.AppendMarginLimitText(text);
    text += kLineEnd;
  }
  if (state.HasKind13()) {
    text += "持仓保证金总和接近限制";
    state.AppendMarginNearText(text);
    text += kLineEnd;
  }
  if (state.HasKind12()) {
    text += "持仓总量达到限制:";
    state.AppendVolumeLimitText(text);
    text += kLineEnd;
  }
  if (state.HasKind14()) {
    text += "持仓总量接近限制";
    state.AppendVolumeNearText(text);
    text += kLineEnd;
  }
  list(K::PositionVolumeNear, "持仓量接近限制: ");
  list(K::PositionMarginNear, "持仓保证金接近限制: ");
  list(K::CancelNear, "撤单接近限制: ");
  return text;
}

const char* CRiskAccountView::RuleText(int code) {
  static const char* const texts[] = {
      "持仓数量",                          // 18
      "汇总市值",                          // 19
      "全天的交易市值",                    // 20
      "市场数量比例限制（持有量/市场总量）",  // 21
      "保证金/总资金的比例",               // 22
      "敞口头寸数量",                      // 23
      "敞口市值占比(持仓市值/总资金)",     // 24
      "敞口市值",                          // 25
      "敞口保证金",                        // 26
      "合计持仓数量",                      // 27
      "合计汇总市值",                      // 28
      "合计全天的交易市值",                // 29
      "合计市场数量比例限制（持有量/市场总量）",  // 30
      "合计保证金/总资金的比例",           // 31
      "合计敞口头寸数量",                  // 32
      "合计合计敞口市值",                  // 33
      "合计敞口市值占比(持仓市值/总资金)",  // 34
      "合计敞口保证金",                    // 35
      "合计绝对敞口市值",                  // 36
      "合计当日最大亏损",                  // 37
      "合计隔夜保证金",                    // 38
      "合计隔夜市值",                      // 39
      "合计隔夜敞口市值",                  // 40
      "合计隔夜敞口保证金",                // 41
      "合计隔夜绝对敞口市值",              // 42
      "合计隔夜绝对敞口保证金",            // 43
      "净值",                              // 44
  };
  // The table starts at code 18, so code 22 reads entry 4 and code 44 the last one, 26. A new rule
  // needs both its text at the end and a higher limit here.
  if (code < 18 || code > 44) return nullptr;
  return texts[code - 18];
}

// Joins the rule texts, one per line, in the order in which the rules were raised. Codes without a
// text are skipped, so the result can be empty although codes are held.
std::string CRiskAccountView::BuildRuleText(const std::vector<int32_t>& codes, bool rebuild) {
  std::string text;
  for (int32_t code : codes) {
    const char* rule = RuleText(code);
    if (rule == nullptr) continue;
    text += rule;
    if (rebuild) text += ";";
    text += kLineEnd;
  }
  return text;
}

std::string CRiskAccountView::ProfitRatioText(const ProfitRatioRiskItem& item) {
  // A ratio of 0.05 is printed as 5.000000, which compares directly with a threshold of 5. A text
  // longer than the buffer is cut off, not overrun.
  char buffer[512];
  // The threshold is in percent and the ratio a fraction: both shown in percent.
  std::snprintf(buffer, sizeof(buffer), "合约:%s|%s 超过设置的逐笔浮盈权益占比:%f 当前逐笔浮盈权益占比为:%f",
                item.InstrumentID.c_str(), item.Direction == '0' ? "买" : "卖", item.Threshold, item.Ratio * 100);
  return buffer;
}

// ---- the grid ----

std::string CRiskAccountView::CellText(int displayIndex, const char* caption) {
  // A row, column or cell that is not there reads as empty text.
  ReportRow* row = m_pane.GetTable()->GetRow(displayIndex);
  CKelvoReportColumn* column = m_pane.GetLayout().FindColumn(caption);
  if (row == nullptr || column == nullptr) return "";
  const ReportCell* cell = row->FindCell(column);
  return cell != nullptr ? cell->GetText() : "";
}

void CRiskAccountView::OnGridNotify(const ReportNotify& notify) {
  if (notify.code == NM_CLICK) {
    // A click that hits no row is passed on as index -1.
    OnRowClicked(notify.pRow != nullptr ? notify.pRow->GetIndex() : -1);
  }
}

void CRiskAccountView::OnRowClicked(int displayIndex) {
  ReportRow* row = m_pane.GetTable()->GetRow(displayIndex);
  if (row == nullptr) return;
  AccountRiskBatch batch(this);
  auto* state = static_cast<AccountRiskState*>(row->GetBookmark());
  // A row already dropped but not yet removed has no state and is ignored.
  if (state == nullptr) return;
  void* account = nullptr;
  int kind = 0;
  // Asked first, because the state of a per-trade row can hold an account as well and would
  // otherwise be taken for an ordinary one.
  auto perTrade = m_perTrade.find(row);
  if (perTrade != m_perTrade.end()) {
    // The alert may outlive its account: look it up again by id.
    const PerTradeRow& entry = perTrade->second;
    if (entry.kindWord == kFundWord) {
      if (m_ctx.realAccounts != nullptr && state->realAccount != nullptr)
        account = m_ctx.realAccounts->GetRealAccount(entry.accountId.c_str(),
                                                     state->realAccount->brokerId.c_str());
      // The kind goes along with the account so that the receiver knows what the pointer is: 4 for
      // a fund account, 3 for an operation account.
      kind = 4;
    } else {
      if (m_ctx.virtualAccounts != nullptr) account = m_ctx.virtualAccounts->GetVirtualAccount(entry.accountId.c_str());
      kind = 3;
    }
  } else if (state->realAccount != nullptr) {
    account = state->realAccount;
    kind = 4;
  } else if (state->virtualAccount != nullptr) {
    account = state->virtualAccount;
    kind = 3;
  } else {
    // A product has no account to show; the click only brings its rule text up to date.
    UpdateProductRow(state->name);
    return;
  }
  if (account == nullptr || m_ctx.frame == nullptr) return;
  PostToView(m_ctx.frame->GetAccountInfoWnd(), UM_ShowAccountInfo, account, kind);
}

PaneMenuItems CRiskAccountView::ContextMenu(const PaneMenuTarget&) { return OnContextMenu(); }

// Neither menu command writes a file or asks a question, so picker and prompt are not passed on.
void CRiskAccountView::OnCommand(int command, KelvoFilePicker&, KelvoPrompt&) { OnCommand(command); }

const PaneMenuItems& CRiskAccountView::OnContextMenu() {
  LogUi("RiskAccVew R Clk");
  return MenuItems();
}

void CRiskAccountView::OnCommand(int command) {
  OnReportCommand(command, {CmdTextAndColors, CmdAutoFit}, kSettingsStartItem, [this] { AutoFitColumns(); });
}

// ---- style and layout ----

void CRiskAccountView::SetAlternateColor() {
  // Must be run again whenever the background colour changes, as BuildPane and ApplyStyle do.
  m_grid.GetPaintManager()->m_clrSecondBack.SetCustomValue(DarkenColor(GetBackColor(), 0.95));
}

int32_t CRiskAccountView::GetAlternateBackColor() const { return m_grid.GetPaintManager()->m_clrSecondBack; }

void CRiskAccountView::GetTextFont(LogFont& font) const { m_pane.GetLayout().GetTextFont(font); }
int32_t CRiskAccountView::GetForeColor() const { return m_pane.GetLayout().GetForeColor(); }
int32_t CRiskAccountView::GetBackColor() const { return m_pane.GetLayout().GetBackColor(); }
int CRiskAccountView::GetColumnCount() const { return m_grid.GetColumns()->GetCount(); }
CKelvoReportColumn* CRiskAccountView::GetColumnAt(int i) const { return m_grid.GetColumns()->GetAt(i); }
int CRiskAccountView::GetRowHeight() const { return m_pane.GetLayout().GetRowHeight(); }

void CRiskAccountView::ApplyStyle(const ListStyle& style) {
  m_pane.GetLayout().ApplyStyle(style);
  SetAlternateColor();
  m_grid.RedrawControl();
}

bool CRiskAccountView::SaveLayout(LayoutWriter& writer) {
  const int failures = writer.GetFailureCount();
  // The layout is written between a begin and a commit of its own. Success needs the commit and no
  // new failure; failures counted before this call are left out by comparing with the count taken
  // above.
  writer.Begin();
  m_pane.GetLayout().WriteLayout(writer);
  return writer.Commit() && writer.GetFailureCount() == failures;
}

void CRiskAccountView::AutoFitColumns() { m_pane.GetLayout().AutoFitColumns(false); }
