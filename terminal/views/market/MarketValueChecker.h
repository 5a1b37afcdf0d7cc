#pragma once
// Small deferred tasks on the main frame's one-second clock. Its one task
// kind waits until the operation-account view has its positions and every
// held instrument that is no option has had a quote in the market view, then
// has the zero market values recomputed once from those quotes, redraws the
// view and ends. A condition not met only waits for the next tick, with its
// warning. User-interface thread only.
#include <memory>
#include <vector>

#include "CheckerTask.h"

class Kelvo_Log;
class MainFrameServices;
class VirtualAccountManager;

class MarketValueChecker {
 public:
  // Both borrowed; the frame gives the two views, accounts is the
  // application's operation-account store (null counts as no positions).
  MarketValueChecker(MainFrameServices* frame, VirtualAccountManager* accounts);
  MarketValueChecker(const MarketValueChecker&) = delete;
  MarketValueChecker& operator=(const MarketValueChecker&) = delete;

  // The frame's set-up at the end of its creation: a checker with the log
  // and one market-value task, checked from the 5th tick while the store holds
  // fewer than 21 accounts, else from the 8th.
  static std::unique_ptr<MarketValueChecker> CreateForMainFrame(MainFrameServices* frame,
                                                                VirtualAccountManager* accounts, Kelvo_Log* log);

  void SetLog(Kelvo_Log* log) { m_pLog = log; }
  void AddTask(int interval);
  // One clock tick for every task; tasks done are removed.
  void RunTasks();
  bool RunTask(CheckerTask& task);
  bool CheckMarketValue();
  const std::vector<std::unique_ptr<CheckerTask>>& GetTasks() const { return m_tasks; }

 private:
  MainFrameServices* m_pFrame;
  VirtualAccountManager* m_pAccounts;
  Kelvo_Log* m_pLog = nullptr;
  std::vector<std::unique_ptr<CheckerTask>> m_tasks;
};
