#pragma once
// Tells the callers' three transaction statements from every other text, so
// that the database can count them and nest transactions with savepoints.

class TransactionStatement {
 public:
  enum Kind { NotTransaction = 0, Begin = 1, Commit = 2, Rollback = 3 };

  // Only "Begin Transaction;", "Commit Transaction;" and "Rollback Transaction;"
  // in any letter case with blanks before or after; anything else, including a
  // caller's own BEGIN or SAVEPOINT, is NotTransaction and passes through.
  static Kind Classify(const char* sql);
};
