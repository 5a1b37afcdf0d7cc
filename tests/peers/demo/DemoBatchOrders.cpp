/*
 * Turns the text of a demo book into the text of a batch order file. One pass over the book
 * gathers candidate instruments, last prices and accounts, and the order lines are built only
 * after it, so the book's line kinds may come in any order.
 */
#include "DemoBatchOrders.h"

#include <map>
#include <sstream>
#include <vector>

namespace demodesk {

namespace {

// The name=value fields of a book line.
std::map<std::string, std::string> FieldsOf(const std::string& line) {
  std::map<std::string, std::string> fields;
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    const size_t equals = word.find('=');
    // Splits at the first '=', so a value may contain more of them. Words without one, such as the
    // leading line kind, are dropped.
    if (equals != std::string::npos) fields[word.substr(0, equals)] = word.substr(equals + 1);
  }
  return fields;
}

}  // namespace

std::string MakeDemoBatchOrders(const std::string& book) {
  std::string shfeFuture, dceFuture, option;
  std::map<std::string, std::string> lastPrice;
  std::vector<std::string> accounts;
  std::istringstream lines(book);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.compare(0, 11, "instrument ") == 0) {
      auto f = FieldsOf(line);
      // The reference survives the lookups below even when they insert absent names, because
      // std::map never moves its elements.
      const std::string& id = f["InstrumentID"];
      if (f["ProductClass"] == "1" && f["ExchangeID"] == "SHFE" && shfeFuture.empty()) shfeFuture = id;
      if (f["ProductClass"] == "1" && f["ExchangeID"] == "DCE" && dceFuture.empty()) dceFuture = id;
      if (f["ProductClass"] == "2" && option.empty()) option = id;
    } else if (line.compare(0, 6, "quote ") == 0) {
      auto f = FieldsOf(line);
      lastPrice[f["InstrumentID"]] = f["LastPrice"];
    } else if (line.compare(0, 10, "riskvalue ") == 0) {
      auto f = FieldsOf(line);
      if (f["AccountType"] == "0") accounts.push_back(f["InvestorID"]);
    }
  }
  // The orders index accounts[0] to accounts[2], so fewer than three cannot be served.
  if (shfeFuture.empty() || dceFuture.empty() || option.empty() || accounts.size() < 3) return "";
  auto price = [&](const std::string& id) {
    const std::string& last = lastPrice[id];
    // An instrument with no quote line, or an empty LastPrice, is priced at 1000.
    return last.empty() ? std::string("1000") : last;
  };
  std::string text = "合约,买卖,开平,数量,价格,投保,手续费占用,手续费,权利金,操作账户\r\n";
  text += shfeFuture + ",买,开仓,1," + price(shfeFuture) + ",投机,否,,否," + accounts[0] + "\r\n";
  text += shfeFuture + ",卖,平仓,1," + price(shfeFuture) + ",投机,否,,否," + accounts[1] + "\r\n";
  text += option + ",买,开仓,1,0.5,投机,否,,否," + accounts[0] + "\r\n";
  text += dceFuture + ",买,开仓,2," + price(dceFuture) + ",套保,是,3,否," + accounts[2] + "\r\n";
  text += option + ",买,开仓,1," + price(option) + ",投机,否,,是," + accounts[1] + "\r\n";
  text += shfeFuture + ",多,开仓,1," + price(shfeFuture) + ",投机,否,,否," + accounts[0] + "\r\n";
  return text;
}

}  // namespace demodesk
