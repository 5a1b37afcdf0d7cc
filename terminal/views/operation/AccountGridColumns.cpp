/*
 * Ties the column indexes of the account grids to captions, by which FindColumn looks them up in a
 * stored layout.
 */
#include "AccountGridColumns.h"

#include "CKelvoReportColumn.h"
#include "ReportPaneLayout.h"

namespace AccountGridColumns {

const char* Caption(int column) {
  // Entries follow the order of the Column enum, so a column added there needs its caption at the
  // same position here.
  static const char* const kCaptions[Count] = {
      "置顶", "开仓状态", "账号", "别名", "姓名", "电话", "上日结存", "入金", "出金", "优先资金",
      "保证金", "持盈", "权利金收支", "市值权益", "市值权益风险度", "总出入金", "逐笔盈亏", "持盈比例",
      "平盈", "手续费", "最大回撤", "最大回撤(相对昨日)", "可用", "可取", "动态权益", "利润",
      "利润率", "风险度", "当前风险度值", "冻结保证金", "冻结手续费", "连接状态", "净盈利", "日损益",
      "份额", "单位净值", "总净值", "净持仓成本", "敞口市值", "逐笔平盈", "总盈亏", "分组", "备注",
      "单边风险度", "追保风险度", "强平风险度"};
  return column >= 0 && column < Count ? kCaptions[column] : "";
}

bool IsLeftAligned(int column) {
  return column == AccountId || column == Name || column == Phone || column == ConnectState;
}

CKelvoReportColumn* FindColumn(const ReportPaneLayout& layout, int column) {
  if (column != Profit) return layout.FindColumn(Caption(column));
  // The combined caption is tried first; after the renaming below, later calls find the column
  // through the second lookup.
  CKelvoReportColumn* found = layout.FindColumn("利润/利润率");
  if (found == nullptr) found = layout.FindColumn(Caption(Profit));
  if (found != nullptr) found->SetCaption(Caption(Profit));
  return found;
}

}  // namespace AccountGridColumns
