#pragma once
// Runs the statements that store the panes' layouts and the views' own
// settings, through bound values only. The main frame's close opens one
// transaction around every pane's writer; a pane that writes at another time
// (a batch-group grid taking a style, a view being destroyed) opens its own,
// which then commits on its own. A statement that fails is logged and the
// writer goes on with the next, so one bad row never costs the other panes
// their layouts; a failure that ends the whole transaction is logged once.
// A writer that goes with levels still open rolls them back.
// User-interface thread only.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "KelvoDBParam.h"

class ConfigDB;
class ConfigTransaction;
class Kelvo_Log;

class LayoutWriter {
 public:
  // Both borrowed; log may be null.
  LayoutWriter(ConfigDB* db, Kelvo_Log* log);
  ~LayoutWriter();
  LayoutWriter(const LayoutWriter&) = delete;
  LayoutWriter& operator=(const LayoutWriter&) = delete;

  // "Begin TransAction;"; inside an open one it nests.
  void Begin();
  // "Commit Transaction;" of the innermost open Begin. False when the
  // outermost commit failed: nothing of the transaction was kept.
  bool Commit();
  // One statement; false when it failed (already logged).
  bool Execute(const char* sql, const KelvoDBParam* params, int count);
  bool Execute(const char* sql, std::initializer_list<KelvoDBParam> params) {
    return Execute(sql, params.begin(), static_cast<int>(params.size()));
  }

  // System setting id in table systemconfig takes value: the row is updated,
  // or inserted when there is none.
  void WriteSystemSetting(int id, int value);

  int GetDepth() const { return static_cast<int>(m_levels.size()); }
  // Statements that failed since the outermost Begin (refusals after the
  // transaction ended are not counted again).
  int GetFailureCount() const { return m_nFailures; }
  // True once the engine ended the open transaction after an error.
  bool IsTransactionEnded() const { return m_bEnded; }
  ConfigDB* GetDatabase() const { return m_pDB; }

 private:
  void ReportFailure(const char* sql, int rc);
  bool TransactionAlive();

  ConfigDB* m_pDB;
  Kelvo_Log* m_pLog;
  // The open levels, innermost last.
  std::vector<std::unique_ptr<ConfigTransaction>> m_levels;
  int m_nFailures = 0;
  bool m_bEnded = false;
};
