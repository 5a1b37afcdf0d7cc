#pragma once
// Free functions shared by the terminal's windows, stores and risk engine:
// the user-action log line, exchange names, flag texts, date arithmetic on
// integer dates (yyyymmdd), tick decimals and the tolerance test for amounts.
// Texts are GBK bytes.
#include <cstddef>
#include <cstring>
#include <string>

#include "Kelvo_String.h"

class Kelvo_Log;

// The program's log that LogUi writes to; set by the application at start-up (not owned).
void SetTerminalLog(Kelvo_Log* log);
// That log; null until set.
Kelvo_Log* GetTerminalLog();
// "[UI] [%s]" at level 3.
void LogUi(const char* text);

// One of "SHFE", "DCE", "CZCE", "CFFEX", "INE", "GFEX", ignoring case.
bool IsListedExchange(const char* exchangeId);
// The Chinese short name of an exchange (exact code); any other id is copied.
void GetExchangeShortName(const char* exchangeId, Kelvo_String& out);
void DirectionText(char direction, Kelvo_String& out);
char OppositeDirection(char direction);
void OffsetFlagText(char offset, Kelvo_String& out);
void HedgeFlagText(char hedge, Kelvo_String& out);
// Deletes every full-width space (A1 A1), then trims blanks and tabs.
void TrimFullWidthSpaces(Kelvo_String& text);
bool IsIneEcProduct(const char* exchangeId, const char* productId);

// True when a and b differ by less than 0.00001.
bool IsEqualEps(double a, double b);
// Decimals of x as printed with "%.8lf", trailing zeros not counted.
int CountDecimals(double x);
// x printed with format and read back: a price rounded to its tick's decimals.
double FormatToDouble(const char* format, double x);
// x printed with a printf format for one double ("%lf", "%.2f"), whatever the process locale.
std::string PrintedDouble(const char* format, double x);

int DaysInMonth(int year, int month);
// To the next month (December to January of the next year); the day becomes 0.
void NextMonth(int& year, int& month, int& day);
// The date n (>= 0) days later.
int AddDays(int date, int n);
// 1 Monday to 7 Sunday.
int GetWeekdayOfDate(int date);
// Whole days from a to b on the local calendar; 0 when b is before a.
int DaysBetweenDates(int a, int b);
// b equals a, or is the month after a (12 then 1).
bool IsNextOrSameMonth(int a, int b);

// Copies a text into a fixed field of N bytes: at most N - 1 bytes, and at most
// fromSize bytes of a source field that need not end in a NUL; always
// terminated. A null text gives "".
template <size_t N>
void CopyText(char (&to)[N], const char* from, size_t fromSize = N) {
  const size_t length = from != nullptr ? strnlen(from, fromSize < N - 1 ? fromSize : N - 1) : 0;
  std::memcpy(to, from != nullptr ? from : "", length);
  to[length] = '\0';
}
