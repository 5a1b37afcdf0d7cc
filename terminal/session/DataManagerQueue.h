#pragma once
// What session code hands to the risk engine's data manager: one operation
// per message type it produces. Each operation copies what it is given (or
// takes over what it is handed) and queues it for the data manager's thread.
// The data manager implements it; session code reaches it only through
// GetAppDataManagerQueue (SessionObjects.h). Any thread.
class MarketInfo;

class DataManagerQueue {
 public:
  virtual ~DataManagerQueue() = default;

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
