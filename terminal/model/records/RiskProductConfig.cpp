/*
 * Reads the ratio table into heap records appended to the caller's list.
 */
#include "RiskProductConfig.h"

#include "ConfigDB.h"
#include "KelvoRecordSet.h"

bool LoadRiskProductConfig(ConfigDB& db, std::vector<std::unique_ptr<RiskConfigRecord>>& records) {
  KelvoRecordSet* rows = nullptr;
  if (db.Query("select riskID,pruductid,value from riskProductconfig", &rows) != 0 || rows == nullptr) {
    if (rows != nullptr) rows->Release();
    return false;
  }
  for (; !rows->IsEOF(); rows->Next()) {
    auto record = std::make_unique<RiskConfigRecord>();
    const char* code = rows->GetText(1);
    // A null text becomes an empty code, because a std::string must not be assigned from a null
    // pointer.
    record->code = code != nullptr ? code : "";
    record->value = rows->GetDouble(2);
    records.push_back(std::move(record));
  }
  rows->Release();
  return true;
}
