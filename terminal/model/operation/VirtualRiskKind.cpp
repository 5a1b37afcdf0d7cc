/*
 * Maps the kind to a fixed caption; the cases are digit characters, so a numeric 0 gets the
 * default.
 */
#include "VirtualRiskKind.h"

const char* GetVirtualRiskKindCaption(VirtualRiskKind kind) {
  switch (kind) {
    case '0':
      return "动态权益/保证金";
    case '1':
      return "动态权益/初始保证金";
    case '2':
      return "动态权益<>警戒额度";
    case '3':
      return "保证金/动态权益";
    case '4':
      return "优先资金百分比<=警戒额度";
    default:
      return "未知";
  }
}
