#pragma once
// Stand-in for the market-data manager until it lands in the session: made
// with the log, told the configuration, releases nothing.
class ConfigObject;
class Kelvo_Log;

class Md {
 public:
  explicit Md(Kelvo_Log* log) : m_pLog(log) {}
  Md(const Md&) = delete;
  Md& operator=(const Md&) = delete;
  // Chooses the market-data server group and type from the configuration.
  void InitFromConfig(ConfigObject*) {}
  // Releases the market-data feeds.
  void Release() {}

 private:
  Kelvo_Log* m_pLog;
};
