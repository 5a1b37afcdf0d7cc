#pragma once
// The texts of a trade's flags as the trade-detail pane writes them. The
// detail grid shows nothing for a flag it does not know, the summaries fall
// back to "卖", "平仓" and "-", the exported files to "未知". GBK literals.
#include <string>

namespace TradeDetailTexts {

// The text without the blanks at either end (a trade id as shown and written).
std::string TrimBlanks(const std::string& text);

// '0' 买, '1' 卖, other "".
const char* DetailDirection(char direction);
// '0' 开仓, '1' 平仓, '2' 强平, '3' 平今, '4' 平昨, '5' 强减, '6' 强平, other "".
const char* DetailOffset(char offset);
// '1' 投机, '2' 套利, '3' 套保, other "".
const char* DetailHedge(char hedge);

// '0' 买, any other 卖.
const char* SummaryDirection(char direction);
// '0' 开仓, '3' 平今, '4' 平昨, any other 平仓.
const char* SummaryOffset(char offset);
// '1' 投机, '2' 套利, '3' 套保, any other "-".
const char* SummaryHedge(char hedge);

// '0' 买, '1' 卖, other 未知.
const char* ExportDirection(char direction);
// '0' 开仓, '1' 平仓, '3' 平今, '4' 平昨, '2' and '6' 强平, '5' 强减, other 未知.
const char* ExportOffset(char offset);
// '1' 投机, '2' 套利, '3' 套保, other 未知.
const char* ExportHedge(char hedge);

}  // namespace TradeDetailTexts
