#pragma once
// What session code hands to the risk engine's data manager: one operation
// per message type it produces. Each operation copies what it is given (or
// takes over what it is handed) and queues it for the data manager's thread.
// The data manager implements it; session code reaches it only through
// GetAppDataManagerQueue (SessionObjects.h). Any thread.
#include <memory>
#include <vector>

#include "InvestorMoneyList.h"
#include "InvestorPositionMap.h"
#include "KVMonitorRecords.h"

// The records of a position query's answer, in arrival order.
using PositionQueryList = std::vector<InvestorPositionField>;

class MarketInfo;

class DataManagerQueue {
 public:
  virtual ~DataManagerQueue() = default;

  // Type 1: the batch's changed money records of operation accounts (copied).
  virtual void RtnMonToQueue(const InvestorMoneyList& money) = 0;
  // Type 4: an operation account's money answer.
  virtual void SendRspQryMon(const InvestorMoneyField& money) = 0;
  // Type 5: the batch's operation-account positions, handed over.
  virtual void RtnVirPosToQueue(std::unique_ptr<InvestorPositionMap> positions) = 0;
  // Type 6: every waiting fund-account position (deep-copied).
  virtual void RtnRealPosToQueue(const InvestorPositionMap& positions) = 0;
  // Type 7: an operation account's amount sent outside any query.
  virtual void RtnAmoToQueue(const AccountAmountField& amount) = 0;
  // Types 8 and 9: the answer of the query of every operation (fund) account's positions.
  virtual void RspQryposToQueue(const PositionQueryList& positions) = 0;
  virtual void RspQryRealPosToQueue(const PositionQueryList& positions) = 0;
  // Types 10 and 11: the end and each row of a pool answer.
  virtual void RspPoolFin(const PoolInfoField& pool) = 0;
  virtual void RspPoolToQueue(const PoolInfoField& pool) = 0;
  // Types 12 and 13: each rule row and the end of a plan answer.
  virtual void RspPlanToQueue(const RiskPlanField& plan, int requestId) = 0;
  virtual void RspPlanFin(const RiskPlanField& plan, int requestId) = 0;
  // Type 14: a pushed plan change; type 15: a pushed band change of an operation account.
  virtual void RtnPlanUpdateToQueue(const RiskPlanUpdateField& update) = 0;
  virtual void RtnNet2PlanUpdateToQueue(const QryNetValue2RiskPlanField& update) = 0;
  // Types 16 and 17: each band row and the end of an operation account's band answer.
  virtual void RspNet2PlanToQueue(const NetValue2RiskPlanField& band) = 0;
  virtual void RspNet2PlanFinToQueue(const NetValue2RiskPlanField& band) = 0;
  // Types 21 and 22: a position of one operation (fund) account answered outside the full query.
  virtual void RspSinglePosToQueue(const InvestorPositionField& position) = 0;
  virtual void RspSingleRealPosToQueue(const InvestorPositionField& position) = 0;
  // Types 23 and 24: the end of an operation (fund) position answer.
  virtual void RspQryPosFinToQueue() = 0;
  virtual void RspQryRealPosFinToQueue() = 0;

  // Type 69: drop the account's rows from the selected positions before its
  // positions are queried again. The text is copied.
  virtual void DropAccountSelectedPosToQueue(const char* accountId) = 0;

  // Type 0: a quote the quote throttle released; a copy of the record's quote
  // taken under its lock. Drives every quote-driven check.
  virtual void RtnMarketToQueue(MarketInfo* record) = 0;
  // Type 66: every quote as it arrives, before any throttling: the instrument
  // id, the last price and the update time, taken under the record's lock.
  virtual void RtnMarketPriceToQueue(MarketInfo* record) = 0;
};
