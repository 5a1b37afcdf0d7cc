#pragma once
// The state of the login that many windows and the risk engine read, and the
// small formatting and time operations the views share. The application's
// object lives on the user-interface thread; the data manager keeps a copy.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>

#include "KVMonitorRiskRecords.h"
#include "Kelvo_String.h"

class PublicData {
 public:
  // Seconds since 1970 now; replaceable so tests can move the clock.
  typedef time_t (*ClockFunction)();
  static void SetClock(ClockFunction clock);

  PublicData();
  // A full copy, the valuation model included (the data manager's copy).
  PublicData(const PublicData& other);
  PublicData& operator=(const PublicData& other);
  virtual ~PublicData();

  int TradingDay = 0;  // yyyymmdd
  Kelvo_String UserID;
  // Kept in memory only, never logged, shown or written anywhere.
  Kelvo_String Password;
  uint32_t LoginTick = 0;   // millisecond tick count when the login answer came
  time_t ServerTime = 0;    // the server's time of day, as ParseTimeOfDay gives it; see LoadServerTime
  std::map<int, Kelvo_String> GroupNames;
  int LogLevel = 0;
  int RequestCounter = 0;
  int Today = 0;  // yyyymmdd, computed on first use
  Kelvo_String ManagerRoleName;
  Kelvo_String RiskRoleName;
  Kelvo_String InvestRoleName;
  OptValuationModel* ValuationModel = nullptr;  // owned
  int PlatformType = 0;                         // 0 product platform, 1 group platform
  // The risk kind of every operation account ('0' to '4', see VirtualRiskKind.h):
  // a non-zero risk type of the global-configuration answer replaces it.
  char VirtualRiskKind = '0';
  // Set by the risk-monitor wrapper when it queues the query of every fund
  // account's positions, cleared when that answer ends; the fund-account view
  // does not query one account again meanwhile. Socket and UI threads.
  std::atomic<bool> FundPositionQueryRunning{false};

  // The first name seen for a group id stays.
  void AddGroupName(int groupId, const char* name);
  // Takes a copy; a newer answer replaces the older one.
  void SetValuationModel(const OptValuationModel& model);

  // The next order reference: today's date plus 1, plus 2, ... for the life of the process.
  int NextRequestId();
  int GetToday();
  static int DaysBetween(int a, int b);
  // Mode 0: a usable price (1e-7 < x < 1e7); otherwise an amount (-9999990 < x < 1e7).
  static bool IsValidValue(int mode, double x);
  // "hh:mm:ss" on a fixed day as a local time value; 0 for a text beginning with '-'.
  static time_t ParseTimeOfDay(const char* text);
  // ServerTime read and written whole: the user-interface thread sets the
  // application's while the data manager's thread reads it.
  time_t LoadServerTime() const;
  void StoreServerTime(time_t value);
  // ServerTime (LoadServerTime) as "%02d:%02d:%02d"; the buffer holds at least 9 bytes.
  void GetServerTimeText(char* buffer) const;
  void GetServerTime(char* buffer, int& hhmmss) const;
  static int GetHourOfTime(const char* text);
  static int GetRowHeightPadding(int fontHeight);
  static double ToPercent(double x) { return x * 100; }
  static void AppendUnitSuffix(float unit, Kelvo_String& caption);
  void SetPlatformType(int type) { PlatformType = type; }
  bool IsGroupPlatform() const { return PlatformType == 1; }
  static void GetExchangeName(const char* exchangeId, Kelvo_String& out);
};
