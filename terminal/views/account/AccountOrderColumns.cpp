/*
 * Holds the caption tables behind the column enums, for both the order list and the exercise grid.
 */
#include "AccountOrderColumns.h"

namespace AccountOrderColumns {

namespace {

// Indexed by Column, so entries must stay in the enum's order; InfoOf does no range check and
// needs 0 to Count - 1.
const Info kInfos[Count] = {
    {"合约", Info::Left},       {"买卖", Info::GridDefault}, {"投保", Info::Left},       {"价格", Info::Left},
    {"开平", Info::Left},       {"成交量", Info::Left},      {"报单编号", Info::Left},   {"报单状态", Info::Left},
    {"未成交量", Info::Left},   {"总报单量", Info::Left},    {"报单时间", Info::Left},   {"最后更新时间", Info::Left},
    {"交易所", Info::Left},     {"合约名", Info::Left},      {"成交均价", Info::Left},   {"委托金额", Info::Right},
    {"成交金额", Info::Right},
};

}  // namespace

const Info& InfoOf(int column) { return kInfos[column]; }

const std::vector<DeclaredColumn>& ExecColumns() {
  static const std::vector<DeclaredColumn> columns = [] {
    std::vector<DeclaredColumn> out;
    // The position of a caption is its ExecColumn value; reorder both together.
    for (const char* caption : {"报单编号", "合约", "开平", "投保", "方向", "数量", "执行类型", "插入时间", "撤销时间",
                                "执行结果", "状态信息"}) {
      DeclaredColumn column{caption, 60};
      out.push_back(column);
    }
    return out;
  }();
  return columns;
}

}  // namespace AccountOrderColumns
