#pragma once
// What the position check reads of the data manager's answer to
// ReqAllAccountToQueue (UM_AllAccountSnapshot, a PositionSummary whose account
// map holds copies of its operation accounts with their groups and
// positions): those copies, by account id.
#include <map>
#include <memory>
#include <string>

#include "VirtualAccount.h"

struct AllAccountSnapshot {
  std::map<std::string, std::shared_ptr<VirtualAccount>, std::less<>> accounts;
};
