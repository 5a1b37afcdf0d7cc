#pragma once
// What session code hands to the risk engine's data manager: one operation
// per message type it produces. Each operation copies what it is given (or
// takes over what it is handed) and queues it for the data manager's thread.
// The data manager implements it; session code reaches it only through
// GetAppDataManagerQueue (SessionObjects.h). Any thread.
class DataManagerQueue {
 public:
  virtual ~DataManagerQueue() = default;

  // Type 69: drop the account's rows from the selected positions before its
  // positions are queried again. The text is copied.
  virtual void DropAccountSelectedPosToQueue(const char* accountId) = 0;
};
