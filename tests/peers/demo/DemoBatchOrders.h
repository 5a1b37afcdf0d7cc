#pragma once
// The demo's batch proxy-order file: a GBK comma-separated text of a header
// and six orders on the book's operation accounts and instruments, in this
// order: an open, a 平仓 on SHFE, an option at a price below 1, a 套保 line
// whose fee takes money (3), an option with its premium ("是"), and a line
// with a bad side (line 6, which the import lists as "买卖填写错误,").
#include <string>

namespace demodesk {

// book: the text MakeDemoDeskBook gave. Empty when the book lacks an SHFE
// future, an option, a DCE future or three operation accounts.
std::string MakeDemoBatchOrders(const std::string& book);

}  // namespace demodesk
