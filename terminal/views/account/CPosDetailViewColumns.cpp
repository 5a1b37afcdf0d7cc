/*
 * Keeps the pane's column facts in one table and hands out a row by Column value.
 */
#include "CPosDetailViewColumns.h"

namespace PosDetailColumns {

namespace {

// Rows stand in the order of enum Column, since InfoOf indexes by its value.
const Info kColumns[Count] = {
    {"成交编号", false, false}, {"合约", false, false},   {"方向", false, false},   {"手数", true, false},
    {"开仓价", true, false},    {"占用保证金", true, false}, {"持仓类型", false, false}, {"投保", false, false},
    {"持盈", false, true},      {"交易所", false, false},  {"昨结算", true, false},  {"浮盈", false, true},
    {"最新价", false, false},   {"合约名", false, false},  {"TAS", false, false},
};

}  // namespace

// No range check: column must lie from 0 to Count - 1.
const Info& InfoOf(int column) { return kColumns[column]; }

}  // namespace PosDetailColumns
