/*
 * Counts clock ticks for its tasks and, once the views, positions and quotes are all there, has
 * missing market values filled in. RunTasks drives RunTask, whose result decides a task's fate:
 * true removes it, false leaves it for the next tick. CheckMarketValue tests its conditions in
 * order and changes no values until all of them hold.
 */
#include "MarketValueChecker.h"

#include <map>
#include <string>

#include "CMarketInfoView.h"
#include "Kelvo_Log.h"
#include "MainFrameServices.h"
#include "PositionQueryView.h"
#include "VirtualAccountManager.h"

MarketValueChecker::MarketValueChecker(MainFrameServices* frame, VirtualAccountManager* accounts)
    : m_pFrame(frame), m_pAccounts(accounts) {}

std::unique_ptr<MarketValueChecker> MarketValueChecker::CreateForMainFrame(MainFrameServices* frame,
                                                                           VirtualAccountManager* accounts,
                                                                           Kelvo_Log* log) {
  auto checker = std::make_unique<MarketValueChecker>(frame, accounts);
  checker->SetLog(log);
  const int count = accounts != nullptr ? accounts->GetAccountCount() : 0;
  checker->AddTask(count < 21 ? 5 : 8);
  return checker;
}

void MarketValueChecker::AddTask(int interval) {
  if (m_pLog != nullptr) m_pLog->Trace(3, "[checker] add task: Market value");
  auto task = std::make_unique<CheckerTask>();
  task->interval = interval;
  m_tasks.push_back(std::move(task));
}

void MarketValueChecker::RunTasks() {
  // The index moves on only when a task stays. Erasing task 0 shifts the next one into its place,
  // and it still gets its tick in this same pass.
  for (size_t i = 0; i < m_tasks.size();) {
    CheckerTask& task = *m_tasks[i];
    ++task.ticks;
    // The count keeps rising after a failed check, so an interval of 5 means checks at ticks 5, 6,
    // 7 and so on until one succeeds.
    if (task.ticks >= task.interval && RunTask(task)) {
      m_tasks.erase(m_tasks.begin() + static_cast<long>(i));
      continue;
    }
    ++i;
  }
}

bool MarketValueChecker::RunTask(CheckerTask& task) {
  if (task.kind != CheckerTask::KindMarketValue) return true;
  return CheckMarketValue();
}

bool MarketValueChecker::CheckMarketValue() {
  Kelvo_Log* log = m_pLog;
  auto trace = [log](int level, const char* text) {
    // Passed through "%s" so that a percent sign in the text is not read as a format.
    if (log != nullptr) log->Trace(level, "%s", text);
  };
  trace(3, "[checker] begin task: check market value");
  PositionQueryView* accountView = m_pFrame != nullptr ? m_pFrame->GetVirtualAccountView() : nullptr;
  if (accountView == nullptr) {
    trace(2, "[checker] <warn> virVew is NULL");
    return false;
  }
  // m_pFrame can't be null here, because a null frame already ended the check through accountView.
  CMarketInfoView* marketView = m_pFrame->GetMarketView();
  if (marketView == nullptr) {
    trace(2, "[checker] <warn> MkVew is NULL");
    return false;
  }
  if (!accountView->IsPositionQueryFinished()) {
    trace(2, "[checker] <warn> pos not qry finish");
    return false;
  }
  trace(3, "[checker] exist null mkvalue item, will update");
  std::map<std::string, std::string> instruments;
  if (m_pAccounts != nullptr) m_pAccounts->CollectNonOptionInstruments(instruments);
  // The first instrument without a quote ends the check. An empty map passes straight through, and
  // the task then completes.
  for (const auto& entry : instruments) {
    // A row is made when an instrument is subscribed; only a quote gives a value.
    const MarketRow* row = marketView->GetMarketRow(entry.first.c_str());
    if (row == nullptr || !row->hasQuote) {
      if (log != nullptr) log->Trace(2, "[checker] <warn>market not arrive [%s]", entry.first.c_str());
      return false;
    }
  }
  // The values are recomputed before the view's rows are updated, so that the update can show the
  // new ones.
  if (m_pAccounts != nullptr) m_pAccounts->RefreshZeroPositionValues(marketView);
  accountView->UpdateAllRows();
  trace(3, "[checker] end task: check market value");
  return true;
}
