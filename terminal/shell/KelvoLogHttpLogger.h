#pragma once
// The downloader's lines into the program log, at the downloader's levels.
#include "HttpLogger.h"
#include "Kelvo_Log.h"

class KelvoLogHttpLogger : public HttpLogger {
 public:
  // log is borrowed and may be null.
  explicit KelvoLogHttpLogger(Kelvo_Log* log) : m_pLog(log) {}
  void LogText(int level, const char* text) override {
    if (m_pLog) m_pLog->Trace(level, "%s", text);
  }

 private:
  Kelvo_Log* m_pLog;
};
