#pragma once
// The number of order cancels of an account in one instrument, from the
// server's cancel-count record. Owned by the account; the account-detail view
// gets a copy with each change.

class CancelTimesInfo {
 public:
  // All empty, count 0.
  CancelTimesInfo();
  // Empty account id.
  CancelTimesInfo(const char* instrumentId, int cancelTimes);

  char InstrumentID[32];
  int CancelTimes;
  char AccountID[13];  // empty until set by the maker

  void SetCancelTimes(int cancelTimes) { CancelTimes = cancelTimes; }
  int GetCancelTimes() const { return CancelTimes; }
  const char* GetInstrumentId() const { return InstrumentID; }
  // The instrument id, the count and the account id.
  void CopyFrom(const CancelTimesInfo& other);
};
