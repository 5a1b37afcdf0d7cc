#pragma once
// The log lines of one market-data feed. Each feed has its own set; levels are
// those of the set's kind of line ("<Error>" 1, "<Warn>" 2, "<App>" 3,
// "<Debug>" 4) unless a level field says otherwise.
struct MdFeedTexts {
  const char* frontConnected;    // 3
  const char* frontLost;         // 2
  const char* loginAnswer;       // 3
  int subscriptionLevel;
  const char* subscription;
  const char* subscriptionInstrument;  // "[%s]"
  const char* subscriptionError;       // "[%d][%s]"
  int unsubscriptionLevel;
  const char* unsubscription;
  int errorLevel;
  const char* errorAnswer;
  const char* release;           // 3
  const char* alreadyCreated;    // 3
  const char* creating;          // 3
  const char* flowFolderFail;    // 1, "[%s]"
  const char* spiRegistered;     // 3
  const char* front;             // 4, "[%s]"
  const char* init;              // 3
  const char* initDone;          // 3
  const char* loginRequest;      // 3
  const char* subscribeEach;     // 3, "[%s]"; null: ids are not logged
};

extern const MdFeedTexts CtpMdFeedTexts;
extern const MdFeedTexts KvMdFeedTexts;
extern const MdFeedTexts GlobalMdFeedTexts;
extern const MdFeedTexts StockMdFeedTexts;
