/*
 * Turns a trade's one-character flags into display words by scanning small constant tables, with a
 * fallback chosen by the calling function. Detail and export texts share all three full tables and
 * differ only in that fallback. The summaries share just the hedge table, using a two-way test for
 * direction and a shorter table for offsets.
 */
#include "TradeDetailTexts.h"

namespace {

// The text of a flag in a table of (flag, text) pairs, otherwise when absent.
struct FlagText {
  char flag;
  const char* text;
};

template <int N>
const char* Lookup(const FlagText (&table)[N], char flag, const char* otherwise) {
  for (const FlagText& entry : table)
    if (entry.flag == flag) return entry.text;
  return otherwise;
}

const FlagText kDirections[] = {{'0', "买"}, {'1', "卖"}};
const FlagText kOffsets[] = {{'0', "开仓"}, {'1', "平仓"}, {'2', "强平"}, {'3', "平今"},
                             {'4', "平昨"}, {'5', "强减"}, {'6', "强平"}};
const FlagText kHedges[] = {{'1', "投机"}, {'2', "套利"}, {'3', "套保"}};
// Leaving out '1', '2', '5' and '6' is what folds them into the fallback: '2' reads 强平 in the
// detail texts but 平仓 in a summary.
const FlagText kSummaryOffsets[] = {{'0', "开仓"}, {'3', "平今"}, {'4', "平昨"}};

}  // namespace

namespace TradeDetailTexts {

std::string TrimBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // An all-blank or empty text must leave here, because substr would throw with npos as its start.
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

const char* DetailDirection(char direction) { return Lookup(kDirections, direction, ""); }
const char* DetailOffset(char offset) { return Lookup(kOffsets, offset, ""); }
const char* DetailHedge(char hedge) { return Lookup(kHedges, hedge, ""); }

const char* SummaryDirection(char direction) { return direction == '0' ? "买" : "卖"; }
const char* SummaryOffset(char offset) { return Lookup(kSummaryOffsets, offset, "平仓"); }
const char* SummaryHedge(char hedge) { return Lookup(kHedges, hedge, "-"); }

const char* ExportDirection(char direction) { return Lookup(kDirections, direction, "未知"); }
const char* ExportOffset(char offset) { return Lookup(kOffsets, offset, "未知"); }
const char* ExportHedge(char hedge) { return Lookup(kHedges, hedge, "未知"); }

}  // namespace TradeDetailTexts
