#pragma once
// Which account a view selected, as the detail views are told of it: the
// account id and the broker id (empty for an operation account). Travels as
// wParam of UM_SelectAccount; each receiver gets its own and frees it.
#include <string>
#include <utility>

struct AccountKey {
  AccountKey(std::string accountIdIn, std::string brokerIdIn)
      : accountId(std::move(accountIdIn)), brokerId(std::move(brokerIdIn)) {}
  std::string accountId;
  std::string brokerId;
};
