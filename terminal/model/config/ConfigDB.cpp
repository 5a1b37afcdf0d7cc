/*
 * Passes each database call to the engine object it owns and answers with an error code when there
 * is none, so callers need only check results. Open comes before any statement, since it gives the
 * engine its file.
 */
#include "ConfigDB.h"

namespace {

// What the engine gives a caller that has no engine object (its library failed
// to make one): SQLite's "library used incorrectly".
constexpr int NoEngine = 21;

}  // namespace

ConfigDB::ConfigDB(KelvoDB* engine) : m_engine(engine) {}

ConfigDB::~ConfigDB() {
  if (m_engine != nullptr) m_engine->Release();
}

int ConfigDB::Open(const char* fileName, bool& created) {
  created = false;
  if (m_engine == nullptr) return NoEngine;
  // Tried without creating first, because only the failure of this open lets the second one report
  // the file as new.
  if (m_engine->Open(fileName, KelvoDB::FileEngine, KelvoDB::OpenReadWrite, 0, 0) == 0) return 0;
  const int rc = m_engine->Open(fileName, KelvoDB::FileEngine, KelvoDB::OpenCreate, 0, 0);
  created = rc == 0;
  return rc;
}

int ConfigDB::Execute(const char* sql) { return m_engine != nullptr ? m_engine->Execute(sql) : NoEngine; }

int ConfigDB::Query(const char* sql, KelvoRecordSet** recordSet) {
  if (m_engine != nullptr) return m_engine->Query(sql, recordSet);
  // Cleared so that the caller does not release a stale pointer after the failure.
  if (recordSet != nullptr) *recordSet = nullptr;
  return NoEngine;
}

int ConfigDB::ExecuteBound(const char* sql, const KelvoDBParam* params, int count) {
  return m_engine != nullptr ? m_engine->ExecuteBound(sql, params, count) : NoEngine;
}

int ConfigDB::QueryBound(const char* sql, const KelvoDBParam* params, int count, KelvoRecordSet** recordSet) {
  if (m_engine != nullptr) return m_engine->QueryBound(sql, params, count, recordSet);
  if (recordSet != nullptr) *recordSet = nullptr;
  return NoEngine;
}
